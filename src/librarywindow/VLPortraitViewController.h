#pragma once

#include "VLItemsViewController.h"

class QMenu;

// The portrait layout of the item list: the items beside the preview. Its list's context menu shows or
// hides the feed's item previews and thumbnails in the list.
class VLPortraitViewController : public VLItemsViewController
{
    Q_OBJECT

public:
    explicit VLPortraitViewController(VLLibraryItemsController *libraryItemsController, QWidget *parent = nullptr);

    QMenu *contextMenu() const { return m_contextMenu; }
    // Titles the menu's toggles after the selected feed's settings.
    void menuNeedsUpdate(QMenu *menu) const;

private:
    QMenu *m_contextMenu = nullptr;
};
