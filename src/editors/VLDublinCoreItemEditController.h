#pragma once

#include "VLItemEditViewController.h"

#include "controls/VLAutoCompleteFieldDelegate.h"

class VLAutoCompleteField;

// The item editor's Dublin Core pane: the item's creator, completed from the feed's items and the
// address book. Made by the editor for feeds that use the Dublin Core extension.
class VLDublinCoreItemEditController : public VLItemEditViewController, public VLAutoCompleteFieldDelegate
{
    Q_OBJECT

public:
    VLDublinCoreItemEditController(std::shared_ptr<VLFeedItem> item, VLItemEditController &itemEditController);

    VLAutoCompleteField *creatorField() const { return m_creatorField; }

    bool fieldShouldAutoComplete(VLAutoCompleteField *field) override;
    QStringList completionsForField(VLAutoCompleteField *field) override;

private:
    VLAutoCompleteField *m_creatorField = nullptr;
};
