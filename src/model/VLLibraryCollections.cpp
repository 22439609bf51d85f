// The library's lists and what changing them does beyond the list (undo, notifications, saving, the feed
// records that used a removed record), the lookups, unique server names, the default template, and the
// switch that starts or stops scheduled publishing on this computer.

#include "VLLibrary.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFolder.h"
#include "model/VLLibraryDevice.h"
#include "model/VLLibraryManager.h"
#include "model/VLTemplate.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUndoManager.h"
#include "publishing/VLPingService.h"
#include "publishing/VLScheduledPublishJob.h"
#include "servers/VLFileServer.h"
#include "servers/VLMobileMeServer.h"
#include "servers/VLServer.h"
#include "weblogs/VLWeblog.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>

namespace {

// Edits and searches the library's lists of servers, weblogs, templates, ping services, scheduled
// jobs and devices. The add and remove methods find a position and pass it to the insertObject and
// removeObject methods, which change the list and do what follows from it. Server and weblog edits
// also register an inverse for undo. A removed server, weblog or ping service is taken out of the
// feeds that refer to it, which are found by walking the folder tree. Changing the device for
// scheduled feeds can arm or disarm the jobs here.
QString libraryCollectionsTr(const char *text)
{
    return QCoreApplication::translate("VLLibrary", text);
}

// Compares addresses, not contents, so an equal but separate record gives -1, the answer for a
// record that is not listed.
template <typename T> qsizetype indexOfObject(const QList<std::shared_ptr<T>> &list, const T *object)
{
    const auto it = std::find_if(list.cbegin(), list.cend(),
                                 [object](const auto &element) { return element.get() == object; });
    return it == list.cend() ? -1 : it - list.cbegin();
}

// Gives the first match in list order, or null. The predicate takes a reference, so the list must
// hold no null entries.
template <typename T, typename Predicate>
std::shared_ptr<T> firstMatch(const QList<std::shared_ptr<T>> &list, Predicate predicate)
{
    const auto it = std::find_if(list.cbegin(), list.cend(),
                                 [&predicate](const auto &element) { return predicate(*element); });
    return it == list.cend() ? nullptr : *it;
}

// If several records share the identifier, the one listed first is returned.
template <typename T>
std::shared_ptr<T> withLibraryObjectIdentifier(const QList<std::shared_ptr<T>> &list,
                                               const QString &identifier)
{
    return firstMatch(
        list, [&identifier](const T &record) { return record.libraryObjectIdentifier() == identifier; });
}

// Arming or disarming a job needs its feed's items, so every scheduled feed is loaded first, each once.
void loadScheduledFeeds(const QList<std::shared_ptr<VLScheduledPublishJob>> &jobs)
{
    // Kept by address. With jobs for feeds A, B and A again, loadData runs once for A and once for
    // B; a job without a feed is passed over.
    QSet<const VLFeed *> loaded;
    for (const auto &job : jobs) {
        const std::shared_ptr<VLFeed> &feed = job->feed();
        if (feed && !loaded.contains(feed.get())) {
            loaded.insert(feed.get());
            feed->loadData(nullptr);
        }
    }
}

} // namespace

// The action holds the library weakly, so a pending undo neither keeps a closed library alive nor
// acts on one that is gone. Without an undo manager the edit goes ahead and no inverse is kept.
void VLLibrary::registerUndo(std::function<void(VLLibrary &)> inverse)
{
    VLUndoManager *undoManager = VLLibraryManager::undoManager();
    if (!undoManager)
        return;
    undoManager->registerUndo([weakSelf = weak_from_this(), inverse = std::move(inverse)] {
        // The locked pointer keeps the library alive while the inverse runs.
        if (const auto self = weakSelf.lock())
            inverse(static_cast<VLLibrary &>(*self));
    });
}

// Servers

void VLLibrary::insertObjectInServersAtIndex(const std::shared_ptr<VLServer> &server, qsizetype index)
{
    // The inverses go by the record and clamp the index: a merge may have changed the list since, and
    // merges register nothing.
    registerUndo([server](VLLibrary &library) { library.removeServer(server); });
    // The index must lie between 0 and the size of the list; the size itself appends.
    m_servers.insert(index, server);
    dataDidChange();
    // Sent after the insertion, so observers find the new record at this index.
    recordListDidChange(RecordList::Servers, RecordListChange::Insertion, index);
}

