/*
 * Chooses what a feed item's preview loads and follows that load until it shows or fails. HTML of
 * the program's own is published through the scheme handler and loaded in the local page, while a
 * web address goes to the remote page. Both pages take turns in one web view and share the same
 * signal handlers; the loading handler passes over events whose address is not m_requestedURL. A
 * new item, a switch between light and dark and a change of VLPreviewSize all lead to loadPreview.
 * The delegate's status text comes from loading changes and from the page's mouse messages.
 */
#include "VLWebContainerView.h"

#include "VLPreviewErrorView.h"
#include "VLPreviewMessageBridge.h"
#include "VLPreviewSchemeHandler.h"
#include "VLPreviewView.h"
#include "VLPreviewWebPage.h"
#include "VLPreviewWebProfile.h"
#include "VLPreviewWebView.h"
#include "VLWebContainerViewDelegate.h"

#include "editing/VLPreviewPagePublishing.h"
#include "editing/VLPreviewStyle.h"
#include "feedxml/VLSparkleItemAttributes.h"
#include "model/VLApplicationInfo.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "platform/VLError.h"
#include "platform/VLUserDefaults.h"

#include <QFile>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

// The error domain of pages the preview cannot show.
inline const QString VLWebLinkViewControllerErrorDomain =
    QStringLiteral("VLWebLinkViewControllerErrorDomain");

namespace {

// The engine makes our script world for a document when the first of our scripts runs in it. Nothing of
// ours has to run before the page is shown (the page we publish holds no form), so our scripts run, in the
// order inserted, once it has loaded: the world is no longer made within the load the pane waits for.
constexpr QWebEngineScript::InjectionPoint PreviewScriptsInjectionPoint = QWebEngineScript::Deferred;

// handleWebViewError drops errors with this code, so a load that was stopped or replaced does not
// bring up the error view.
constexpr qint64 CancelledLoadCode = -999;
// The engine's own code for a load that was stopped or replaced.
constexpr int EngineAbortedCode = -3;
constexpr qint64 UndisplayableContentCode = 10001;

} // namespace

// The pane is kept as a plain pointer and used whenever a load reports back, so it must stay valid
// for as long as loads can do so.
VLWebContainerView::VLWebContainerView(VLPreviewView *previewView, QWidget *parent)
    : QWidget(parent), m_previewView(previewView)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_webView = new VLPreviewWebView(this);
    layout->addWidget(m_webView);
    connect(m_webView, &VLPreviewWebView::effectiveAppearanceDidChange, this,
            &VLWebContainerView::loadPreview);

    // The loading view and the error view get no parent here, because the pane shows them in place
    // of this container. The destructor deletes them.
    m_loadingView = new QWidget;
    auto *loadingLayout = new QVBoxLayout(m_loadingView);
    m_loadingProgress = new QProgressBar(m_loadingView);
    // A range of 0 to 0 makes the bar a busy indicator without a percentage.
    m_loadingProgress->setRange(0, 0);
    m_loadingProgress->setTextVisible(false);
    m_loadingProgress->setMaximumWidth(160);
    loadingLayout->addStretch();
    loadingLayout->addWidget(m_loadingProgress, 0, Qt::AlignCenter);
    loadingLayout->addStretch();

    m_errorView = new VLPreviewErrorView;

    m_messageBridge = new VLPreviewMessageBridge(this);
    // The message arrives percent-encoded and is decoded for reading: "a%20b" becomes "a b".
    connect(m_messageBridge, &VLPreviewMessageBridge::mouseDidEnterWithMessage, this,
            [this](const QString &message) { tellDelegate(QUrl::fromPercentEncoding(message.toUtf8())); });
    connect(m_messageBridge, &VLPreviewMessageBridge::mouseDidExitWithMessage, this,
            [this](const QString &) { tellDelegate(QStringLiteral("")); });
    m_channel = new QWebChannel(this);
    m_channel->registerObject(QStringLiteral("previewMessages"), m_messageBridge);

    // The callback hears of every changed preference and reloads for one key. It captures this, so
    // the token is kept for the destructor to remove the observer.
    m_sizeObserver = VLNotificationCenter::defaultCenter().addObserver(
        VLUserDefaultsDidChangeNotification, nullptr, [this](const VLNotification &notification) {
            if (notification.userInfo.value(QStringLiteral("key")).toString() == u"VLPreviewSize")
                loadPreview();
        });
}

VLWebContainerView::~VLWebContainerView()
{
    // This comes first, so that no preference change can call loadPreview while the views are
    // being taken apart.
    VLNotificationCenter::defaultCenter().removeObserver(m_sizeObserver);
    if (!m_publishedPage.isEmpty())
        VLPreviewWebProfile::schemeHandler().withdraw(m_publishedPage);
    // The pages go before the views that may still show them, the views before the pane drops them.
    delete m_webView;
    // Both are QPointers: null if the page was never made or is already gone, and deleting null
    // does nothing.
    delete m_localPage;
    delete m_remotePage;
    delete m_loadingView;
    delete m_errorView;
}

