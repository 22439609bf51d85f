/*
 * Checks a feed's life around its XML file: loading it, saving it alone or with its item records,
 * reloading it from fresh data, and rolling back when that reload fails. The fixture installs a
 * library with one folder, places feeds there, and records the alerts and feed notifications they
 * cause in two lists, which the tests compare in order and clear between steps. Many tests delete
 * a file before calling a save, so that its reappearance proves the write. Two further tests set
 * values by element name and mark or remove pending file uploads.
 */
#include "VLLibraryTestFixture.h"

#include "feedxml/VLFeedXMLFileManager.h"
#include "feedxml/VLFeedXMLReader.h"
#include "feedxml/VLMediaItemAttributes.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLFeedImage.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLFeedLanguage.h"
#include "model/VLStringText.h"
#include "platform/VLAlert.h"
#include "platform/VLFileCoordinator.h"
#include "platform/VLLog.h"
#include "platform/VLXML.h"
#include "publishing/VLEnclosureUpload.h"
#include "publishing/VLFeedImageUpload.h"
#include "publishing/VLMediaThumbnailImageUpload.h"
#include "publishing/VLiTunesImageUpload.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray TwoItems = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0"><channel><title>Show</title><link>https://example.com/</link>
<description>Episodes</description><copyright>(c) Show</copyright>
<item><title>A</title><guid>a</guid></item>
<item><title>B</title><guid>b</guid></item>
</channel></rss>
)";

const QByteArray ReloadedItems = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0"><channel><title>Show, reloaded</title><link>https://example.com/</link>
<description>Episodes</description>
<item><title>A again</title><guid>a</guid></item>
<item><title>C</title><guid>c</guid></item>
</channel></rss>
)";

// Keeps the feed's own item order, so comparing the result checks order as well as membership.
QStringList loadedGuidsOf(const VLFeed &feed)
{
    QStringList guids;
    for (const auto &item : feed.items())
        guids.append(item->guid());
    return guids;
}

// Makes a folder unwritable for the duration, even for root: without write permission and, where the file
// system allows it, immutable. Tells whether it succeeded.
class ReadOnlyFolder
{
public:
    // Removing the write bits stops an ordinary user, but root gets past them. The immutable flag
    // is therefore tried only if a probe file can still be created. Neither step reports failure,
    // so callers must ask isReadOnly() before relying on the folder.
    explicit ReadOnlyFolder(const QString &path) : m_path(QFile::encodeName(path))
    {
        ::chmod(m_path.constData(), 0555);
        if (isWritable())
            setImmutable(true);
    }
    ~ReadOnlyFolder()
    {
        // The flag has to go before the chmod, because an immutable folder refuses a change of
        // mode. If it was never set here, it is left alone.
        if (m_immutable)
            setImmutable(false);
        ::chmod(m_path.constData(), 0755);
    }
    // A copy would give the folder its write permission back when destroyed, while the other
    // object still counted on it being locked.
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    bool isReadOnly() const { return !isWritable(); }

private:
    // Tries to create a file instead of reading the mode bits, since the bits say nothing about
    // what root may do. A probe that succeeds is deleted again, leaving no entry behind.
    bool isWritable() const
    {
        const QByteArray probe = m_path + "/.probe";
        const int fd = ::open(probe.constData(), O_CREAT | O_WRONLY, 0644);
        if (fd < 0)
            return false;
        ::close(fd);
        ::unlink(probe.constData());
        return true;
    }
    void setImmutable(bool immutable)
    {
        const int fd = ::open(m_path.constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return;
        // The current flags are read first and only the immutable bit is changed, so other
        // attributes of the folder survive.
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            // Remembered only after the kernel accepts the change. On a file system without these
            // flags, or without the needed privilege, m_immutable stays false and the destructor
            // has nothing to undo.
            if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0)
                m_immutable = immutable;
        }
        ::close(fd);
    }

    // Kept in the file system's own encoding, ready for the system calls.
    QByteArray m_path;
    bool m_immutable = false;
};

