// The weblog stage of a publish: the feed's new and changed items are posted to the feed's weblog, oldest
// first, and the weblog's answers (link, GUID, categories, tags) are written back into the items before
// the held-back feed file goes up. Runs on the main thread, like every stage after the start.

#include "VLPublishJob.h"

#include "VLPublishJobNotifications.h"
#include "VLFileUpload.h"
#include "VLPublishingErrors.h"
#include "VLTemporaryUploadFiles.h"

#include "feedxml/VLFeedXMLFileManager.h"
#include "model/VLCategory.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLItemEnclosure.h"
#include "platform/VLLog.h"
#include "weblogs/VLWeblog.h"
#include "weblogs/VLWeblogConnection.h"
#include "weblogs/VLWeblogItemAttributes.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <optional>

namespace {

// A free function has no tr() of its own, so the text is looked up in the job class's context.
QString weblogStageTr(const char *text)
{
    return QCoreApplication::translate("VLPublishJob", text);
}

// A post that the weblog does not have: the lookup of an older post by its ID found nothing.
bool meansNoSuchPost(const VLError &error)
{
    // Every MetaWeblog error counts here, whatever its code, while the connection's own domain
    // needs a 404. That is wide, so the caller asks only while a lookup is under way.
    return error.domain() == QLatin1String("MetaWeblog") ||
           (error.domain() == VLWeblogConnection::ErrorDomain && error.code() == 404);
}

// A missing file or a folder counts as 0 bytes.
qint64 sizeOfFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() ? info.size() : 0;
}

} // namespace

// True while a feed file is held back for a weblog. The stage's later steps use the weblog and the
// held-back entry without testing them, so these must exist before posting starts.
bool VLPublishJob::postingToWeblog() const
{
    return m_feed->feedAttributes()->weblog() && m_feedUpload && m_feedUpload->uploadNextTime() &&
           m_feedUploadDictionary;
}

qsizetype VLPublishJob::numberOfWeblogPostsUpdated() const
{
    return m_currentWeblogItem ? std::max<qsizetype>(m_itemsToPost.indexOf(m_currentWeblogItem), 0) : 0;
}

// The announcement stage uses this rule too, so a change here also changes what is announced.
bool VLPublishJob::shouldPostItemToWeblog(VLFeedItem &item)
{
    if (!item.itemAttributes())
        return false;
    switch (item.itemAttributes()->itemStatus()) {
    case VLFeedItemAttributes::NeedsPublishingStatus:
        return true;
    case VLFeedItemAttributes::ScheduledStatus:
        // A scheduled item is taken once its date has passed: one set for 12:00 is left out at
        // 11:59. Without a valid date it is not taken.
        return item.pubDate().isValid() && item.pubDate() < QDateTime::currentDateTimeUtc();
    default:
        return false;
    }
}

// Chooses the items, then asks for the recent posts. From there each step is started by the answer
// to the one before: weblogConnectionDidGetRecentPosts posts the first item, and each updated item
// starts the next.
void VLPublishJob::updateWeblog()
{
    if (hasEnded())
        return;
    if (isCancelled()) {
        endCancelled();
        return;
    }
    m_status = VLPublishJobStatusUpdatingWeblog;
    m_weblogStartDate = QDateTime::currentDateTimeUtc();
    m_itemsToPost.clear();
    // The feed lists its items newest first: the oldest goes first.
    const QList<std::shared_ptr<VLFeedItem>> items = m_feed->items();
    for (auto item = items.crbegin(); item != items.crend(); ++item) {
        if (shouldPostItemToWeblog(**item))
            m_itemsToPost.append(*item);
    }
    // With nothing to post no connection is made, and the held-back feed file goes up at once. It
    // is added to the list only if absent, so it is not listed twice.
    if (m_itemsToPost.isEmpty()) {
        if (!m_files.contains(m_feedUploadDictionary))
            m_files.append(m_feedUploadDictionary);
        uploadFile(m_feedUploadDictionary);
        return;
    }
    if (!m_weblogConnection) {
        m_weblogConnection = VLWeblogConnection::initWithWeblog(m_feed->feedAttributes()->weblog());
        m_weblogConnection->setDelegate(weak_from_this());
    }
    postNotification(VLPublishJobWillRefreshWeblogNotification);
    VLError error;
    // A false result is reported here; otherwise the stage waits for the delegate call.
    if (!m_weblogConnection->getRecentPosts(&error))
        reportWeblogError(error);
}

