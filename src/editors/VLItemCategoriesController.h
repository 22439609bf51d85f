#pragma once

#include <QWidget>

#include <memory>

class VLFeed;
class VLItemEditManager;

// Posted (sender: the removed VLCategory) when a category leaves the feed's list of item categories.
inline const QString VLItemCategoryRemovedNotification = QStringLiteral("VLItemCategoryRemovedNotification");

// The window that edits a feed's list of item categories; one per feed, kept by VLItemEditManager. For now
// the window holds no list: closing it commits nothing and lets the registry go.
class VLItemCategoriesController : public QWidget
{
    Q_OBJECT

public:
    VLItemCategoriesController(const std::shared_ptr<VLFeed> &feed, VLItemEditManager *editManager);

    const std::shared_ptr<VLFeed> &feed() const { return m_feed; }
    VLItemEditManager *editManager() const { return m_editManager; }
    // The window's close button.
    void closeWindow() { close(); }
    bool commitEditing() { return true; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::shared_ptr<VLFeed> m_feed;
    VLItemEditManager *m_editManager;
    bool m_closed = false;
};
