#pragma once

#include "VLItemEditViewController.h"

#include "controls/VLTokenFieldDelegate.h"

class VLTokenField;

// The item editor's WordPress pane: the tags the item is posted with, completed from the tags the feed's
// weblog has. Made by the editor while the feed posts to a WordPress weblog.
class VLWordPressItemEditController : public VLItemEditViewController, public VLTokenFieldDelegate
{
    Q_OBJECT

public:
    VLWordPressItemEditController(std::shared_ptr<VLFeedItem> item, VLItemEditController &itemEditController);

    VLTokenField *tagsField() const { return m_tagsField; }

    QStringList tokenFieldCompletionsForSubstring(VLTokenField *tokenField, const QString &substring) override;
    QVariantList tokenFieldShouldAddObjects(VLTokenField *tokenField, const QVariantList &objects, int index) override;

private:
    VLTokenField *m_tagsField = nullptr;
};