// Gives each test a library with a Shows folder and turns alerts and notifications into string
// lists. Both callbacks capture this, so they may only run while the fixture is alive.
class VLFeedLoadingTest : public VLLibraryTestFixture
{
protected:
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        VLFeedItem::registerArchivedClasses();
        m_library = installNewLibrary(true);
        m_shows = makeFolder(*m_library, QStringLiteral("Shows"));
        // Replaces the alert presenter so that alerts end up in m_alerts as "message|informative
        // text", each answered with 0. The former presenter is kept for TearDown().
        m_previousPresenter = VLAlert::setPresenter([this](const VLAlert &alert) {
            m_alerts.append(alert.messageText + u'|' + alert.informativeText);
            return 0;
        });
        // The four names share one list, so a test can check the order between different
        // notifications and not just that each was posted.
        for (const QString &name : {VLFeedDidLoadNotification, VLFeedWillReloadNotification,
                                    VLFeedDidReloadNotification, VLFeedDidCheckValidationNotification})
            observe(name, [this](const VLNotification &notification) { m_posted.append(notification.name); });
    }

    void TearDown() override
    {
        // Put back first, because the installed presenter refers to this fixture and must not
        // outlive it.
        VLAlert::setPresenter(m_previousPresenter);
        VLLibraryTestFixture::TearDown();
    }

    // Blocks until the manager's queued operations are done. Call it before checking whether a
    // record's file exists or has gone.
    static void waitForSaves() { manager().operationQueue().waitUntilAllOperationsAreFinished(); }

    // Places TwoItems as show.xml in the Shows folder. Pass false to get a feed whose file exists
    // but has not been read yet.
    std::shared_ptr<VLFeed> showFeed(bool loaded = true)
    {
        return placedFeed(*m_shows, QStringLiteral("show.xml"), TwoItems, loaded);
    }

    static QString recordPath(const VLLibraryObject &record) { return record.libraryFileURL().toLocalFile(); }

    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLFolder> m_shows;
    QStringList m_alerts;
    // Names in the order they were posted. Tests clear the list after their setup, so that it
    // holds only what the step under test caused.
    QStringList m_posted;
    VLAlert::Presenter m_previousPresenter;
};

