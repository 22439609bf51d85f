#pragma once

#include "feedxml/VLFlattrChoice.h"

// The category of a thing on the service, from the resource "FlattrCategories".
class VLFlattrCategory : public VLFlattrChoice
{
public:
    using VLFlattrChoice::VLFlattrChoice;

    static const QList<std::shared_ptr<const VLFlattrCategory>> &allCategories();
    static std::shared_ptr<const VLFlattrCategory> categoryWithIdentifier(const QString &identifier);
};
