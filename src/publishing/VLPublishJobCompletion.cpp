// The end of a successful publish: pings, publish dates, the feed's address, the end notification and the
// user's script. Runs on the main thread, like every stage after the first upload.

#include "VLPublishJob.h"

#include "VLPingService.h"
#include "VLPublishJobNotifications.h"
#include "VLPublishLogController.h"
#include "VLUserScriptTask.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "platform/VLLog.h"

#include <QCoreApplication>

namespace {

QString publishJobCompletionTr(const char *text)
{
    return QCoreApplication::translate("VLPublishJob", text);
}

void writeLineToPublishLog(const char *format, const QString &argument)
{
    VLPublishLogController::sharedLogController().writeLineToLog(
        VLLog::format(publishJobCompletionTr(format), {argument}));
}

} // namespace

void VLPublishJob::finishPublishJob()
{
    if (hasEnded())
        return;
    // Set first: neither an observer cancelling the job nor a late callback may end it a second time.
    m_ended = true;
    dropConnection();
    // The address is settled before the pings go out, so that they name where the feed now lives; the
    // notifications keep their order.
    const QVariantMap userInfo = updateSourceURL();
    sendPings();
    markPublished();
    postNotification(VLPublishJobDidEndNotification, userInfo);
    if (!m_feed->feedAttributes()->postPublishingScriptURL().isEmpty())
        runScriptAfterPublishing();
    m_startDate = QDateTime();
    setFinished();
}

QVariantMap VLPublishJob::updateSourceURL()
{
    VLFeedAttributes &attributes = *m_feed->feedAttributes();
    const QUrl published = feedSourceURL();
    // A server without a web address tells nothing of where the feed is: the address it had is kept.
    if (!attributes.updateSourceURLWhenPublishing() || published.isEmpty() ||
        published == attributes.sourceURL())
        return {};
    QVariantMap userInfo{{VLPublishJobFeedURLChange, true}};
    if (!attributes.sourceURL().isEmpty())
        userInfo.insert(VLPublishJobFeedOldURL, attributes.sourceURL());
    attributes.setSourceURL(published);
    return userInfo;
}

void VLPublishJob::sendPings()
{
    if (m_feed->feedAttributes()->pingServices().isEmpty())
        return;
    m_status = VLPublishJobStatusSendingPings;
    postNotification(VLPublishJobWillSendPingsNotification);
    // A copy: the list is the feed record's, which observers may change meanwhile.
    const QList<std::shared_ptr<VLPingService>> services = m_feed->feedAttributes()->pingServices();
    for (const std::shared_ptr<VLPingService> &service : services)
        service->sendPingForFeed(m_feed);
}

void VLPublishJob::markPublished()
{
    VLFeedAttributes &attributes = *m_feed->feedAttributes();
    const QDateTime published = QDateTime::currentDateTimeUtc();
    attributes.setLastPublished(published);
    // Holding future items back, the feed file held only the items due when the first file went up.
    const bool everyItem = attributes.publishFutureItemsAction() == 0;
    for (const std::shared_ptr<VLFeedItem> &item : m_feed->items()) {
        const QDateTime &date = item->pubDate();
        const bool due = everyItem || (date.isValid() && m_startDate.isValid() && date <= m_startDate);
        if (due && item->itemAttributes())
            item->itemAttributes()->setLastPublished(published);
    }
}

void VLPublishJob::runScriptAfterPublishing()
{
    m_status = VLPublishJobStatusRunningScript;
    const QUrl scriptURL = m_feed->feedAttributes()->postPublishingScriptURL();
    writeLineToPublishLog("Preparing to run script: %@", VLLog::toText(scriptURL));
    VLError error;
    const std::optional<VLUserScriptTask> task = VLUserScriptTask::initWithURL(scriptURL, &error);
    if (!task) {
        writeLineToPublishLog("Cannot run that kind of script: %@", error.toString());
        return;
    }
    // Not awaited: the job is over once the script has started.
    task->executeWithArguments({feedSourceURL().toString(QUrl::FullyEncoded)}, [](const VLError &failure) {
        if (!failure.isNull())
            writeLineToPublishLog("Error running script: %@", failure.toString());
    });
}
