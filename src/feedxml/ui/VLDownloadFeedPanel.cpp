/*
 * Downloads a document from the address the user confirms and turns it into a feed, passing
 * through web pages that link to one. import() starts a chain of transfers: loadFeedOfType()
 * requests an address, handleResponse() sorts the answer into page or feed, and a page leads back
 * to loadFeedOfType() with the link found in it. m_sourceURL and m_sourceURLType follow that
 * chain, while m_url keeps what the user entered. The chain ends in endSheet(1) once a feed is
 * made, or in an error that leaves the sheet open for another try.
 */
#include "VLDownloadFeedPanel.h"

#include "feedxml/VLFeedAddress.h"
#include "feedxml/VLFeedDiscovery.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "platform/VLAlert.h"
#include "platform/VLURLError.h"
#include "platform/VLURLSession.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>

namespace {

// A page that only leads to another page is followed this often at most.
constexpr int MaximumSearchedPages = 3;

} // namespace

VLDownloadFeedPanel::VLDownloadFeedPanel(QWidget *parent)
    : VLFeedAddressSheet(tr("Enter the address of the feed, or of a web page that links to it:"), tr("Download"),
                         QStringLiteral("download_feed"), parent)
{
    setWindowTitle(tr("Import Feed from URL"));
    connect(defaultButton(), &QPushButton::clicked, this, &VLDownloadFeedPanel::import);
}

VLDownloadFeedPanel::~VLDownloadFeedPanel() = default;

void VLDownloadFeedPanel::showSheetForWindow(QWidget *parentWindow, CompletionHandler handler)
{
    defaultButton()->setEnabled(true);
    stopProgress();
    QList<QUrl> clipboardURLs;
    QString clipboardText;
    // Qt may return a null pointer here; both clipboard values then stay empty and the previous
    // address is the fallback.
    if (const QMimeData *contents = QGuiApplication::clipboard()->mimeData()) {
        if (contents->hasUrls())
            clipboardURLs = contents->urls();
        clipboardText = contents->text();
    }
    m_url = VLFeedAddress::prefilledAddress(clipboardURLs, clipboardText, m_url);
    showAddress(m_url);
    beginSheet(parentWindow, std::move(handler));
}

void VLDownloadFeedPanel::import()
{
    m_url = committedAddress();
    if (m_url.isEmpty()) {
        VLAlert{tr("No URL entered!"), tr("Enter a valid URL and try again."), {tr("OK")}}.runModal();
        return;
    }
    startProgress();
    defaultButton()->setEnabled(false);
    // The page limit counts per click, so pages searched by an earlier attempt must not block this
    // one.
    m_searchedPages.clear();
    loadFeedOfType(QString(), m_url);
}

// Runs for the user's address and again for each link found in a page. The type is what the link
// announced, empty for the first request, and holds until a response replaces it.
void VLDownloadFeedPanel::loadFeedOfType(const QString &type, const QUrl &url)
{
    const QUrl address = VLFeedAddress::URLReplacingFeedScheme(url);
    m_sourceURLType = type;
    // Set before the request starts, because a redirect during the transfer overwrites it with the
    // new address.
    m_sourceURL = address;
    if (!m_session)
        m_session = std::make_unique<VLURLSession>(static_cast<VLURLSessionDelegate *>(this));
    // The session refuses anything but http and https, so no link or redirect reads a local file.
    m_currentTask = m_session->dataTaskWithRequest(
        VLURLRequest(address), [this](const QByteArray &data, const VLURLResponse &response, const VLError &error) {
            handleResponse(data, response, error);
        });
}

void VLDownloadFeedPanel::handleResponse(const QByteArray &data, const VLURLResponse &response, const VLError &error)
{
    // The transfer is over, so a later cancel() must find no task to stop.
    m_currentTask = nullptr;
    const VLError failure = VLURLError::errorOfTransfer(response, error);
    if (!failure.isNull()) {
        reportError(failure);
        return;
    }
    m_sourceURLType = response.MIMEType;
    // A server that names no type may still send a feed: its root element tells.
    const bool isPage = m_sourceURLType.contains(QLatin1String("html")) ||
                        (m_sourceURLType.isEmpty() && !VLFeedDiscovery::isFeedDocument(data));
    if (isPage)
        autoDiscoverFeedWithData(data, response.url);
    else
        loadFeedFromData(data);
}

// The limit applies to pages, not to transfers: after three searched pages a fourth page is
// refused, but a feed reached as the fourth document still loads. The current page is recorded
// before its link is followed, which is how a page linking to itself is caught on its second
// visit.
void VLDownloadFeedPanel::autoDiscoverFeedWithData(const QByteArray &data, const QUrl &url)
{
    // Pages that only lead to pages (A → B → A) would be searched without end.
    if (m_searchedPages.contains(url) || m_searchedPages.size() >= MaximumSearchedPages) {
        reportError(VLFeedDiscovery::noFeedFoundError());
        return;
    }
    m_searchedPages.append(url);
    VLError error;
    VLFeedDiscovery::FeedLink link;
    if (!VLFeedDiscovery::autoDiscoverFeedWithData(data, url, &link, &error)) {
        reportError(error);
        return;
    }
    loadFeedOfType(link.type, link.url);
}

void VLDownloadFeedPanel::loadFeedFromData(const QByteArray &data)
{
    // The sheet goes back to idle before an alert can block, so no progress bar runs behind the
    // message.
    endTransfer();
    m_downloadedFeed = nullptr;
    VLError error;
    // The comparison is exact: any other type, including an empty one, goes through
    // initWithData().
    std::shared_ptr<VLFeed> feed = m_sourceURLType == QLatin1String("application/atom+xml")
                                       ? VLFeed::initWithAtomData(data, &error)
                                       : VLFeed::initWithData(data, &error);
    if (!feed) {
        const QString advice = tr("Check the URL is correct and is a valid Atom 1.0, RSS 0.9x or 2.0 feed and try again.");
        const QString description = error.localizedDescription();
        const QString text = description.isEmpty()
                                 ? advice
                                 : QStringLiteral("%1\n\n%2").arg(tr("The following error occurred: %1").arg(description),
                                                                  advice);
        VLAlert{tr("The feed could not be loaded from that URL."), text, {tr("OK")}}.runModal();
        return;
    }
    // The feed and its source address must be complete before endSheet(), whose handler reads
    // downloadedFeed().
    m_downloadedFeed = feed;
    feed->feedAttributes()->setSourceURL(m_sourceURL);
    feed->feedAttributes()->setServerFilename(VLFeedAddress::serverFilenameForSourceURL(m_sourceURL));
    endSheet(1);
}

void VLDownloadFeedPanel::reportError(const VLError &error)
{
    endTransfer();
    // A cancelled transfer was the user's wish, so it resets the controls without an alert.
    if (VLURLError::isCancellation(error))
        return;
    VLAlert{tr("The feed could not be imported."), error.localizedDescription(), {tr("OK")}}.runModal();
}

void VLDownloadFeedPanel::endTransfer()
{
    defaultButton()->setEnabled(true);
    stopProgress();
}

void VLDownloadFeedPanel::cancel()
{
    endTransfer();
    // The pointer is null between transfers and once the task object has been deleted.
    if (m_currentTask)
        m_currentTask->cancel();
    endSheet(0);
}

bool VLDownloadFeedPanel::willPerformHTTPRedirection(VLURLSessionTask &, const VLURLResponse &, const QUrl &newURL)
{
    // Keeps the source address in step with redirects, so the feed records where its data came
    // from, not where the request began.
    m_sourceURL = newURL;
    return true;
}