void VLLibrary::removeObjectFromServersAtIndex(qsizetype index)
{
    // A copy of the pointer, not a reference into the list: the server is still needed for the
    // feeds after removeAt.
    const std::shared_ptr<VLServer> server = m_servers.at(index);
    // Say the server at index 4 is removed and a merge then leaves two servers: min(4, 2) puts it
    // back at the end, where 4 would be out of range.
    registerUndo([server, index](VLLibrary &library) {
        library.insertObjectInServersAtIndex(server, std::min(index, library.countOfServers()));
    });
    // Posted while the server is still listed and the feeds still refer to it, so a receiver can
    // find what depends on it.
    VLNotificationCenter::defaultCenter().postNotification(VLLibraryWillRemoveServerNotification,
                                                           server.get());
    m_servers.removeAt(index);
    clearRemovedServerFromFeeds(server.get());
    dataDidChange();
    recordListDidChange(RecordList::Servers, RecordListChange::Removal, index);
}

// One server can fill up to three roles of a feed. The roles are tested one by one, so a feed that
// keeps its images on another server loses only the links to this one. The feeds come as a
// separate list, which clearing the links does not disturb.
void VLLibrary::clearRemovedServerFromFeeds(const VLServer *server)
{
    for (const auto &feed : feedsUsingServer(server)) {
        VLFeedAttributes &attributes = *feed->feedAttributes();
        if (attributes.server().get() == server)
            attributes.setServer(nullptr);
        if (attributes.imagesServer().get() == server)
            attributes.setImagesServer(nullptr);
        if (attributes.enclosuresServer().get() == server)
            attributes.setEnclosuresServer(nullptr);
    }
}

// A server that is already listed is left alone, and no undo is registered for it.
void VLLibrary::addServer(const std::shared_ptr<VLServer> &server)
{
    if (indexOfObject(m_servers, server.get()) < 0)
        insertObjectInServersAtIndex(server, m_servers.size());
}

// A server no longer listed is ignored, which lets the undo of an insertion run even after a merge
// has taken the record away.
void VLLibrary::removeServer(const std::shared_ptr<VLServer> &server)
{
    const qsizetype index = indexOfObject(m_servers, server.get());
    if (index >= 0)
        removeObjectFromServersAtIndex(index);
}

// Weblogs

void VLLibrary::insertObjectInWeblogsAtIndex(const std::shared_ptr<VLWeblog> &weblog, qsizetype index)
{
    // The inverse calls a method that registers its own inverse in turn, so insertion and removal
    // can follow each other back and forth.
    registerUndo([weblog](VLLibrary &library) { library.removeWeblog(weblog); });
    m_weblogs.insert(index, weblog);
    dataDidChange();
    recordListDidChange(RecordList::Weblogs, RecordListChange::Insertion, index);
}

void VLLibrary::removeObjectFromWeblogsAtIndex(qsizetype index)
{
    // Held here so that the address used to search the feeds stays valid once the list has let go
    // of the weblog.
    const std::shared_ptr<VLWeblog> weblog = m_weblogs.at(index);
    VLNotificationCenter::defaultCenter().postNotification(VLLibraryWillRemoveWeblogNotification,
                                                           weblog.get());
    registerUndo([weblog, index](VLLibrary &library) {
        library.insertObjectInWeblogsAtIndex(weblog, std::min(index, library.countOfWeblogs()));
    });
    m_weblogs.removeAt(index);
    // The feeds lose the link before the list observers are called, so these find no feed still
    // pointing to the removed weblog.
    for (const auto &feed : feedsUsingWeblog(weblog.get()))
        feed->feedAttributes()->setWeblog(nullptr);
    dataDidChange();
    recordListDidChange(RecordList::Weblogs, RecordListChange::Removal, index);
}

void VLLibrary::addWeblog(const std::shared_ptr<VLWeblog> &weblog)
{
    // Listed twice, the weblog would be written twice and come back as two records.
    if (indexOfObject(m_weblogs, weblog.get()) < 0)
        insertObjectInWeblogsAtIndex(weblog, m_weblogs.size());
}

