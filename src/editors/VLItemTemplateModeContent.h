#pragma once

#include <memory>

class QWidget;
class VLFeedItem;
class VLItemEditController;

// What the item editor shows in Template mode: the editing of its feed's item template. The editor makes
// one on its first switch into the mode and keeps it; the view is the content's own wherever the editor
// has put it.
class VLItemTemplateModeContent
{
public:
    virtual ~VLItemTemplateModeContent() = default;

    virtual QWidget *view() = 0;
    // Shows the template of the item's feed (or the library's default one) for editing.
    virtual void showTemplateForItem(const std::shared_ptr<VLFeedItem> &item) = 0;
    // Stores the edited template; false, having said why, when it cannot be stored.
    virtual bool commitEditing() = 0;

    // The content of the editor's window in Template mode.
    static std::unique_ptr<VLItemTemplateModeContent> make(VLItemEditController &editor);
};