// The list passed in is not used: postItemToWeblog finds the posts through the weblog object.
void VLPublishJob::weblogConnectionDidGetRecentPosts(VLWeblogConnection &connection,
                                                     const QList<VLWeblogEntryPointer> &)
{
    if (hasEnded() || !isCurrentWeblogConnection(connection))
        return;
    startPostingItemsToWeblog();
}

void VLPublishJob::startPostingItemsToWeblog()
{
    postNotification(VLPublishJobWillUpdateWeblogNotification,
                     {{VLPublishJobNumberOfWeblogPosts, qint64(m_itemsToPost.size())}});
    // The list can't be empty here, as updateWeblog returns before asking for posts when it is.
    postItemToWeblog(m_itemsToPost.first());
}

// A post known by the item's GUID is updated directly. An unknown one whose GUID yields a post ID
// is looked up first, and the work resumes in weblogConnectionDidGetPost. With neither, a new post
// is made.
void VLPublishJob::postItemToWeblog(const std::shared_ptr<VLFeedItem> &item)
{
    if (hasEnded())
        return;
    m_currentWeblogItem = item;
    const std::shared_ptr<VLWeblog> &weblog = m_feed->feedAttributes()->weblog();
    const VLWeblogEntryPointer known = weblog->entryWithID(item->guid());
    // Only the recent posts are known: an older post that the GUID names is asked for, so that a changed
    // item is updated instead of posted a second time.
    const QString postID = known ? QString() : weblog->postIDFromGUID(item->guid());
    if (!postID.isEmpty()) {
        // Tells the callbacks that the next answer belongs to a lookup, not to a finished post. It
        // is taken back when the request fails, so that a later answer is not misread.
        m_lookingUpPostOfItem = true;
        VLError error;
        if (!m_weblogConnection->getPostWithID(postID, &error)) {
            m_lookingUpPostOfItem = false;
            reportWeblogError(error);
        }
        return;
    }
    sendPostForItem(*item, known);
}

void VLPublishJob::sendPostForItem(const VLFeedItem &item, const VLWeblogEntryPointer &knownPost)
{
    // A known post is changed in place, so whatever is not set below keeps its value.
    const VLWeblogEntryPointer post = knownPost ? knownPost : std::make_shared<VLWeblogEntry>();
    post->title = item.title();
    post->descriptionText = item.descriptionText();
    post->publicationDate = item.pubDate();
    // Emptied first, or a known post would keep its old categories and gain the current ones on
    // top.
    post->categories.clear();
    for (const std::shared_ptr<VLCategory> &category : item.categories())
        post->categories.append(category->name());
    post->tags = item.weblogAttributes() ? item.weblogAttributes()->tags() : QStringList();

    const VLItemEnclosure *enclosure = item.enclosure().get();
    const bool isWordPress =
        m_feed->feedAttributes()->weblog()->weblogSoftware() == VLWeblog::WordPressSoftware;
    if (knownPost && isWordPress && post->isEnclosureDetailsEqualToEnclosure(enclosure)) {
        // WordPress would attach an unchanged enclosure a second time.
        post->clearEnclosureDetails();
    } else {
        // An item without enclosure writes empty values, which also clears what a known post had.
        post->enclosureURL = enclosure ? enclosure->url() : QUrl();
        post->enclosureType = enclosure ? enclosure->type() : QString();
        post->enclosureLength = enclosure ? qint64(enclosure->length()) : 0;
    }

    VLError error;
    const bool sent =
        knownPost ? m_weblogConnection->updatePost(post, &error) : m_weblogConnection->newPost(post, &error);
    if (!sent)
        reportWeblogError(error);
}