// A null item is only stored, so what is on show stays, and later calls of loadPreview return
// early. Setting the same item again loads it afresh.
void VLWebContainerView::setItem(const std::shared_ptr<VLFeedItem> &item)
{
    m_item = item;
    if (m_item)
        loadPreview();
}

VLPreviewWebPage *VLWebContainerView::localPage()
{
    if (!m_localPage) {
        m_localPage = new VLPreviewWebPage(VLPreviewWebProfile::localProfile(), this);
        // The channel's transport object appears only in the world named here, so it has to be the
        // world our scripts run in.
        m_localPage->setWebChannel(m_channel, QWebEngineScript::ApplicationWorld);
        QWebEngineScriptCollection &scripts = m_localPage->scripts();
        // Scripts run in the order inserted, so qwebchannel.js has defined its class by the time
        // messageHandlers.js runs.
        scripts.insert(VLPreviewWebProfile::applicationWorldScript(
            QStringLiteral("qwebchannel"), QStringLiteral(":/qtwebchannel/qwebchannel.js"),
            PreviewScriptsInjectionPoint));
        scripts.insert(VLPreviewWebProfile::applicationWorldScript(
            QStringLiteral("messageHandlers"), QStringLiteral(":/PreviewScripts/messageHandlers.js"),
            PreviewScriptsInjectionPoint));
        connectPage(m_localPage);
    }
    return m_localPage;
}

VLPreviewWebPage *VLWebContainerView::remotePage()
{
    if (!m_remotePage) {
        m_remotePage = new VLPreviewWebPage(VLPreviewWebProfile::remoteProfile(), this);
        connectPage(m_remotePage);
    }
    return m_remotePage;
}

// Called once for each page, when it is made. Both pages stay connected from then on, so the
// handlers first check that the view shows their page: after a change from remote to local, late
// events of the remote page are passed over.
void VLWebContainerView::connectPage(VLPreviewWebPage *page)
{
    connect(page, &QWebEnginePage::loadingChanged, this, [this, page](const QWebEngineLoadingInfo &info) {
        // A page's own first blank document, or a load since replaced, is not the preview's.
        if (m_webView->page() != page || info.url() != m_requestedURL)
            return;
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            m_mainFrameNavigation = info.url();
            setLoading(true);
            break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            setLoading(false);
            // The address is set when a load starts and cleared here, so previewDidLoad is sent at
            // most once for each start.
            if (!m_mainFrameNavigation.isEmpty()) {
                m_mainFrameNavigation.clear();
                m_previewView->setContentView(m_webView);
                emit previewDidLoad();
            }
            break;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            setLoading(false);
            break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            // The loading state ends here because handleWebViewError returns before its own
            // setLoading call when the load was cancelled.
            setLoading(false);
            // An engine code of -3 becomes -999, which is dropped. Other codes pass unchanged and
            // lead to the error view.
            handleWebViewError(VLError::withDescription(
                QStringLiteral("WebEngine"),
                info.errorCode() == EngineAbortedCode ? CancelledLoadCode : info.errorCode(),
                info.errorString()));
            break;
        }
    });
    // The signal starts in the profile's download handler, which cancels the download and calls
    // reportUndisplayableContent on its page.
    connect(page, &VLPreviewWebPage::undisplayableContent, this, [this, page](const QUrl &) {
        if (m_webView->page() != page)
            return;
        handleWebViewError(VLError::withDescription(VLWebLinkViewControllerErrorDomain,
                                                    UndisplayableContentCode,
                                                    tr("The content cannot be displayed.")));
    });
}

void VLWebContainerView::usePage(VLPreviewWebPage *page)
{
    if (m_webView->page() != page)
        m_webView->setPage(page);
}

// Picks the source in a fixed order. Without a feed or its Sparkle extension, the item goes
// through a style; otherwise the release notes link comes first, then a description that is a web
// address, then the description as HTML.
void VLWebContainerView::loadPreview()
{
    if (!m_item)
        return;
    // The load under way is stopped first. If the engine reports it as aborted, that is not shown
    // as an error.
    if (m_webView->page())
        m_webView->page()->triggerAction(QWebEnginePage::Stop);
    m_errorText.clear();
    const std::shared_ptr<VLFeed> feed = m_item->feed();
    if (!feed || !feed->useSparkleExtension()) {
        m_originalURL = QUrl();
        showContainer();
        // An item without a feed, or a feed without attributes, uses the default style. If there
        // is no style at all, the HTML is empty and the folder is "Stylesheets".
        const std::shared_ptr<VLPreviewStyle> style = feed && feed->feedAttributes()
                                                          ? feed->feedAttributes()->previewStyle()
                                                          : VLPreviewStyle::defaultStyle();
        const QString html = style ? style->htmlForItem(*m_item, m_webView->isDarkAppearance()) : QString();
        // mid(2) drops the leading ":/" of a resource path, so ":/Styles/A" gives the folder
        // "Styles/A". showHTML puts the prefix back when it looks for status.js.
        showHTML(html, style ? style->path().mid(2) : QStringLiteral("Stylesheets"));
        return;
    }
    const auto &sparkle = m_item->sparkleAttributes();
    const QUrl releaseNotes = sparkle ? sparkle->releaseNotesLink() : QUrl();
    if (releaseNotes.isValid() && !releaseNotes.isEmpty()) {
        const QString scheme = releaseNotes.scheme().toLower();
        if (scheme != u"http" && scheme != u"https") {
            m_originalURL = releaseNotes;
            handleWebViewError(VLError::withDescription(
                QStringLiteral("Feed"), -1, tr("Invalid protocol: %1").arg(releaseNotes.scheme())));
            return;
        }
        requestURL(releaseNotes);
        return;
    }
    const QString description = m_item->descriptionText();
    if (description.startsWith(QLatin1String("http://")) ||
        description.startsWith(QLatin1String("https://"))) {
        const QUrl url(description.trimmed(), QUrl::StrictMode);
        if (url.isValid() && !url.host().isEmpty()) {
            requestURL(url);
            return;
        }
    }
    m_originalURL = QUrl();
    showContainer();
    showHTML(description, QStringLiteral("Stylesheets"));
}

