#pragma once

#include <QWidget>

#include <memory>

class VLFeed;
class VLSidebarController;

// The library window's Items and Drafts view: the selected feed's items, or its drafts. It follows the
// sidebar's selection itself.
class VLLibraryItemsController : public QWidget
{
    Q_OBJECT

public:
    VLLibraryItemsController(VLSidebarController *sidebarController, QWidget *parent = nullptr);

    std::shared_ptr<VLFeed> selectedFeed() const { return m_selectedFeed; }
    bool showDrafts() const { return m_showDrafts; }
    void setShowDrafts(bool showDrafts) { m_showDrafts = showDrafts; }

private:
    std::shared_ptr<VLFeed> m_selectedFeed;
    bool m_showDrafts = false;
};
