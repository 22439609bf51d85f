/*
 * Checks what a preview page may reach: which navigations go ahead, which links are handed to an
 * opener, which requests a profile lets through and which URLs map to a bundled resource. The
 * tests call the decision functions directly with plain values and create no web view. The opener
 * is the one piece of state kept between calls, so the test that installs it also takes it out
 * before it ends.
 */
#include "editing/VLPreviewLinkPolicy.h"
#include "editing/ui/VLPreviewRequestInterceptor.h"
#include "editing/ui/VLPreviewSchemeHandler.h"

#include <gtest/gtest.h>

namespace {

using VLPreviewLinkPolicy::Decision;
using VLPreviewLinkPolicy::NavigationType;

// The type of a navigation is not enough to decide it. A typed https address is allowed when it is
// the view's own load and cancelled when it is not, and an https link is opened outside the
// preview while a form sent to the same host is just cancelled.
TEST(VLPreviewLinkPolicy, NavigationTable)
{
    const QUrl page(QStringLiteral("velmor-preview://preview/Stylesheets/Default/published-1.html"));
    const struct
    {
        const char *url;
        NavigationType type;
        bool isMainFrame;
        // Set for loads the view started itself. Reload and BackForward to the published page
        // carry false here and are cancelled, although the page's URL is the one already showing.
        bool isOwnLoad;
        Decision expected;
    } cases[] = {
        {"velmor-preview://preview/Stylesheets/Default/published-1.html", NavigationType::Other, true, true,
         Decision::Allow},
        {"https://example.com/notes.html", NavigationType::Typed, true, true, Decision::Allow},
        {"https://example.com/other", NavigationType::Typed, true, false, Decision::Cancel},
        {"https://example.com/frame", NavigationType::Other, false, false, Decision::Cancel},
        {"velmor-preview://preview/Stylesheets/Default/published-1.html#part", NavigationType::Link, true, false,
         Decision::Allow},
        {"https://example.com/#part", NavigationType::Link, true, false, Decision::CancelAndOpen},
        {"https://example.com/", NavigationType::Link, true, false, Decision::CancelAndOpen},
        {"http://example.com/", NavigationType::Link, false, false, Decision::CancelAndOpen},
        {"mailto:someone@example.com", NavigationType::Link, true, false, Decision::CancelAndOpen},
        {"file:///etc/passwd", NavigationType::Link, true, false, Decision::Cancel},
        {"x-velmor:feed/1", NavigationType::Link, true, false, Decision::Cancel},
        {"itpc://example.com/feed", NavigationType::Link, true, false, Decision::Cancel},
        {"feed:https://example.com/feed", NavigationType::Link, true, false, Decision::Cancel},
        {"javascript:alert(1)", NavigationType::Link, true, false, Decision::Cancel},
        {"data:text/html,hi", NavigationType::Link, true, false, Decision::Cancel},
        {"https://example.com/form", NavigationType::FormSubmitted, true, false, Decision::Cancel},
        {"https://example.com/", NavigationType::Redirect, true, false, Decision::Cancel},
        {"velmor-preview://preview/Stylesheets/Default/published-1.html", NavigationType::Reload, true, false,
         Decision::Cancel},
        {"velmor-preview://preview/Stylesheets/Default/published-1.html", NavigationType::BackForward, true, false,
         Decision::Cancel},
    };
    for (const auto &c : cases) {
        VLPreviewLinkPolicy::Navigation navigation;
        navigation.url = QUrl(QString::fromLatin1(c.url));
        navigation.type = c.type;
        navigation.isMainFrame = c.isMainFrame;
        navigation.isOwnLoad = c.isOwnLoad;
        navigation.currentURL = page;
        EXPECT_EQ(VLPreviewLinkPolicy::decide(navigation), c.expected) << c.url;
    }
}

// The opener records what gets past the checks, so the test sees both the returned value and
// whether the opener was called. openLink and openLocalFile accept different schemes: a file URL
// is refused by the first and taken by the second, and an https URL the other way round.
TEST(VLPreviewLinkPolicy, OnlyOpenableLinksReachTheOpener)
{
    QList<QUrl> opened;
    // The lambda holds a reference to the local list, so it must not stay installed after this
    // test returns.
    VLPreviewLinkPolicy::setOpener([&opened](const QUrl &url) {
        opened.append(url);
        return true;
    });
    EXPECT_TRUE(VLPreviewLinkPolicy::openLink(QUrl(QStringLiteral("https://example.com/"))));
    EXPECT_TRUE(VLPreviewLinkPolicy::openLink(QUrl(QStringLiteral("mailto:a@example.com"))));
    // The last entry has an accepted scheme but no host, so the scheme alone does not let a link
    // through.
    for (const char *refused :
         {"file:///tmp/x", "x-velmor:quit", "javascript:alert(1)", "ftp://example.com/", "https:"})
        EXPECT_FALSE(VLPreviewLinkPolicy::openLink(QUrl(QString::fromLatin1(refused)))) << refused;
    EXPECT_FALSE(VLPreviewLinkPolicy::openLocalFile(QUrl(QStringLiteral("https://example.com/file.mp3"))));
    EXPECT_TRUE(VLPreviewLinkPolicy::openLocalFile(QUrl::fromLocalFile(QStringLiteral("/tmp/episode.mp3"))));
    // An empty function removes the recorder while the list it refers to still exists.
    VLPreviewLinkPolicy::setOpener({});
    // Comparing the whole list also proves that no refused URL reached the opener, and that the
    // three accepted ones came in call order.
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.com/")),
                                   QUrl(QStringLiteral("mailto:a@example.com")),
                                   QUrl::fromLocalFile(QStringLiteral("/tmp/episode.mp3"))}));
}

