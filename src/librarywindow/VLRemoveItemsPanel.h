#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class VLFeed;
class VLFeedItem;

// The sheet that confirms removing items or drafts from a feed, and asks whether their weblog posts go
// too. One shared instance; it remembers the weblog choice per feed.
class VLRemoveItemsPanel : public QDialog
{
    Q_OBJECT

public:
    static VLRemoveItemsPanel &sharedPanel();

    // Shows the sheet on the window (window-modal) and hands 1 (Remove) or 0 (Cancel) to the handler.
    void showPanelToRemoveItems(const QList<std::shared_ptr<VLFeedItem>> &items, const std::shared_ptr<VLFeed> &feed,
                                QWidget *window, std::function<void(int)> completionHandler);

    const QList<std::shared_ptr<VLFeedItem>> &itemsToRemove() const { return m_itemsToRemove; }
    const std::shared_ptr<VLFeed> &feed() const { return m_feed; }
    bool removeOnWeblog() const { return m_removeOnWeblog; }
    void setRemoveOnWeblog(bool removeOnWeblog);
    QString titleMessage() const;
    QString infoMessage() const;

public slots:
    // Stores the weblog choice in the feed's record and ends with 1.
    void remove();
    // Ends with 0; the stored choice stays.
    void cancel();

private:
    explicit VLRemoveItemsPanel(QWidget *parent = nullptr);
    bool feedDraftsHold(const std::shared_ptr<VLFeedItem> &item) const;
    bool hasEditorForItem(const std::shared_ptr<VLFeedItem> &item) const;
    void finish(int returnCode);

    QList<std::shared_ptr<VLFeedItem>> m_itemsToRemove;
    std::shared_ptr<VLFeed> m_feed;
    bool m_removeOnWeblog = false;
    std::function<void(int)> m_completionHandler;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_infoLabel = nullptr;
    QCheckBox *m_weblogCheckBox = nullptr;
};
