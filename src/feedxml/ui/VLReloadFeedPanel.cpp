/*
 * Replaces the content of an existing feed with a fresh download, after the user has confirmed the
 * loss of local changes. reload() checks the address and starts the transfer, handleResponse()
 * separates failed transfers from data, and reloadFeedFromData() tests the data, swaps it in,
 * stamps the dates and saves. m_feed and m_url are set before the request and used again when the
 * answer comes, so both must stay unchanged while a transfer runs.
 */
#include "VLReloadFeedPanel.h"

#include "feedxml/VLFeedDiscovery.h"
#include "model/VLApplicationInfo.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLItemEditorRegistry.h"
#include "platform/VLAlert.h"
#include "platform/VLClock.h"
#include "platform/VLURLError.h"
#include "platform/VLURLSession.h"

#include <QPushButton>

VLReloadFeedPanel::VLReloadFeedPanel(QWidget *parent)
    : VLFeedAddressSheet(tr("Reload the feed from this address:"), tr("Reload…"), QStringLiteral("reload_feed"), parent)
{
    setWindowTitle(tr("Reload Feed"));
    connect(defaultButton(), &QPushButton::clicked, this, &VLReloadFeedPanel::reload);
}

VLReloadFeedPanel::~VLReloadFeedPanel() = default;

void VLReloadFeedPanel::showSheetOnWindow(QWidget *parentWindow, const std::shared_ptr<VLFeed> &feed,
                                          CompletionHandler handler)
{
    // Shared ownership keeps the feed alive until the answer arrives. The feed must not be null,
    // as the next line reads its attributes.
    m_feed = feed;
    m_url = feed->feedAttributes()->sourceURL();
    showAddress(m_url);
    stopProgress();
    beginSheet(parentWindow, std::move(handler));
}

void VLReloadFeedPanel::reload()
{
    m_url = committedAddress();
    if (m_url.isEmpty()) {
        VLAlert{tr("No URL entered!"), tr("Enter a valid URL and try again."), {tr("OK")}}.runModal();
        return;
    }
    // The address is shown without its password, here and in the failure message, since it may
    // carry log-in data.
    const VLAlert confirmation{tr("Are you sure you want to reload this feed?"),
                               tr("The feed will be reloaded from \"%1\" and any changes made locally will be lost. "
                                  "This cannot be undone.")
                                   .arg(m_url.toString(QUrl::RemovePassword | QUrl::FullyEncoded)),
                               {tr("Reload"), tr("Cancel")}};
    // The result is the index of the chosen title: 0 is Reload, and anything else leaves the sheet
    // open with nothing changed.
    if (confirmation.runModal() != 0)
        return;
    startProgress();
    if (!m_session) {
        VLURLSession::Configuration configuration;
        configuration.userAgent = VLApplicationInfo::userAgent().toUtf8();
        m_session = std::make_unique<VLURLSession>(static_cast<VLURLSessionDelegate *>(this), configuration);
    }
    VLURLRequest request(m_url);
    // A cached copy could hand back the very document the user wants to replace.
    request.ignoresCachedData = true;
    m_currentTask = m_session->dataTaskWithRequest(
        request, [this](const QByteArray &data, const VLURLResponse &response, const VLError &error) {
            handleResponse(data, response, error);
        });
}

void VLReloadFeedPanel::handleResponse(const QByteArray &data, const VLURLResponse &response, const VLError &error)
{
    m_currentTask = nullptr;
    const VLError failure = VLURLError::errorOfTransfer(response, error);
    if (failure.isNull())
        reloadFeedFromData(data);
    else
        reportError(failure);
}

void VLReloadFeedPanel::reloadFeedFromData(const QByteArray &data)
{
    stopProgress();
    VLError error;
    // An empty type means the data is no feed. The feed is then left untouched, and the error
    // filled in here is shown by the failure branch below.
    const QString type = VLFeedDiscovery::reloadTypeForData(data, &error);
    bool reloaded = false;
    if (!type.isEmpty()) {
        // Only now that the data is known to be a feed: a failed download keeps the editors' work.
        if (VLItemEditorRegistry *editors = VLItemEditorRegistry::shared())
            editors->closeAndRemoveEditorsForItems(m_feed->items());
        reloaded = m_feed->reloadFromData(data, type, &error);
    }
    if (reloaded) {
        // Read once, so that the feed and its items carry the same time.
        const QDateTime now = VLClock::now();
        m_feed->setIsBeingUpdated(true);
        m_feed->feedAttributes()->setLastReloaded(now);
        // The list is fetched again after the reload, so the stamps go to the items the feed holds
        // now. An item without attributes is skipped.
        for (const std::shared_ptr<VLFeedItem> &item : m_feed->items()) {
            if (item->itemAttributes())
                item->itemAttributes()->setLastEdited(now);
        }
        // Stored only after success: a mistyped address that brings no feed doesn't replace the
        // known source.
        m_feed->feedAttributes()->setSourceURL(m_url);
        m_feed->setIsBeingUpdated(false);
        // Comes last, after the update flag is lowered, so one save covers the new content, the
        // dates and the address.
        m_feed->saveEntireFeed();
    } else {
        const QString description = error.localizedDescription();
        VLAlert{tr("Couldn't reload feed."),
                description.isEmpty()
                    ? tr("An unknown error occurred tyring to reload the feed from \"%1\".")
                          .arg(m_url.toString(QUrl::RemovePassword | QUrl::FullyEncoded))
                    : description,
                {tr("OK")}}
            .runModal();
    }
    endSheet(1);
}

// Handles transfers that brought no usable data. Unlike a failure to read the data, it leaves the
// sheet open, so the user can correct the address and try again.
void VLReloadFeedPanel::reportError(const VLError &error)
{
    stopProgress();
    VLAlert{tr("The feed could not be reloaded because an error occurred:"), error.localizedDescription(), {tr("OK")}}
        .runModal();
}

void VLReloadFeedPanel::cancel()
{
    // The session forgets the log-ins of this run; the cancelled transfer is still reported.
    if (m_session)
        m_session->invalidateAndCancel();
    // The task pointer clears itself if the task has already been deleted, which makes this second
    // cancel harmless after the session's own.
    if (m_currentTask)
        m_currentTask->cancel();
    stopProgress();
    endSheet(0);
}
