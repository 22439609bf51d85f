#pragma once

#include "platform/VLNotificationCenter.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <memory>

class QLabel;
class QProgressBar;
class QWebChannel;
class VLError;
class VLFeedItem;
class VLPreviewErrorView;
class VLPreviewMessageBridge;
class VLPreviewView;
class VLPreviewWebPage;
class VLPreviewWebView;
class VLWebContainerViewDelegate;

// Loads one item's preview into the preview's web view and tells the pane what to show meanwhile: itself
// while a page of ours loads, the loading view while a remote page is requested, the web view once the
// main frame has loaded, the error view after a failure. Feed items show through their feed's style;
// appcast items show their release notes from the web. One web view serves the container's whole life.
class VLWebContainerView : public QWidget
{
    Q_OBJECT

public:
    explicit VLWebContainerView(VLPreviewView *previewView, QWidget *parent = nullptr);
    ~VLWebContainerView() override;

    void setDelegate(VLWebContainerViewDelegate *delegate) { m_delegate = delegate; }

    const std::shared_ptr<VLFeedItem> &item() const { return m_item; }
    // Stores the item and, when there is one, loads it.
    void setItem(const std::shared_ptr<VLFeedItem> &item);
    void loadPreview();

    VLPreviewWebView *webView() const { return m_webView; }
    QWidget *loadingView() const { return m_loadingView; }
    VLPreviewErrorView *errorView() const { return m_errorView; }
    const QString &errorText() const { return m_errorText; }
    bool isLoading() const { return m_loading; }
    // The remote page of the current item; empty for pages of ours.
    const QUrl &originalURL() const { return m_originalURL; }

signals:
    // The main frame of a load has finished and the web view shows it.
    void previewDidLoad();

private:
    VLPreviewWebPage *localPage();
    VLPreviewWebPage *remotePage();
    void usePage(VLPreviewWebPage *page);
    void showContainer();
    void showHTML(const QString &html, const QString &folder);
    void requestURL(const QUrl &url);
    void handleWebViewError(const VLError &error);
    void setLoading(bool loading);
    void updateLoadingMessage();
    void tellDelegate(const QString &message);
    void connectPage(VLPreviewWebPage *page);

    VLPreviewView *m_previewView = nullptr;
    VLWebContainerViewDelegate *m_delegate = nullptr;
    std::shared_ptr<VLFeedItem> m_item;
    VLPreviewWebView *m_webView = nullptr;
    QWidget *m_loadingView = nullptr;
    QProgressBar *m_loadingProgress = nullptr;
    VLPreviewErrorView *m_errorView = nullptr;
    QPointer<VLPreviewWebPage> m_localPage;
    QPointer<VLPreviewWebPage> m_remotePage;
    QWebChannel *m_channel = nullptr;
    VLPreviewMessageBridge *m_messageBridge = nullptr;
    bool m_loading = false;
    QUrl m_originalURL;
    QUrl m_publishedPage;
    QUrl m_requestedURL;
    QUrl m_mainFrameNavigation;
    QString m_errorText;
    QString m_statusScript;
    VLNotificationCenter::Token m_sizeObserver = 0;
};
