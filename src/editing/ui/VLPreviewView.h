#pragma once

#include <QWidget>

#include <memory>

class QLabel;
class QStackedLayout;
class QTextBrowser;
class VLFeedItem;

// The item preview of the library window: the selected item, or a short message when there is no one item
// to show. Its status message is what the window's status line shows.
class VLPreviewView : public QWidget
{
    Q_OBJECT

public:
    explicit VLPreviewView(QWidget *parent = nullptr);

    const std::shared_ptr<VLFeedItem> &item() const { return m_item; }
    // Clears the status message and shows the item (none shows nothing until a message is chosen).
    void setItem(const std::shared_ptr<VLFeedItem> &item);
    void refreshPreview();

    void showNoFeedSelectedView();
    void showEmptyFeedView();
    void showFileNotFoundView();
    void showMultipleView();
    void showNoItemSelectedView();
    // The message shown in place of an item; empty while an item shows.
    QString message() const;

    const QString &statusMessage() const { return m_statusMessage; }
    void setStatusMessage(const QString &statusMessage);

    // The view that shows the item; it follows the item list in the focus chain.
    QWidget *webView() const;
    // A page down or up, for Space and Shift+Space in the item lists.
    void scrollPreviewDown();
    void scrollPreviewUp();

signals:
    void statusMessageChanged(const QString &statusMessage);

private:
    void showMessage(const QString &message);

    std::shared_ptr<VLFeedItem> m_item;
    QString m_statusMessage;
    QStackedLayout *m_stack = nullptr;
    QLabel *m_messageLabel = nullptr;
    QTextBrowser *m_itemView = nullptr;
};
