#pragma once

#include "feedxml/VLFlattrChoice.h"

// The language of a thing on the service, from the resource "FlattrLanguages".
class VLFlattrLanguage : public VLFlattrChoice
{
public:
    using VLFlattrChoice::VLFlattrChoice;

    // Loaded on the first call and kept for the life of the process.
    static const QList<std::shared_ptr<const VLFlattrLanguage>> &allLanguages();
    static std::shared_ptr<const VLFlattrLanguage> languageWithIdentifier(const QString &identifier);
};