TEST_F(VLFeedLoadingTest, LoadingReadsTheFileOnceValidatesAndPostsOrNamesTheMissingFile)
{
    const auto feed = showFeed(false);
    VLError error;
    ASSERT_TRUE(feed->loadData(&error)) << error.toString().toStdString();
    EXPECT_EQ(loadedGuidsOf(*feed), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    // Validation is reported before the load itself, so an observer of the load notification finds
    // the check already done.
    EXPECT_EQ(m_posted, QStringList({VLFeedDidCheckValidationNotification, VLFeedDidLoadNotification}));

    // Loaded once: the file is not needed again.
    ASSERT_TRUE(QFile::remove(feed->absoluteFilename()));
    EXPECT_TRUE(feed->loadData(nullptr));
    // Still the two from the first load: a repeated load succeeds without validating or posting
    // again.
    EXPECT_EQ(m_posted.size(), 2);

    const auto gone = placedFeed(*m_shows, QStringLiteral("gone.xml"), TwoItems, false);
    // The title is set on the unloaded feed because the log message below must name the feed
    // although its file cannot be read.
    gone->setTitle(QStringLiteral("Gone Show"));
    const QString path = gone->absoluteFilename();
    ASSERT_TRUE(QFile::remove(path));
    VLLogCapture log;
    EXPECT_FALSE(gone->loadData(&error));
    EXPECT_EQ(error.domain(), QStringLiteral("Feed"));
    EXPECT_EQ(error.code(), 20008);
    // Compares the whole map, so the description with the full path must be the only entry.
    EXPECT_EQ(error.userInfo(), QVariantMap({{VLError::LocalizedDescriptionKey,
                                              QStringLiteral("The original file is missing: ") + path}}));
    EXPECT_TRUE(
        log.contains(QStringLiteral("Couldn't load the feed \"Gone Show\" because the original file is "
                                    "missing: ") +
                     path));
    EXPECT_FALSE(gone->isLoaded());
}

TEST_F(VLFeedLoadingTest, SavingWritesAndValidatesOnlyALoadedFeed)
{
    const auto unloaded = showFeed(false);
    const QByteArray before = fileBytes(unloaded->absoluteFilename());
    // Saving an unloaded feed counts as success but does nothing: the file keeps its bytes and no
    // notification is posted. Without this rule, a feed that was never read could overwrite its
    // file with empty content.
    EXPECT_TRUE(unloaded->saveData(nullptr));
    EXPECT_EQ(fileBytes(unloaded->absoluteFilename()), before);
    EXPECT_TRUE(m_posted.isEmpty());

    ASSERT_TRUE(unloaded->loadData(nullptr));
    m_posted.clear();
    // With the file gone, its existence after saveData() can only come from a real write.
    ASSERT_TRUE(QFile::remove(unloaded->absoluteFilename()));
    EXPECT_TRUE(unloaded->saveData(nullptr));
    EXPECT_TRUE(QFileInfo::exists(unloaded->absoluteFilename()));
    EXPECT_EQ(m_posted, QStringList{VLFeedDidCheckValidationNotification});
}

TEST_F(VLFeedLoadingTest, AReloadKeepsRecordsByGUIDAndDropsTheVanishedOnesFiles)
{
    const auto feed = showFeed();
    // Puts the item records on disk first, so that the later absence of b's file shows a deletion
    // and not a file that was never written.
    ASSERT_TRUE(feed->saveEntireFeed());
    const auto recordA = feed->itemWithGUID(QStringLiteral("a"))->itemAttributes();
    const auto recordB = feed->itemWithGUID(QStringLiteral("b"))->itemAttributes();
    const QDateTime edited(QDate(2024, 3, 1), QTime(9, 30), Qt::UTC);
    // A distinctive date that the XML does not contain. Finding it after the reload shows that the
    // record was kept and not rebuilt from the data.
    recordA->setLastEdited(edited);
    const auto draft = VLFeedItem::initWithFeed(feed);
    // The draft shares its guid with the item about to vanish. It must survive all the same,
    // because drafts are not matched against the reloaded items.
    draft->setGuid(QStringLiteral("b"));
    feed->addDraft(draft);
    waitForSaves();
    ASSERT_TRUE(QFileInfo::exists(recordPath(*recordB)));
    const QByteArray fileBefore = fileBytes(feed->absoluteFilename());
    m_posted.clear();
    // Makes sure there is something to undo, otherwise the check after the reload would pass
    // without proving anything.
    ASSERT_TRUE(undoManager().canUndo());

    VLError error;
    ASSERT_TRUE(feed->reloadFromData(ReloadedItems, QStringLiteral("text/xml"), &error))
        << error.toString().toStdString();
    waitForSaves();

    EXPECT_EQ(loadedGuidsOf(*feed), QStringList({QStringLiteral("a"), QStringLiteral("c")}));
    // Compares pointers, so the item must hold the very same record object and not an equal copy.
    EXPECT_EQ(feed->itemWithGUID(QStringLiteral("a"))->itemAttributes(), recordA);
    EXPECT_EQ(recordA->lastEdited(), edited);
    // The new item c must not inherit the record freed by b.
    EXPECT_NE(feed->itemWithGUID(QStringLiteral("c"))->itemAttributes(), recordB);
    EXPECT_TRUE(QFileInfo::exists(recordPath(*recordA)));
    // The path is put together from the feed's folder and the identifier, so the check does not
    // depend on what a record dropped from the feed answers for its own location.
    EXPECT_FALSE(QFileInfo::exists(feed->libraryFileURL().toLocalFile() +
                                   QStringLiteral("/Item Attributes/") + recordB->libraryObjectIdentifier() +
                                   QStringLiteral(".vlitem")));
    // New values replace the old; cleared ones the data lacks stay cleared.
    EXPECT_EQ(feed->title(), QStringLiteral("Show, reloaded"));
    EXPECT_TRUE(feed->copyright().isEmpty());
    EXPECT_EQ(feed->drafts(), QList<std::shared_ptr<VLFeedItem>>({draft}));
    EXPECT_FALSE(undoManager().canUndo());
    EXPECT_FALSE(feed->isBeingUpdated());
    // Saving is suspended at most during the reload. If it stayed suspended, later edits would not
    // reach the disk.
    EXPECT_FALSE(feed->feedXMLFileManager()->suspendSaveOperations());
    EXPECT_EQ(m_posted, QStringList({VLFeedWillReloadNotification, VLFeedDidCheckValidationNotification,
                                     VLFeedDidReloadNotification}));
    // The reload itself writes no feed file; its caller saves.
    EXPECT_EQ(fileBytes(feed->absoluteFilename()), fileBefore);

    // An unloaded feed's records wait in its list, read from its library folder, and are kept alike.
    const auto unloaded = placedFeed(*m_shows, QStringLiteral("unloaded.xml"), TwoItems, false);
    // Stands in for a record read from disk, with only its guid set. The reload has to match it to
    // item a by that guid, though the feed has no loaded items to match against.
    const auto waiting = VLLibraryObject::create<VLFeedItemAttributes>();
    waiting->setItemGUID(QStringLiteral("a"));
    unloaded->feedAttributes()->setItemAttributes({waiting});
    ASSERT_TRUE(unloaded->reloadFromData(ReloadedItems, QStringLiteral("application/rss+xml"), nullptr));
    EXPECT_EQ(unloaded->itemWithGUID(QStringLiteral("a"))->itemAttributes(), waiting);
}

TEST_F(VLFeedLoadingTest, AFailedReloadRestoresTheFeedFromItsFile)
{
    const QByteArray rdf =
        R"(<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><channel/></rdf:RDF>)";
    // Each case fails for a different reason: a type that is not accepted even though the data is
    // a good feed, data that is not XML, and well-formed XML whose root does not fit the declared
    // type.
    const struct
    {
        const char *type;
        QByteArray data;
        QString domain;
        // A negative code means that only the domain is compared, and a null description is
        // skipped likewise.
        qint64 code;
        const char *description;
    } cases[] = {
        {"application/json", ReloadedItems, QStringLiteral("Feed"), 20006,
         "Unable to determine feed format."},
        // Not even the repairing parse finds an element in it.
        {"application/rss+xml", "just words", VLXMLDocument::ErrorDomain, -1, nullptr},
        {"application/atom+xml", rdf, VLFeedXMLReader::ErrorDomain, VLFeedXMLReader::FeedTagNotFound,
         "Unable to find the \"feed\" tag."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        // The part after the slash names the file, for example "rss+xml.xml", so each case gets a
        // feed of its own in the same folder.
        const auto feed = placedFeed(
            *m_shows, QString::fromLatin1(c.type).split(u'/').last() + QStringLiteral(".xml"), TwoItems);
        const auto recordA = feed->itemWithGUID(QStringLiteral("a"))->itemAttributes();
        const auto draft = VLFeedItem::initWithFeed(feed);
        feed->addDraft(draft);
        ASSERT_TRUE(undoManager().canUndo());
        const QByteArray fileBefore = fileBytes(feed->absoluteFilename());
        // Drops the notifications from loading and adding the draft, so the checks at the end see
        // only those of the failed reload.
        m_posted.clear();

        VLLogCapture log;
        VLError error;
        EXPECT_FALSE(feed->reloadFromData(c.data, QLatin1String(c.type), &error));
        EXPECT_EQ(error.domain(), c.domain);
        if (c.code >= 0) {
            EXPECT_EQ(error.code(), c.code);
        }
        if (c.description) {
            EXPECT_EQ(error.localizedDescription(), QLatin1String(c.description));
        }
        EXPECT_TRUE(log.contains(QStringLiteral("Unable to reload data: ") + error.toString()));

        EXPECT_TRUE(feed->isLoaded());
        EXPECT_EQ(feed->title(), QStringLiteral("Show"));
        EXPECT_EQ(feed->copyright(), QStringLiteral("(c) Show"));
        // Asserted and not just expected, because the next check dereferences the item with guid
        // a.
        ASSERT_EQ(loadedGuidsOf(*feed), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
        EXPECT_EQ(feed->itemWithGUID(QStringLiteral("a"))->itemAttributes(), recordA);
        EXPECT_EQ(feed->drafts(), QList<std::shared_ptr<VLFeedItem>>({draft}));
        // A failed reload clears the undo history too, even though the feed ends up with its
        // former content.
        EXPECT_FALSE(undoManager().canUndo());
        EXPECT_FALSE(feed->isBeingUpdated());
        EXPECT_FALSE(feed->feedXMLFileManager()->suspendSaveOperations());
        EXPECT_EQ(fileBytes(feed->absoluteFilename()), fileBefore);
        // Observers are told that a reload begins but never that it finished, so they cannot count
        // on the second notification following the first.
        EXPECT_TRUE(m_posted.contains(VLFeedWillReloadNotification));
        EXPECT_FALSE(m_posted.contains(VLFeedDidReloadNotification));
    }
}

TEST_F(VLFeedLoadingTest, SavingTheEntireFeedWritesEveryRecordOrAlertsAndAnswersNo)
{
    const auto feed = showFeed();
    const auto record = feed->feedAttributes();
    // The record has not changed since it was written, so its file returns only if saving the
    // entire feed writes records regardless of edits.
    ASSERT_TRUE(QFile::remove(recordPath(*record)));
    EXPECT_TRUE(feed->saveEntireFeed());
    EXPECT_TRUE(QFileInfo::exists(recordPath(*record)));
    for (const auto &item : feed->items())
        EXPECT_TRUE(QFileInfo::exists(recordPath(*item->itemAttributes())));
    EXPECT_TRUE(m_alerts.isEmpty());
    // Everything up to and including the separator. The informative text follows it, so an alert
    // longer than this string carries a reason.
    const QString alertMessage = QStringLiteral("Couldn't save the entire feed \"Show\"|");

    // The library is locked for reading by this very thread: the write cannot be coordinated.
    VLFileCoordinator().coordinateReadingItemAtURL(QUrl::fromLocalFile(packagePath()), nullptr,
                                                   [&](const QUrl &, VLError *) {
                                                       // Runs inside the read access, while the lock is
                                                       // held. Outside this block the same call would
                                                       // succeed, as it did above.
                                                       EXPECT_FALSE(feed->saveEntireFeed());
                                                       return true;
                                                   });
    ASSERT_EQ(m_alerts.size(), 1);
    EXPECT_TRUE(m_alerts.constFirst().startsWith(alertMessage)) << m_alerts.constFirst().toStdString();
    EXPECT_GT(m_alerts.constFirst().size(), alertMessage.size());

    // A record that cannot be written.
    m_alerts.clear();
    const QString records = feed->libraryFileURL().toLocalFile() + QStringLiteral("/Item Attributes");
    // A read-only folder stops new entries, but existing files in it could still be overwritten.
    // Emptying it first forces each record to be created anew, which must fail.
    for (const QString &name : QDir(records).entryList(QDir::Files))
        ASSERT_TRUE(QFile::remove(records + u'/' + name));
    {
        // The inner block limits the lock to the one save. The folder is writable again before the
        // checks below and before the fixture cleans up.
        const ReadOnlyFolder readOnly(records);
        // Skipping returns from the test, and the destructor still restores the folder on the way
        // out.
        if (!readOnly.isReadOnly())
            GTEST_SKIP() << "No folder can be made read-only here.";
        EXPECT_FALSE(feed->saveEntireFeed());
    }
    // Both records would fail, yet the one expected alert names the first item's record: a single
    // failure is reported, in item order.
    const QString first = feed->items().constFirst()->itemAttributes()->libraryObjectIdentifier();
    EXPECT_EQ(m_alerts, QStringList{alertMessage + QStringLiteral("The file “") + first +
                                    QStringLiteral(".vlitem” couldn't be saved.")});
    EXPECT_TRUE(QDir(records).isEmpty());
}

TEST_F(VLFeedLoadingTest, AFailedSaveAlertsWithTheFeedsTitleAndTheErrorsDescription)
{
    const auto feed = showFeed();
    // The feed file's folder is gone, so its file cannot be written.
    ASSERT_TRUE(QDir(m_shows->absoluteFilename()).removeRecursively());
    VLError error;
    // Hands the error to the caller and shows no alert. Only the two calls after it do, so three
    // failures lead to two alerts, each with the same description as this error.
    EXPECT_FALSE(feed->saveData(&error));
    EXPECT_FALSE(feed->save());
    EXPECT_FALSE(feed->saveEntireFeed());
    EXPECT_EQ(m_alerts,
              QStringList({QStringLiteral("Couldn't save the feed \"Show\"|") + error.localizedDescription(),
                           QStringLiteral("Couldn't save the entire feed \"Show\"|") +
                               error.localizedDescription()}));
    EXPECT_FALSE(error.localizedDescription().isEmpty());
}

TEST_F(VLFeedLoadingTest, ElementNamesWithoutAPropertyFillOnlyWhatIsEmpty)
{
    const QDateTime isoDate(QDate(2024, 5, 17), QTime(10, 0), Qt::UTC);
    const QDateTime setDate(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    // Each row sets one key on a fresh feed and reads one field back. Plain "description" replaces
    // what is there, while the dc: keys give way to an existing value. The dc:subject row names a
    // key with no field to fill, so the title must stay "Show".
    const struct
    {
        const char *key;
        QVariant value;
        // Applies to the five fields set in the loop below. The description is not among them: it
        // already holds "Episodes" from TwoItems, which the first row expects to be replaced.
        bool prefilled;
        // Wraps the field in a QVariant so that text, date and language share one comparison. A
        // missing language reads as an empty string and not as a crash.
        std::function<QVariant(const VLFeed &)> field;
        QVariant expected;
    } cases[] = {
        {"description", QStringLiteral("New"), true,
         [](const VLFeed &f) { return QVariant(f.descriptionText()); }, QStringLiteral("New")},
        {"dc:publisher", QStringLiteral("Pub"), false,
         [](const VLFeed &f) { return QVariant(f.managingEditor()); }, QStringLiteral("Pub")},
        {"dc:publisher", QStringLiteral("Pub"), true,
         [](const VLFeed &f) { return QVariant(f.managingEditor()); }, QStringLiteral("before")},
        {"dc:creator", QStringLiteral("Cre"), false, [](const VLFeed &f) { return QVariant(f.webMaster()); },
         QStringLiteral("Cre")},
        {"dc:creator", QStringLiteral("Cre"), true, [](const VLFeed &f) { return QVariant(f.webMaster()); },
         QStringLiteral("before")},
        {"dc:rights", QStringLiteral("Rig"), false, [](const VLFeed &f) { return QVariant(f.copyright()); },
         QStringLiteral("Rig")},
        {"dc:rights", QStringLiteral("Rig"), true, [](const VLFeed &f) { return QVariant(f.copyright()); },
         QStringLiteral("before")},
        {"dc:date", QStringLiteral("2024-05-17T10:00:00Z"), false,
         [](const VLFeed &f) { return QVariant(f.pubDate()); }, isoDate},
        {"dc:date", QStringLiteral("2024-05-17T10:00:00Z"), true,
         [](const VLFeed &f) { return QVariant(f.pubDate()); }, setDate},
        {"dc:language", QStringLiteral("de"), false,
         [](const VLFeed &f) { return QVariant(f.language() ? f.language()->code() : QString()); },
         QStringLiteral("de")},
        {"dc:language", QStringLiteral("de"), true,
         [](const VLFeed &f) { return QVariant(f.language() ? f.language()->code() : QString()); },
         QStringLiteral("fr")},
        {"dc:subject", QStringLiteral("x"), false, [](const VLFeed &f) { return QVariant(f.title()); },
         QStringLiteral("Show")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.prefilled ? " over a value" : ""));
        // A new feed for each row keeps a value set by one row from counting as already present in
        // the next.
        const auto feed = VLFeed::initWithData(TwoItems, nullptr);
        ASSERT_TRUE(feed);
        feed->setLanguage(c.prefilled ? VLFeedLanguage::languageWithCode(QStringLiteral("fr")) : nullptr);
        feed->setManagingEditor(c.prefilled ? QStringLiteral("before") : QString());
        feed->setWebMaster(c.prefilled ? QStringLiteral("before") : QString());
        feed->setCopyright(c.prefilled ? QStringLiteral("before") : QString());
        feed->setPubDate(c.prefilled ? setDate : QDateTime());
        feed->setValueForUndefinedKey(QLatin1String(c.key), c.value);
        EXPECT_EQ(c.field(*feed), c.expected);
    }
}

TEST_F(VLFeedLoadingTest, UploadsAreMarkedWhenTheirFilesExistAndAllCanBeRemoved)
{
    const auto feed = showFeed();
    feed->setUseiTunesExtension(true);
    feed->setUseMediaExtension(true);
    const QString existing = m_folder + QStringLiteral("/episode.mp3");
    writeFile(existing, "audio");
    const QString missing = m_folder + QStringLiteral("/missing.mp3");
    const auto itemA = feed->itemWithGUID(QStringLiteral("a"));
    const auto itemB = feed->itemWithGUID(QStringLiteral("b"));
    // The feed image and item a's enclosure point to a file that exists, item b's thumbnail to one
    // that does not. The two items therefore react differently when missing files are ignored.
    const auto image = VLFileUpload::uploadWithPath<VLFeedImageUpload>(existing);
    feed->image()->setImageUpload(image);
    const auto enclosureA = VLFileUpload::uploadWithPath<VLEnclosureUpload>(existing);
    itemA->itemAttributes()->setEnclosureUpload(enclosureA);
    const auto thumbnailB = VLFileUpload::uploadWithPath<VLMediaThumbnailImageUpload>(missing);
    itemB->itemAttributes()->setMediaThumbnailUpload(thumbnailB);
    // The casts give the three upload types the common base that the list needs. Starting from
    // false makes any later true the work of the reset.
    for (VLFileUpload *upload :
         {static_cast<VLFileUpload *>(image.get()), static_cast<VLFileUpload *>(enclosureA.get()),
          static_cast<VLFileUpload *>(thumbnailB.get())})
        upload->setUploadNextTime(false);
    // A date well in the past, so any touch of a record shows as a later one.
    const QDateTime earlier(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    for (const auto &item : feed->items())
        item->itemAttributes()->setLastEdited(earlier);
    m_posted.clear();

    // With true, an upload whose file is missing is passed over. Item b's record then has no
    // change and must keep its date, while item a's moves forward.
    feed->resetFileUploadsIgnoringMissingFiles(true);
    EXPECT_TRUE(image->uploadNextTime());
    EXPECT_TRUE(enclosureA->uploadNextTime());
    EXPECT_FALSE(thumbnailB->uploadNextTime());
    EXPECT_GT(itemA->itemAttributes()->lastEdited(), earlier);
    EXPECT_EQ(itemB->itemAttributes()->lastEdited(), earlier);
    // The feed is validated once for the whole pass, not once per marked upload.
    EXPECT_EQ(m_posted, QStringList{VLFeedDidCheckValidationNotification});

    // With false, the file's existence no longer matters: the missing thumbnail is marked too, and
    // item b now counts as edited.
    feed->resetFileUploadsIgnoringMissingFiles(false);
    EXPECT_TRUE(thumbnailB->uploadNextTime());
    EXPECT_GT(itemB->itemAttributes()->lastEdited(), earlier);

    // Removing them all rewrites the feed, with or without any left.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Deleted in both rounds, so the second one proves that the feed is written even when
        // there is no upload left to remove.
        ASSERT_TRUE(QFile::remove(feed->absoluteFilename()));
        feed->removeAllFileUploads();
        EXPECT_TRUE(QFileInfo::exists(feed->absoluteFilename()));
        EXPECT_FALSE(feed->image()->imageUpload());
        // No iTunes upload was set in this test. The check makes sure that removal also copes with
        // empty slots, here and for the items below.
        EXPECT_FALSE(feed->iTunesAttributes()->imageUpload());
        for (const auto &item : feed->items()) {
            EXPECT_FALSE(item->itemAttributes()->enclosureUpload());
            EXPECT_FALSE(item->itemAttributes()->mediaThumbnailUpload());
            EXPECT_FALSE(item->iTunesAttributes()->imageUpload());
        }
    }
}

} // namespace