// The scheme list stands for one profile. Schemes outside it are refused, with data URLs let
// through for images only: the same local list accepts data:image/png as an image and rejects
// data:text/css as a stylesheet.
TEST(VLPreviewRequestInterceptor, OnlyTheProfilesSchemesAndInlineImages)
{
    const QStringList local = {QStringLiteral("velmor-preview")};
    const auto allows = [](const QStringList &schemes, const char *url,
                           QWebEngineUrlRequestInfo::ResourceType type) {
        return VLPreviewRequestInterceptor::allowsRequest(schemes, QUrl(QString::fromLatin1(url)), type);
    };
    EXPECT_TRUE(allows(local, "velmor-preview://preview/Stylesheets/Default/stylesheet.css",
                       QWebEngineUrlRequestInfo::ResourceTypeStylesheet));
    EXPECT_TRUE(allows(local, "data:image/png;base64,AAAA", QWebEngineUrlRequestInfo::ResourceTypeImage));
    EXPECT_FALSE(allows(local, "data:text/css,body{}", QWebEngineUrlRequestInfo::ResourceTypeStylesheet));
    EXPECT_FALSE(allows(local, "https://example.com/pixel.gif", QWebEngineUrlRequestInfo::ResourceTypeImage));
    EXPECT_FALSE(allows(local, "file:///etc/hosts", QWebEngineUrlRequestInfo::ResourceTypeSubFrame));
    const QStringList remote = {QStringLiteral("http"), QStringLiteral("https")};
    EXPECT_TRUE(
        allows(remote, "https://example.com/notes.html", QWebEngineUrlRequestInfo::ResourceTypeMainFrame));
    // The separation works both ways: a profile for remote pages cannot load the preview's own
    // resources.
    EXPECT_FALSE(allows(remote, "velmor-preview://preview/Stylesheets/Default/status.js",
                        QWebEngineUrlRequestInfo::ResourceTypeScript));
    EXPECT_FALSE(allows(remote, "ftp://example.com/x", QWebEngineUrlRequestInfo::ResourceTypeMainFrame));
}

// A served URL becomes a relative path with no leading slash, and an empty string means refusal.
// Scheme, host and first folder must all fit.
TEST(VLPreviewSchemeHandler, ServesOnlyThePreviewFolders)
{
    const auto path = [](const char *url) {
        return VLPreviewSchemeHandler::resourcePathForURL(QUrl(QString::fromLatin1(url)));
    };
    EXPECT_EQ(path("velmor-preview://preview/Stylesheets/Default/stylesheet.css"),
              QStringLiteral("Stylesheets/Default/stylesheet.css"));
    EXPECT_EQ(path("velmor-preview://preview/iTunesPodcastPreview/standard.css"),
              QStringLiteral("iTunesPodcastPreview/standard.css"));
    // The path begins with a served folder but climbs out of it, so checking the first folder
    // alone would let it through.
    EXPECT_TRUE(path("velmor-preview://preview/Stylesheets/../ItemTemplates.plist").isEmpty());
    // Percent-encoded dots are the same two dots in another spelling and must be refused as well.
    EXPECT_TRUE(path("velmor-preview://preview/Stylesheets/%2E%2E/ItemTemplates.plist").isEmpty());
    EXPECT_TRUE(path("velmor-preview://preview/ItemTemplates.plist").isEmpty());
    EXPECT_TRUE(path("https://example.com/Stylesheets/Default/stylesheet.css").isEmpty());
    EXPECT_TRUE(path("velmor-preview://elsewhere/Stylesheets/Default/stylesheet.css").isEmpty());
}

} // namespace
