#pragma once

#include "VLItemsViewController.h"

class QMenu;
class VLPortraitTableHeaderView;

// The portrait layout of the item list: the items under their sort header, beside the preview. Its list's
// context menu shows or hides the feed's item previews and thumbnails in the list.
class VLPortraitViewController : public VLItemsViewController
{
    Q_OBJECT

public:
    explicit VLPortraitViewController(VLLibraryItemsController *libraryItemsController,
                                      QWidget *parent = nullptr);

    QMenu *contextMenu() const { return m_contextMenu; }
    VLPortraitTableHeaderView *portraitHeaderView() const { return m_portraitHeaderView; }
    // Titles the menu's toggles after the selected feed's settings.
    void menuNeedsUpdate(QMenu *menu) const;

private:
    QMenu *m_contextMenu = nullptr;
    VLPortraitTableHeaderView *m_portraitHeaderView = nullptr;
};