void VLLibrary::removeWeblog(const std::shared_ptr<VLWeblog> &weblog)
{
    const qsizetype index = indexOfObject(m_weblogs, weblog.get());
    if (index >= 0)
        removeObjectFromWeblogsAtIndex(index);
}

// Templates

void VLLibrary::insertObjectInTemplatesAtIndex(const std::shared_ptr<VLTemplate> &itemTemplate,
                                               qsizetype index)
{
    m_templates.insert(index, itemTemplate);
    dataDidChange();
    // Template insertions are announced through the notification center and not to the record list
    // observers.
    VLNotificationCenter::defaultCenter().postNotification(VLLibraryDidAddTemplateNotification, this);
}

void VLLibrary::removeObjectFromTemplatesAtIndex(qsizetype index)
{
    m_templates.removeAt(index);
    dataDidChange();
    VLNotificationCenter::defaultCenter().postNotification(VLLibraryDidAddTemplateNotification, this);
}

void VLLibrary::addTemplate(const std::shared_ptr<VLTemplate> &itemTemplate)
{
    insertObjectInTemplatesAtIndex(itemTemplate, m_templates.size());
}

// Goes by the object: a separate template with the same contents is not removed, and one that is
// not listed is ignored.
void VLLibrary::removeTemplate(const std::shared_ptr<VLTemplate> &itemTemplate)
{
    const qsizetype index = indexOfObject(m_templates, itemTemplate.get());
    if (index >= 0)
        removeObjectFromTemplatesAtIndex(index);
}

// Ping services

void VLLibrary::insertObjectInPingServicesAtIndex(const std::shared_ptr<VLPingService> &service,
                                                  qsizetype index)
{
    m_pingServices.insert(index, service);
    dataDidChange();
    recordListDidChange(RecordList::PingServices, RecordListChange::Insertion, index);
}

void VLLibrary::removeObjectFromPingServicesAtIndex(qsizetype index)
{
    // Kept so that the feeds can still be searched for the service after it has left the list.
    const std::shared_ptr<VLPingService> service = m_pingServices.at(index);
    m_pingServices.removeAt(index);
    // Feeds are matched by isEqual, so one that holds a separate but equal record is found too.
    for (const auto &feed : feedsUsingPingService(*service))
        feed->feedAttributes()->removePingService(*service);
    dataDidChange();
    recordListDidChange(RecordList::PingServices, RecordListChange::Removal, index);
}

void VLLibrary::addPingService(const std::shared_ptr<VLPingService> &service)
{
    insertObjectInPingServicesAtIndex(service, m_pingServices.size());
}

// Equality decides here, while the other remove methods compare addresses. The caller may pass a
// record that is not itself in the list; the first equal one goes.
void VLLibrary::removePingService(const std::shared_ptr<VLPingService> &service)
{
    const auto it = std::find_if(m_pingServices.cbegin(), m_pingServices.cend(),
                                 [&service](const auto &listed) { return listed->isEqual(*service); });
    if (it != m_pingServices.cend())
        removeObjectFromPingServicesAtIndex(it - m_pingServices.cbegin());
}

// Observers of the record lists

void VLLibrary::recordListDidChange(RecordList list, RecordListChange change, qsizetype index)
{
    m_recordListObservers.notify(list, change, index);
}

qint64 VLLibrary::addRecordListObserver(RecordList list, RecordListObserver observer)
{
    // One registry serves all lists, and this wrapper drops the changes of the others: an observer
    // of Servers hears nothing of Weblogs. The returned token is what removeRecordListObserver
    // takes.
    return m_recordListObservers.add(
        [list, observer = std::move(observer)](RecordList changed, RecordListChange change, qsizetype index) {
            if (changed == list)
                observer(change, index);
        });
}

void VLLibrary::removeRecordListObserver(qint64 token)
{
    m_recordListObservers.remove(token);
}

// Scheduled jobs

void VLLibrary::insertObjectInScheduledJobsAtIndex(const std::shared_ptr<VLScheduledPublishJob> &job,
                                                   qsizetype index)
{
    // The job is only listed here; arming is the work of schedulePublishJobs.
    m_scheduledJobs.insert(index, job);
    dataDidChange();
}