void VLPublishJob::weblogConnectionDidGetPost(VLWeblogConnection &connection,
                                              const VLWeblogEntryPointer &post)
{
    if (hasEnded() || !isCurrentWeblogConnection(connection))
        return;
    // The same callback serves two cases. During a lookup the post is only the one to update, so
    // the item is sent now; otherwise it is the weblog's answer to a sent item and is written
    // back.
    if (m_lookingUpPostOfItem) {
        m_lookingUpPostOfItem = false;
        sendPostForItem(*m_currentWeblogItem, post);
        return;
    }
    updateCurrentItemFromWeblogEntry(post);
}

void VLPublishJob::weblogConnectionDidUpdatePost(VLWeblogConnection &connection,
                                                 const VLWeblogEntryPointer &post)
{
    if (hasEnded() || !isCurrentWeblogConnection(connection))
        return;
    updateCurrentItemFromWeblogEntry(post);
}

void VLPublishJob::updateCurrentItemFromWeblogEntry(const VLWeblogEntryPointer &post)
{
    VLFeedItem &item = *m_currentWeblogItem;
    {
        // The feed is written once, after the last post (rewriteFeedFileAfterPosting).
        std::optional<VLFeedXMLFileManager::SaveSuspension> suspension;
        // The suspension lasts until the end of this block, so it is over before observers are
        // notified. It is optional because the feed may have no file manager.
        if (m_feed->feedXMLFileManager())
            suspension.emplace(*m_feed->feedXMLFileManager());
        item.setLink(post->link);
        // An answer without GUID leaves the item's own: it names the item within its feed.
        if (!post->itemGUID.isEmpty()) {
            item.setGuid(post->itemGUID);
            // The prefix also matches https; a GUID such as a bare number is marked as no
            // permalink.
            item.setIsPermaLink(post->itemGUID.startsWith(QLatin1String("http")));
        }
        for (const QString &name : std::as_const(post->categories)) {
            // The feed's own category object is reused where one has that name, and a new one is
            // added to the feed first. Categories are only added to the item: those missing from
            // the answer stay.
            std::shared_ptr<VLCategory> category = m_feed->itemCategoryWithName(name);
            if (!category) {
                category = VLCategory::categoryWithName(name, QString());
                m_feed->addItemCategory(category);
            }
            if (!item.categories().contains(category))
                item.addCategory(category);
        }
        if (item.weblogAttributes())
            item.weblogAttributes()->setTags(post->tags);
    }
    postNotification(VLPublishJobDidUpdateWeblogEntryNotification,
                     {{VLPublishJobWeblogEntry, QVariant::fromValue(post)}});
    // An observer of the notification may have ended the job, in which case no further item may be
    // sent.
    if (hasEnded())
        return;

    const qsizetype position = m_itemsToPost.indexOf(m_currentWeblogItem);
    // Without the test for 0, an item missing from the list (-1) would lead on to position 0 and
    // post everything again. As written, it finishes the stage.
    if (position >= 0 && position + 1 < m_itemsToPost.size()) {
        postItemToWeblog(m_itemsToPost.at(position + 1));
        return;
    }
    finishUpdatingWeblog();
}

