// The questions asked before the enclosure redirect settings change, the rewrite of the enclosure URLs
// already in the feed that they lead to, and the example address shown beside the feed's redirect.

#include "VLFeedAttributes.h"

#include "model/VLFeed.h"
#include "model/VLURLExtensions.h"
#include "model/VLURLRedirects.h"
#include "platform/VLAlert.h"

#include <QCoreApplication>

namespace {

QString redirectText(const char *text)
{
    return QCoreApplication::translate("VLFeedAttributes", text);
}

// Where the example puts its file when the user has set no redirect yet.
const QString PlaceholderRedirectURL = QStringLiteral("http://redirect.example.com/");
const QString PodTracWebSite = QStringLiteral("https://www.podtrac.com");

// Puts a proposed value into a field for as long as it lives, so that the rewrite of the enclosure URLs
// reads it as the record's setting; the stored value comes back after.
template <typename V> class VLProspectiveSetting
{
public:
    VLProspectiveSetting(V &field, const V &value) : m_field(field), m_stored(field) { m_field = value; }
    ~VLProspectiveSetting() { m_field = m_stored; }
    VLProspectiveSetting(const VLProspectiveSetting &) = delete;
    VLProspectiveSetting &operator=(const VLProspectiveSetting &) = delete;

private:
    V &m_field;
    V m_stored;
};

// The index of the button chosen; when nobody can be asked, the answer is no button, which counts as
// "Cancel".
int askAboutRedirect(const QString &message, const QString &informativeText, const QStringList &buttons)
{
    return VLAlert{message, informativeText, buttons}.runModal();
}

int askToRemoveRedirect()
{
    return askAboutRedirect(
        redirectText("Are you sure you want to remove the redirect for enclosure URLs?"),
        redirectText("Enclosures with the redirected URL will have the redirect removed."),
        {redirectText("Remove Redirect"), redirectText("Cancel")});
}

} // namespace

void VLFeedAttributes::rewriteEnclosureURLsUndoably(const std::function<void(VLFeed &)> &rewrite)
{
    if (!m_feed)
        return;
    // The setter that follows registers only its setting; the URLs come back with the same undo step.
    registerUndo([before = m_feed->enclosureURLs()](VLFeedAttributes &self) {
        if (self.m_feed)
            self.m_feed->restoreEnclosureURLs(before);
    });
    rewrite(*m_feed);
}

bool VLFeedAttributes::validateEnablePodTrac(bool &value, VLError *)
{
    if (!value) {
        const VLProspectiveSetting off(m_enablePodTrac, false);
        rewriteEnclosureURLsUndoably([](VLFeed &feed) { feed.updateEnclosureURLs(); });
        return true;
    }
    const QString about =
        redirectText("PodTrac is a service that measures the audience of your podcast. It needs a PodTrac "
                     "account of your own; see %1 for more information.")
            .arg(PodTracWebSite);
    const QString choice =
        redirectText("Links to your enclosure files will be redirected through PodTrac. PodTrac recommends "
                     "enabling this for future episodes of your podcast, but you can also enable it for all "
                     "episodes.");
    enum { FutureEpisodes = 0, AllEpisodes = 2 };
    const int answer = askAboutRedirect(
        redirectText("Are you sure you want to enable PodTrac support?"),
        QStringLiteral("%1\n\n%2").arg(about, choice),
        {redirectText("Future Episodes"), redirectText("Cancel"), redirectText("All Episodes")});
    if (answer == AllEpisodes) {
        const VLProspectiveSetting on(m_enablePodTrac, true);
        rewriteEnclosureURLsUndoably([](VLFeed &feed) { feed.updateEnclosureURLs(); });
    } else if (answer != FutureEpisodes) {
        value = m_enablePodTrac;
    }
    return true;
}

bool VLFeedAttributes::validateRedirectEnclosureURLs(bool &value, VLError *)
{
    if (m_enclosuresRedirectURL.isEmpty())
        return true;
    if (value) {
        const int answer = askAboutRedirect(
            redirectText("Are you sure you want to redirect enclosure URLs?"),
            redirectText(
                "Uploaded enclosures and existing enclosure URLs will be redirected through this URL."),
            {redirectText("Redirect"), redirectText("Cancel")});
        if (answer != 0) {
            value = m_redirectEnclosureURLs;
            return true;
        }
        const VLProspectiveSetting on(m_redirectEnclosureURLs, true);
        rewriteEnclosureURLsUndoably([](VLFeed &feed) { feed.updateEnclosureURLs(); });
        return true;
    }
    // Cancelling keeps the redirect on, so that the setting and the URLs still agree.
    if (askToRemoveRedirect() != 0) {
        value = m_redirectEnclosureURLs;
        return true;
    }
    {
        const VLProspectiveSetting off(m_redirectEnclosureURLs, false);
        rewriteEnclosureURLsUndoably([redirectURL = m_enclosuresRedirectURL](VLFeed &feed) {
            feed.updateEnclosureURLsToRemoveRedirect(redirectURL);
        });
    }
    setEnclosuresRedirectURL(QUrl());
    return true;
}

bool VLFeedAttributes::validateEnclosuresRedirectURL(QUrl &url, VLError *)
{
    if (!m_redirectEnclosureURLs)
        return true;
    const QUrl stored = m_enclosuresRedirectURL;
    if (url.isEmpty()) {
        // Cancelling keeps the redirect URL, so that the setting and the URLs still agree.
        if (askToRemoveRedirect() != 0) {
            url = stored;
            return true;
        }
        setRedirectEnclosureURLs(false);
        rewriteEnclosureURLsUndoably(
            [&stored](VLFeed &feed) { feed.updateEnclosureURLsToRemoveRedirect(stored); });
        return true;
    }
    const bool changing = !stored.isEmpty();
    const int answer = askAboutRedirect(
        changing ? redirectText("Are you sure you want to change the redirect URL used for enclosure URLs?")
                 : redirectText("Are you sure you want to redirect enclosure URLs?"),
        redirectText("Uploaded enclosures and existing enclosure URLs will be redirected through this URL."),
        {changing ? redirectText("Change Redirect") : redirectText("Redirect"), redirectText("Cancel")});
    if (answer != 0) {
        url = stored;
        return true;
    }
    const VLProspectiveSetting proposed(m_enclosuresRedirectURL, url);
    rewriteEnclosureURLsUndoably([&stored](VLFeed &feed) {
        if (!stored.isEmpty())
            feed.updateEnclosureURLsToRemoveRedirect(stored);
        feed.updateEnclosureURLs();
    });
    return true;
}

QString VLFeedAttributes::exampleRedirectURLString() const
{
    if (!m_redirectEnclosureURLs)
        return {};
    const QUrl redirectURL =
        m_enclosuresRedirectURL.isEmpty() ? QUrl(PlaceholderRedirectURL) : m_enclosuresRedirectURL;
    const QUrl link = m_feed ? m_feed->link() : QUrl();
    // Without a channel link there is no address to redirect: the file stands behind the redirect alone.
    const QUrl example =
        link.isEmpty()
            ? QUrl(redirectURL.toString(QUrl::FullyEncoded) + QStringLiteral("example.mp3"), QUrl::StrictMode)
            : VLURLRedirects::URLWithRedirectURL(
                  VLURLExtensions::URLByAppendingPathComponents(link, {QStringLiteral("example.mp3")}),
                  redirectURL, m_includeSchemeInRedirectedURLs);
    if (!example.isValid() || example.isEmpty())
        return {};
    return redirectText("Example: %1").arg(example.toString(QUrl::FullyEncoded));
}