void VLLibrary::removeObjectFromScheduledJobsAtIndex(qsizetype index)
{
    m_scheduledJobs.removeAt(index);
    dataDidChange();
}

void VLLibrary::addScheduledJob(const std::shared_ptr<VLScheduledPublishJob> &job)
{
    insertObjectInScheduledJobsAtIndex(job, m_scheduledJobs.size());
}

void VLLibrary::removeScheduledJob(const std::shared_ptr<VLScheduledPublishJob> &job)
{
    const qsizetype index = indexOfObject(m_scheduledJobs, job.get());
    if (index >= 0)
        removeObjectFromScheduledJobsAtIndex(index);
}

// Devices

void VLLibrary::insertObjectInDevicesAtIndex(const std::shared_ptr<VLLibraryDevice> &device, qsizetype index)
{
    // Inserting first does not upset the test below, which searches for the record held so far and
    // not for the new one. A held record that is itself listed stays in use, even if the new one
    // has the same identifier.
    m_devices.insert(index, device);
    // The record of the computer that runs the scheduled jobs has arrived: it takes the place of the
    // stand-in that held only its identifier, so the computer shows under its name.
    if (m_deviceForScheduledFeeds && m_deviceForScheduledFeeds != device &&
        m_deviceForScheduledFeeds->deviceIdentifier() == device->deviceIdentifier() &&
        indexOfObject(m_devices, m_deviceForScheduledFeeds.get()) < 0)
        m_deviceForScheduledFeeds = device;
}

void VLLibrary::removeObjectFromDevicesAtIndex(qsizetype index)
{
    // Should this be the device that runs the scheduled jobs, m_deviceForScheduledFeeds still
    // holds it afterwards.
    m_devices.removeAt(index);
}

void VLLibrary::addDevice(const std::shared_ptr<VLLibraryDevice> &device)
{
    insertObjectInDevicesAtIndex(device, m_devices.size());
}

void VLLibrary::removeDevice(const std::shared_ptr<VLLibraryDevice> &device)
{
    const qsizetype index = indexOfObject(m_devices, device.get());
    if (index >= 0)
        removeObjectFromDevicesAtIndex(index);
}

// Lookups

std::shared_ptr<VLServer> VLLibrary::serverWithIdentifier(const QString &identifier) const
{
    return withLibraryObjectIdentifier(m_servers, identifier);
}

std::shared_ptr<VLWeblog> VLLibrary::weblogWithIdentifier(const QString &identifier) const
{
    return withLibraryObjectIdentifier(m_weblogs, identifier);
}

std::shared_ptr<VLPingService> VLLibrary::pingServiceWithIdentifier(const QString &identifier) const
{
    return withLibraryObjectIdentifier(m_pingServices, identifier);
}

// Templates have two identifiers. This lookup goes by the one they share with other library
// records, the next by the template's own.
std::shared_ptr<VLTemplate> VLLibrary::templateWithLibraryObjectIdentifier(const QString &identifier) const
{
    return withLibraryObjectIdentifier(m_templates, identifier);
}

std::shared_ptr<VLTemplate> VLLibrary::templateWithIdentifier(const QString &identifier) const
{
    return firstMatch(m_templates, [&identifier](const VLTemplate &itemTemplate) {
        return itemTemplate.identifier() == identifier;
    });
}

std::shared_ptr<VLLibraryDevice> VLLibrary::deviceWithIdentifier(const QString &identifier) const
{
    return firstMatch(m_devices, [&identifier](const VLLibraryDevice &device) {
        return device.deviceIdentifier() == identifier;
    });
}

// Can run from a const lookup because the index is only a cache of the tree. Its entries are weak,
// so it does not keep a removed feed alive.
void VLLibrary::rebuildFeedIndex() const
{
    m_feedIndex.clear();
    for (const auto &feed : m_rootFolder->allFeeds()) {
        // When two feeds carry the same identifier, the one allFeeds gives first is kept.
        if (!m_feedIndex.contains(feed->libraryObjectIdentifier()))
            m_feedIndex.insert(feed->libraryObjectIdentifier(), feed);
    }
    m_feedIndexIsCurrent = true;
}

