#pragma once

#include "VLWebContainerViewDelegate.h"

#include "platform/VLNotificationCenter.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class VLBlankView;
class VLFeedItem;
class VLWebContainerView;

// The item preview of the library window and of the item editor's Preview mode: the selected item, or a
// short message when there is no one item to show. It holds one content view at a time: the message, the
// web container, its loading view, the web view or the error view. Its status message is what the status
// lines show (the link under the pointer, "Loading preview...").
class VLPreviewView : public QWidget, public VLWebContainerViewDelegate
{
    Q_OBJECT

public:
    explicit VLPreviewView(QWidget *parent = nullptr);
    ~VLPreviewView() override;

    const std::shared_ptr<VLFeedItem> &item() const { return m_item; }
    // Clears the status message and loads the item; none leaves the content view as it is.
    void setItem(const std::shared_ptr<VLFeedItem> &item);
    // Loads the item again; nothing without one.
    void refreshPreview();

    void showNoFeedSelectedView();
    void showEmptyFeedView();
    void showFileNotFoundView();
    void showMultipleView();
    void showNoItemSelectedView();
    // The message shown in place of an item; empty while an item shows.
    QString message() const;

    QWidget *contentView() const { return m_contentView; }
    // Shows the view in place of the current one; the current one again changes nothing.
    void setContentView(QWidget *view);
    VLWebContainerView *webContainerView() const { return m_webContainerView; }

    const QString &statusMessage() const { return m_statusMessage; }
    void setStatusMessage(const QString &statusMessage);

    // The web view that shows the item; it follows the item list in the focus chain.
    QWidget *webView() const;
    // A page down or up, for Space and Shift+Space in the item lists.
    void scrollPreviewDown();
    void scrollPreviewUp();

    void webContainerViewDidUpdateStatusMessage(VLWebContainerView *container,
                                                const QString &message) override;

signals:
    void statusMessageChanged(const QString &statusMessage);

private:
    void showMessage(const QString &message);
    void itemTemplateDidChange(const VLNotification &notification);

    std::shared_ptr<VLFeedItem> m_item;
    QString m_statusMessage;
    VLBlankView *m_placeholder = nullptr;
    VLWebContainerView *m_webContainerView = nullptr;
    QPointer<QWidget> m_contentView;
    VLNotificationCenter::Token m_templateObserver = 0;
};
