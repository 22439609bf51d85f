/*
 * Puts every navigation of a preview page to the link policy and reports clicked links through
 * linkClicked. The program's own loads are announced by loadOwn(), which stores the address that
 * acceptNavigationRequest() then recognises once. Links that ask for a new window go to a
 * short-lived catcher page, which hands its first address back to the opener. Requests for
 * permissions, full screen, protocol handlers, file access and quota are refused in the
 * constructor.
 */
#include "VLPreviewWebPage.h"

#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineHttpRequest>
#include <QWebEngineQuotaRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>

namespace {

VLPreviewLinkPolicy::NavigationType navigationTypeOf(QWebEnginePage::NavigationType type)
{
    using Type = VLPreviewLinkPolicy::NavigationType;
    // Without a default case, the compiler can warn about a new engine type; at run time such a
    // value becomes Other.
    switch (type) {
    case QWebEnginePage::NavigationTypeLinkClicked:
        return Type::Link;
    case QWebEnginePage::NavigationTypeTyped:
        return Type::Typed;
    case QWebEnginePage::NavigationTypeFormSubmitted:
        return Type::FormSubmitted;
    case QWebEnginePage::NavigationTypeBackForward:
        return Type::BackForward;
    case QWebEnginePage::NavigationTypeReload:
        return Type::Reload;
    case QWebEnginePage::NavigationTypeRedirect:
        return Type::Redirect;
    case QWebEnginePage::NavigationTypeOther:
        break;
    }
    return Type::Other;
}

} // namespace

// The page a link of target "_blank" would open in: it never loads; its first navigation counts as a
// click on the page that asked for the window.
class VLPreviewPopupCatcher : public QWebEnginePage
{
public:
    // It shares the opener's profile and is its child, so a catcher that never navigates is
    // deleted with the opener.
    explicit VLPreviewPopupCatcher(VLPreviewWebPage *opener)
        : QWebEnginePage(opener->profile(), opener), m_opener(opener)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        // Only the first navigation counts; later ones before deletion are refused without another
        // click.
        if (!m_handled && m_opener)
            m_opener->handleLinkClick(url, false);
        m_handled = true;
        // The engine is still calling into this page, so it cannot be deleted on the spot.
        deleteLater();
        return false;
    }

private:
    QPointer<VLPreviewWebPage> m_opener;
    bool m_handled = false;
};

VLPreviewWebPage::VLPreviewWebPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl &origin, Feature feature) {
                setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::quotaRequested, this,
            [](QWebEngineQuotaRequest request) { request.reject(); });
}

void VLPreviewWebPage::loadOwn(const QUrl &url)
{
    // Stored before load() so that the navigation it starts can be matched. The address stays
    // until it is matched or a later loadOwn() replaces it.
    m_ownLoadURL = url;
    load(url);
}

void VLPreviewWebPage::loadOwn(const QWebEngineHttpRequest &request)
{
    m_ownLoadURL = request.url();
    load(request);
}

void VLPreviewWebPage::reportUndisplayableContent(const QUrl &url)
{
    emit undisplayableContent(url);
}

bool VLPreviewWebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    VLPreviewLinkPolicy::Navigation navigation;
    navigation.url = url;
    navigation.type = navigationTypeOf(type);
    navigation.isMainFrame = isMainFrame;
    // The navigation has not been accepted yet, so this is still the address of the page being
    // left.
    navigation.currentURL = this->url();
    // Only the main frame's first navigation to the address asked for is the program's own.
    navigation.isOwnLoad = isMainFrame && !m_ownLoadURL.isEmpty() && url == m_ownLoadURL;
    if (navigation.isOwnLoad)
        m_ownLoadURL.clear();
    switch (VLPreviewLinkPolicy::decide(navigation)) {
    case VLPreviewLinkPolicy::Decision::Allow:
        return true;
    case VLPreviewLinkPolicy::Decision::CancelAndOpen:
        handleLinkClick(url, isMainFrame);
        return false;
    case VLPreviewLinkPolicy::Decision::Cancel:
        // A refused link click is still reported, with false for not opened. Other refused
        // navigations, such as redirects, stay silent.
        if (navigation.type == VLPreviewLinkPolicy::NavigationType::Link)
            emit linkClicked(url, false);
        return false;
    }
    return false;
}

void VLPreviewWebPage::handleLinkClick(const QUrl &url, bool)
{
    // The link is opened first; the signal then carries the result of openLink().
    emit linkClicked(url, VLPreviewLinkPolicy::openLink(url));
}

QWebEnginePage *VLPreviewWebPage::createWindow(WebWindowType)
{
    // Every window type gets a catcher, so a page cannot open a window of its own.
    return new VLPreviewPopupCatcher(this);
}