std::shared_ptr<VLFeed> VLLibrary::feedWithIdentifier(const QString &identifier) const
{
    // Every change of the tree reaches dataDidChange, which retires the index; a read or a merge retires
    // it when it ends. An entry that no longer fits (its feed gone or given another identifier) makes
    // the index again once.
    if (!m_feedIndexIsCurrent)
        rebuildFeedIndex();
    // An identifier missing from a current index is answered with null at once, without another
    // walk through the tree.
    const auto it = m_feedIndex.constFind(identifier);
    if (it == m_feedIndex.cend())
        return nullptr;
    if (auto feed = it->lock(); feed && feed->libraryObjectIdentifier() == identifier)
        return feed;
    rebuildFeedIndex();
    // An unknown identifier gives an empty weak pointer, and locking that gives null. There is no
    // further retry, so a lookup rebuilds at most twice.
    return m_feedIndex.value(identifier).lock();
}

std::shared_ptr<VLFeed> VLLibrary::feedWithFilename(const QString &filename) const
{
    // Filenames have no index: this walks the feeds on each call and stops at the first match.
    for (const auto &feed : m_rootFolder->allFeeds()) {
        if (feed->absoluteFilename() == filename)
            return feed;
    }
    return nullptr;
}

// Feeds that use a record

QList<std::shared_ptr<VLFeed>> VLLibrary::feedsUsingServer(const VLServer *server) const
{
    // A feed is listed once even if it uses the server in several roles. Null would match feeds
    // that have any of the three roles unset, so callers looking for a real server must pass one.
    QList<std::shared_ptr<VLFeed>> feeds;
    for (const auto &feed : m_rootFolder->allFeeds()) {
        const VLFeedAttributes &attributes = *feed->feedAttributes();
        if (attributes.server().get() == server || attributes.imagesServer().get() == server ||
            attributes.enclosuresServer().get() == server)
            feeds.append(feed);
    }
    return feeds;
}

QList<std::shared_ptr<VLFeed>> VLLibrary::feedsUsingWeblog(const VLWeblog *weblog) const
{
    QList<std::shared_ptr<VLFeed>> feeds;
    for (const auto &feed : m_rootFolder->allFeeds()) {
        // Compared by address; passing null finds the feeds without a weblog.
        if (feed->feedAttributes()->weblog().get() == weblog)
            feeds.append(feed);
    }
    return feeds;
}

QList<std::shared_ptr<VLFeed>> VLLibrary::feedsUsingPingService(const VLPingService &service) const
{
    QList<std::shared_ptr<VLFeed>> feeds;
    for (const auto &feed : m_rootFolder->allFeeds()) {
        const auto &services = feed->feedAttributes()->pingServices();
        // Equality is used here because a feed may hold its own record of a service, distinct from
        // the one in the library's list.
        if (std::any_of(services.cbegin(), services.cend(),
                        [&service](const auto &listed) { return listed->isEqual(service); }))
            feeds.append(feed);
    }
    return feeds;
}

QList<std::shared_ptr<VLFeed>> VLLibrary::feedsUsingTemplate(const VLTemplate *itemTemplate) const
{
    QList<std::shared_ptr<VLFeed>> feeds;
    for (const auto &feed : m_rootFolder->allFeeds()) {
        // A feed counts only if it refers to this very object; an equal template elsewhere does
        // not match.
        if (feed->feedAttributes()->itemTemplate().get() == itemTemplate)
            feeds.append(feed);
    }
    return feeds;
}

// Other operations