void VLWebContainerView::showContainer()
{
    // The web view already showing stays while the next page of ours loads (in the container it would look
    // the same, and moving it costs more than the load). Otherwise it sits in the container meanwhile, so
    // that it can take the focus at once.
    if (m_previewView->contentView() == m_webView)
        return;
    m_previewView->setContentView(this);
    // When the pane has shown the web view by itself, the view may have another parent. addWidget
    // then brings it back into this container.
    if (m_webView->parentWidget() != this)
        layout()->addWidget(m_webView);
    // A widget is hidden when it gets a new parent, so it has to be shown again.
    m_webView->show();
}

void VLWebContainerView::showHTML(const QString &html, const QString &folder)
{
    VLPreviewSchemeHandler &handler = VLPreviewWebProfile::schemeHandler();
    // The old address is remembered, because publish overwrites m_publishedPage. It is withdrawn
    // at the end, once the page has been sent to the new one.
    const QUrl previous = m_publishedPage;
    m_publishedPage = handler.publish(folder, VLPreviewPagePublishing::publishableHTML(html).toUtf8(),
                                      "text/html;charset=utf-8");
    VLPreviewWebPage *page = localPage();
    usePage(page);
    // The style's own status script, when its folder has one; changed only with the folder.
    const QString statusScript = QStringLiteral(":/%1/status.js").arg(folder);
    // For the folder "Stylesheets" this is ":/Stylesheets/status.js". The exchange has to happen
    // before loadOwn, so that the new document gets the script of its own folder. A folder without
    // the file leaves the page with no status script.
    if (statusScript != m_statusScript) {
        m_statusScript = statusScript;
        QWebEngineScriptCollection &scripts = page->scripts();
        for (const QWebEngineScript &script : scripts.find(QStringLiteral("status")))
            scripts.remove(script);
        if (QFile::exists(statusScript))
            scripts.insert(VLPreviewWebProfile::applicationWorldScript(QStringLiteral("status"), statusScript,
                                                                       PreviewScriptsInjectionPoint));
    }
    // Set before the load starts, because the loading handler compares each event with it and
    // would otherwise pass over this load.
    m_requestedURL = m_publishedPage;
    page->loadOwn(m_publishedPage);
    if (!previous.isEmpty())
        handler.withdraw(previous);
}

// The loading view stays up until the load succeeds, when the handler from connectPage puts the
// web view in the pane, or fails, when the error view takes its place.
void VLWebContainerView::requestURL(const QUrl &url)
{
    QWebEngineHttpRequest request(url);
    request.setHeader("User-Agent", VLApplicationInfo::userAgent().toUtf8());
    m_originalURL = url;
    m_previewView->setContentView(m_loadingView);
    VLPreviewWebPage *page = remotePage();
    usePage(page);
    m_requestedURL = url;
    page->loadOwn(request);
}

void VLWebContainerView::handleWebViewError(const VLError &error)
{
    if (error.code() == CancelledLoadCode)
        return;
    setLoading(false);
    m_errorText = error.localizedDescription();
    m_errorView->setErrorText(m_errorText);
    m_previewView->setContentView(m_errorView);
}

// Repeated calls with the same value do nothing, so the delegate hears of changes only, though
// several paths may report the end of one load.
void VLWebContainerView::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    updateLoadingMessage();
}

void VLWebContainerView::updateLoadingMessage()
{
    // The text is sent only while the pane is visible. In other cases the null string clears the
    // status line.
    tellDelegate(m_loading && m_previewView->isVisible() ? tr("Loading preview...") : QString());
}

void VLWebContainerView::tellDelegate(const QString &message)
{
    // The delegate is optional and not owned. Whoever sets it must reset it with setDelegate
    // before it is destroyed.
    if (m_delegate)
        m_delegate->webContainerViewDidUpdateStatusMessage(this, message);
}