void VLPublishJob::finishUpdatingWeblog()
{
    // Dropped first, so that no late answer changes items while the feed is being written.
    dropWeblogConnection();
    rewriteFeedFileAfterPosting();
    if (m_files.contains(m_feedUploadDictionary)) {
        postNotification(VLPublishJobDidUpdateWeblogNotification);
    } else {
        // Milliseconds to seconds with the fraction kept: 2500 ms gives 2.5.
        m_weblogTimeInterval = double(m_weblogStartDate.msecsTo(QDateTime::currentDateTimeUtc())) / 1000.0;
        postNotification(VLPublishJobDidWillRestartAfterUpdatingWeblogNotification);
        m_files.append(m_feedUploadDictionary);
    }
    if (hasEnded())
        return;
    uploadFile(m_feedUploadDictionary);
}

// No failure here stops the publish: the entry then keeps the earlier file, and that one is
// uploaded.
void VLPublishJob::rewriteFeedFileAfterPosting()
{
    VLError error;
    if (!m_feed->saveData(&error))
        VLLog::log("Error saving feed after posting to its weblog: %@", error);
    // The feed file to upload was written before the posts: written again, it carries their links and GUIDs.
    const QString previous = m_feedUploadDictionary->localFilename;
    const QString written = writePublishForm(&error);
    // The same path must stop here as well, since the removal below would delete the file just
    // written.
    if (written.isEmpty() || written == previous) {
        VLLog::log("Error writing the feed after posting to its weblog: %@", error);
        return;
    }
    // Corrects the upload total by the difference: a file growing from 10000 to 10400 bytes adds
    // 400. Both sizes are read before the old file is removed; afterwards it would count as 0 and
    // the total would come out too high.
    m_bytesToWrite += sizeOfFile(written) - sizeOfFile(previous);
    VLTemporaryUploadFiles::removeTemporaryFile(previous);
    m_feedUploadDictionary->localFilename = written;
}

void VLPublishJob::weblogConnectionDidEncounterError(VLWeblogConnection &connection, const VLError &error)
{
    if (hasEnded() || !isCurrentWeblogConnection(connection))
        return;
    // Only a lookup may fail this way without harm. The same error in answer to a sent post ends
    // the job.
    if (m_lookingUpPostOfItem && meansNoSuchPost(error)) {
        // The post the GUID names is gone: the item becomes a new post.
        m_lookingUpPostOfItem = false;
        sendPostForItem(*m_currentWeblogItem, nullptr);
        return;
    }
    reportWeblogError(error);
}

// Ends the whole job, not just this stage. Texts the error brings along are preferred, and general
// ones fill the gaps.
void VLPublishJob::reportWeblogError(const VLError &error)
{
    // After a cancel the job has ended cancelled; nothing may end it a second time.
    if (hasEnded() || isCancelled())
        return;
    const QString weblogName = m_feed->feedAttributes()->weblog()->name();
    QString message = error.userInfo().value(VLPublishJobErrorMessage).toString();
    if (message.isEmpty())
        message = VLLog::format(weblogStageTr("Error posting to \"%@\" weblog."), {weblogName});
    QString description = error.userInfo().value(VLError::LocalizedDescriptionKey).toString();
    if (description.isEmpty())
        description = weblogStageTr("Check the weblog's settings and try again.");
    QVariantMap userInfo = VLError::dictionaryWithErrorDescription(description);
    userInfo.insert(VLPublishJobErrorMessage, message);
    // The job keeps this readable error, while observers receive the weblog's own error under
    // VLPublishJobError.
    m_error = VLError(VLPublishingErrorDomain, VLPublishingErrorConnectionFailed, userInfo);
    dropWeblogConnection();
    dropConnection();
    m_currentWeblogItem = nullptr;
    m_lookingUpPostOfItem = false;
    m_startDate = QDateTime();
    failWithError({{VLPublishJobError, QVariant::fromValue(error)},
                   {VLPublishJobErrorServerName, weblogName},
                   {VLPublishJobErrorMessage, message}});
}

void VLPublishJob::dropWeblogConnection()
{
    if (!m_weblogConnection)
        return;
    // If something else still holds the connection, its late answers no longer reach the job.
    m_weblogConnection->setDelegate({});
    m_weblogConnection = nullptr;
}