QString VLLibrary::uniqueNameForServer(const VLServer &server) const
{
    QString baseName = server.name();
    // A record still carrying the name every new record starts with counts as unnamed.
    if (baseName.isEmpty() || baseName == VLServer::defaultServerName()) {
        // Only these two kinds get a substitute, such as "MobileMe (user)" or the host of the web
        // address; other kinds go on with the empty or default name. Passing both values to one
        // arg call fills the places in a single pass, so a percent sequence in the user name is
        // not taken for a place.
        if (dynamic_cast<const VLMobileMeServer *>(&server))
            baseName = server.userName().isEmpty() ? libraryCollectionsTr("MobileMe")
                                                   : libraryCollectionsTr("%1 (%2)").arg(
                                                         libraryCollectionsTr("MobileMe"), server.userName());
        else if (dynamic_cast<const VLFileServer *>(&server))
            baseName = server.webAddress().host();
    }

    // Names are counted over the whole list, so a server that is already listed counts its own
    // name as taken.
    QHash<QString, qsizetype> namesInUse;
    for (const auto &listed : m_servers)
        ++namesInUse[listed->name()];

    // The number grows by the count of matches of each try, not by one: with "Files" and "Files 1"
    // listed, "Files" is followed by "Files 1" and then "Files 2".
    QString candidate = baseName;
    // With two servers both named "Files", the first try finds 2 matches and the next is "Files
    // 2"; "Files 1" is not tried. The counter grows by at least one each round, so the tries run
    // past the names of a finite list and the loop ends. An empty base that no server uses is
    // returned as it is.
    qsizetype counter = 0;
    for (qsizetype matches = namesInUse.value(candidate); matches > 0;
         matches = namesInUse.value(candidate)) {
        counter += matches;
        candidate = QStringLiteral("%1 %2").arg(baseName).arg(counter);
    }
    return candidate;
}

std::shared_ptr<VLTemplate> VLLibrary::defaultTemplate()
{
    if (!m_defaultTemplate) {
        // Stored before the insertion because that posts a notification: a receiver that asks for
        // the default template then gets this one instead of starting a second.
        m_defaultTemplate = VLTemplate::defaultTemplate();
        insertObjectInTemplatesAtIndex(m_defaultTemplate, 0);
    }
    return m_defaultTemplate;
}

void VLLibrary::setDeviceForScheduledFeeds(const std::shared_ptr<VLLibraryDevice> &device)
{
    // The same identifier means the same computer, so nothing is rearmed or marked as changed. The
    // record already held stays, even if the one passed is another object.
    if (m_deviceForScheduledFeeds && device &&
        m_deviceForScheduledFeeds->deviceIdentifier() == device->deviceIdentifier())
        return;
    // Has to be noted before the assignment. Jobs are touched only when a device was set before;
    // the first choice of a device is just recorded.
    const bool hadDevice = m_deviceForScheduledFeeds != nullptr;
    m_deviceForScheduledFeeds = device;
    if (hadDevice) {
        // When this computer takes over, its jobs are armed; when another takes over or none is
        // left, they are disarmed here.
        if (device && device->isCurrentDevice())
            schedulePublishJobs();
        else
            unschedulePublishJobs();
    }
    dataDidChange();
}

void VLLibrary::schedulePublishJobs()
{
    // Works on a copy, so a change to the list while a job is being scheduled does not upset the
    // loop. Feeds are loaded in a pass of their own, before the first job is armed.
    const auto jobs = m_scheduledJobs;
    loadScheduledFeeds(jobs);
    for (const auto &job : jobs)
        job->schedule();
}

void VLLibrary::unschedulePublishJobs()
{
    // The copy also keeps the jobs alive through both passes, even if one leaves the library
    // meanwhile.
    const auto jobs = m_scheduledJobs;
    loadScheduledFeeds(jobs);
    for (const auto &job : jobs)
        job->unschedule();
}

void VLLibrary::resetDevices()
{
    const QString currentIdentifier = VLLibraryDevice::currentDeviceIdentifier();
    // Found and held before the list is cleared, so the record this computer already has is
    // carried over. A fresh one is made only if there is none.
    std::shared_ptr<VLLibraryDevice> current = deviceWithIdentifier(currentIdentifier);
    for (const auto &device : std::as_const(m_devices)) {
        // A repeat of this computer's record shares its file: only the other computers' files go.
        if (device->deviceIdentifier() != currentIdentifier)
            device->removeFromLibrary(nullptr);
    }
    m_devices.clear();
    if (!current)
        current = VLLibraryDevice::currentDevice();
    m_devices.append(current);
    // If another computer ran the jobs, this arms them here. If this computer already ran them,
    // the call returns early, and if no device was set, it is only recorded.
    setDeviceForScheduledFeeds(current);
}
