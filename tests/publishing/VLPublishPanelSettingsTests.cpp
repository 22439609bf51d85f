/*
 * Checks the settings object behind the publish sheet against a feed held in a library with two
 * servers. A test stores server, folder and file name in the feed's attributes, lets openFeed read
 * them, and then looks at what the object would show, list, refuse or hand to the job. Order
 * counts: openFeed is repeated after the attributes change, and updateFileUploads has to run
 * before rows are read or ticked by index. Upload records are shared between the feed's items and
 * the settings, so the tests watch changes through the pointers they kept.
 */
#include "../model/VLLibraryTestFixture.h"

#include "model/VLFeedImage.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "platform/VLUserDefaults.h"
#include "publishing/VLEnclosureUpload.h"
#include "publishing/VLFeedImageUpload.h"
#include "publishing/VLPublishPanelSettings.h"
#include "servers/VLFTPServer.h"
#include "model/VLStringFileNames.h"
#include "servers/VLFileServer.h"

#include <QFileInfo>

namespace {

// A feed in the library with two servers: "Main", the feed's, and "Media"; both with web addresses and default
// folders of their own.
class VLPublishPanelSettingsTests : public VLLibraryTestFixture
{
protected:
    // Runs once for the whole suite, ahead of the first SetUp, so the item classes are registered
    // by the time a feed is placed or an item is made.
    static void SetUpTestSuite() { VLFeedItem::registerArchivedClasses(); }

    // Each step leans on the one before: makeServer adds to m_library, the folder is made in that
    // library, and the feed is placed in the folder.
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        m_library = installNewLibrary(true);
        // The two web addresses differ on purpose in form: Main has a path and a closing slash,
        // Media has neither, so the preview test covers both ways of joining.
        m_main = makeServer(QStringLiteral("Main"), QStringLiteral("https://main.example/site/"), QStringLiteral("feeds"));
        m_media = makeServer(QStringLiteral("Media"), QStringLiteral("https://media.example"), QStringLiteral("casts"));
        m_folder = makeFolder(*m_library, QStringLiteral("Shows"));
        m_feed = placedFeed(*m_folder, QStringLiteral("My Show.xml"), MinimalChannelFile);
        // Media files get a temporary folder of their own; addEpisode and the image test build
        // their local paths on it.
        m_files = VLTest::makeTemporaryFolder();
    }

    // Derives the rest of a server from two words: Main with feeds gives the address main.example
    // and the default folders feeds, feeds/images and feeds/media. The expected folders in the
    // tests come from this rule, so a change here changes them too.
    std::shared_ptr<VLServer> makeServer(const QString &name, const QString &webAddress, const QString &feeds)
    {
        auto server = VLFTPServer::FTPServer();
        server->setName(name);
        server->setAddress(name.toLower() + QStringLiteral(".example"));
        server->setUserName(QStringLiteral("editor"));
        server->setWebAddress(QUrl(webAddress));
        server->setDefaultFeedsPath(feeds);
        server->setDefaultImagesPath(feeds + QStringLiteral("/images"));
        server->setDefaultEnclosuresPath(feeds + QStringLiteral("/media"));
        m_library->addServer(server);
        return server;
    }

    // Stores settings in which images and enclosures follow the feed: a null server means the
    // feed's own, and all three folders are the same. Tests that need a difference change single
    // attributes afterwards and open the feed again.
    void storeSettings(const std::shared_ptr<VLServer> &server, const QString &path, const QString &filename)
    {
        const auto attributes = m_feed->feedAttributes();
        attributes->setServer(server);
        attributes->setServerPath(path);
        attributes->setServerFilename(filename);
        attributes->setImagesServer(nullptr);
        attributes->setImagesPath(path);
        attributes->setEnclosuresServer(nullptr);
        attributes->setEnclosuresPath(path);
    }

    // An item dated the given seconds from now with a marked enclosure; the file exists unless told not to.
    std::shared_ptr<VLEnclosureUpload> addEpisode(const QString &name, qint64 secondsFromNow, bool fileExists = true)
    {
        const QString path = m_files + u'/' + name;
        if (fileExists)
            writeFile(path, "audio");
        auto item = VLFeedItem::initWithFeed(m_feed);
        item->setGuid(name);
        item->setPubDate(QDateTime::currentDateTimeUtc().addSecs(secondsFromNow));
        // Appending keeps the items in the order of the calls, which is what the tests rely on
        // when they address rows by index.
        m_feed->insertObjectInItemsAtIndex(item, m_feed->items().size());
        // The record is made from the address alone, whether or not the file was written, so a
        // test can hold a marked record whose file is missing.
        auto upload = VLEnclosureUpload::enclosureUploadForItem(item, QUrl::fromLocalFile(path));
        upload->setServerFilename(name);
        upload->setUploadNextTime(true);
        item->itemAttributes()->setEnclosureUpload(upload);
        return upload;
    }

    // Gives a null string when the confirm step finds no problem, so an unexpected pass shows up
    // as a failed text comparison.
    static QString problemText(const VLPublishPanelSettings &settings)
    {
        const std::optional<VLAlert> problem = settings.confirmStepProblem();
        return problem ? problem->messageText : QString();
    }

    // Keeps only the last part of each row's path, podcast/soon.mp3 becoming soon.mp3, so that
    // tests of order and selection do not depend on the server folder.
    static QStringList listedNames(const VLPublishPanelSettings &settings)
    {
        QStringList names;
        for (const VLUploadDictionaryPointer &row : settings.fileUploads())
            names.append(QFileInfo(row->filePath).fileName());
        return names;
    }

    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLFolder> m_folder;
    std::shared_ptr<VLFeed> m_feed;
    std::shared_ptr<VLServer> m_main;
    std::shared_ptr<VLServer> m_media;
    QString m_files;
};

} // namespace

// The result of openFeed says whether the sheet has to ask. Each step below leaves one reason
// standing at a time, so that it alone accounts for the answer.
TEST_F(VLPublishPanelSettingsTests, TheSheetAsksWhenTheFeedDoesOrLacksAServerOrAFileName)
{
    VLPublishPanelSettings settings;
    storeSettings(m_main, QStringLiteral("podcast"), QStringLiteral("feed.xml"));
    // Server and file name are both stored and no confirmation is wanted, so nothing is left to
    // ask.
    EXPECT_FALSE(settings.openFeed(m_feed));
    EXPECT_EQ(settings.server(), m_main);
    EXPECT_EQ(settings.serverPath(), QStringLiteral("podcast"));

    m_feed->feedAttributes()->setShowPublishConfirmation(true);
    EXPECT_TRUE(settings.openFeed(m_feed));
    // Switched off again, or the next answer would be true whatever the file name is.
    m_feed->feedAttributes()->setShowPublishConfirmation(false);

    m_feed->feedAttributes()->setServerFilename(QString());
    EXPECT_TRUE(settings.openFeed(m_feed));
    // With no stored name, one is proposed from the feed's local file: My Show.xml is put in lower
    // case and its space replaced by the separator for online names.
    EXPECT_EQ(settings.serverFilename(), QStringLiteral("my") + VLString::onlineFilenameSeparator() + QStringLiteral("show.xml"));

    storeSettings(nullptr, QString(), QStringLiteral("feed.xml"));
    EXPECT_TRUE(settings.openFeed(m_feed));

    // The sheet shows when asking is on, whatever the rest, or when alternate and click are both
    // set. The third row has alternate without a click and stays hidden; the first has a click
    // without alternate and stays hidden too.
    const struct
    {
        bool ask;
        bool alternate;
        bool click;
        bool shows;
    } rows[] = {{false, false, true, false}, {false, false, false, false}, {false, true, false, false},
                {false, true, true, true},   {true, false, false, true},   {true, true, false, true}};
    for (const auto &row : rows)
        EXPECT_EQ(VLPublishPanelSettings::showsSheet(row.ask, row.alternate, row.click), row.shows)
            << row.ask << row.alternate << row.click;
}

TEST_F(VLPublishPanelSettingsTests, ImagesAndEnclosuresFollowTheFeedOnlyWhenServerAndFolderAgree)
{
    VLPublishPanelSettings settings;
    // No server of their own and the same folder as the feed: the one arrangement here in which
    // both flags come out true.
    storeSettings(m_main, QStringLiteral("podcast"), QStringLiteral("feed.xml"));
    settings.openFeed(m_feed);
    settings.evaluateUseFeedSettingsFlags();
    EXPECT_TRUE(settings.imagesUseFeedSettings());
    EXPECT_TRUE(settings.enclosuresUseFeedSettings());

    // The images differ by folder alone, art against podcast. The enclosures keep the folder
    // podcast and differ by server alone, so either difference has to be enough.
    m_feed->feedAttributes()->setImagesPath(QStringLiteral("art"));
    m_feed->feedAttributes()->setEnclosuresServer(m_media);
    m_feed->feedAttributes()->setEnclosuresPath(QStringLiteral("podcast"));
    // The flags are worked out from the values openFeed has read, so after a change to the
    // attributes both calls are needed again.
    settings.openFeed(m_feed);
    settings.evaluateUseFeedSettingsFlags();
    EXPECT_FALSE(settings.imagesUseFeedSettings());
    EXPECT_FALSE(settings.enclosuresUseFeedSettings());
    EXPECT_EQ(settings.imagesPath(), QStringLiteral("art"));
    EXPECT_EQ(settings.enclosuresServer(), m_media);

    // An empty folder is not the same as a named one.
    m_feed->feedAttributes()->setEnclosuresServer(nullptr);
    // Feed and images now both have an empty folder, which counts as agreement, while x against an
    // empty folder does not.
    m_feed->feedAttributes()->setServerPath(QString());
    m_feed->feedAttributes()->setImagesPath(QString());
    m_feed->feedAttributes()->setEnclosuresPath(QStringLiteral("x"));
    settings.openFeed(m_feed);
    settings.evaluateUseFeedSettingsFlags();
    EXPECT_TRUE(settings.imagesUseFeedSettings());
    EXPECT_FALSE(settings.enclosuresUseFeedSettings());
}

TEST_F(VLPublishPanelSettingsTests, PreviewsJoinTheWebAddressTheFolderAndTheName)
{
    VLPublishPanelSettings settings;
    // The folder ends in a slash here. Joined to an address that also ends in one, it must still
    // give /site/podcast/feed.xml with single slashes.
    storeSettings(m_main, QStringLiteral("podcast/"), QStringLiteral("feed.xml"));
    settings.openFeed(m_feed);
    EXPECT_EQ(settings.feedURLPreview().path(), QStringLiteral("/site/podcast/feed.xml"));
    EXPECT_EQ(settings.imagesPathURLPreview(), QStringLiteral("https://main.example/site/podcast/"));

    // The opposite case: no closing slash on the address and no folder, where exactly one slash
    // has to be put in before the name.
    storeSettings(m_media, QString(), QStringLiteral("feed.xml"));
    settings.openFeed(m_feed);
    EXPECT_EQ(settings.feedURLPreview(), QUrl(QStringLiteral("https://media.example/feed.xml")));
    EXPECT_EQ(settings.enclosuresPathURLPreview(), QStringLiteral("https://media.example/"));

    // Without a server there is no web address to join to, so the feed preview is an empty address
    // and the folder preview a null string rather than a bare path.
    settings.setServer(nullptr);
    EXPECT_TRUE(settings.feedURLPreview().isEmpty());
    EXPECT_TRUE(settings.imagesPathURLPreview().isNull());
}

TEST_F(VLPublishPanelSettingsTests, ServerSettersFillInFoldersAndRepointListedRecords)
{
    VLPublishPanelSettings settings;
    storeSettings(m_main, QStringLiteral("podcast"), QStringLiteral("feed.xml"));
    const auto episode = addEpisode(QStringLiteral("one.mp3"), -60);
    settings.openFeed(m_feed);

    // A server other than the stored one brings its default folder, casts. Going back to the
    // stored server brings back the feed's own podcast, not Main's default, feeds.
    settings.setServer(m_media);
    EXPECT_EQ(settings.serverPath(), QStringLiteral("casts"));
    settings.setServer(m_main);
    EXPECT_EQ(settings.serverPath(), QStringLiteral("podcast"));

    // Picking the feed's own server for the images is held as null, the same form that
    // storeSettings uses for following the feed.
    settings.setImagesServer(m_main);
    EXPECT_EQ(settings.imagesServer(), nullptr);

    settings.setEnclosuresUseFeedSettings(false);
    // The list has to exist before the enclosure server changes, because it is the listed records
    // that are pointed at the new server.
    settings.updateFileUploads();
    ASSERT_EQ(listedNames(settings), (QStringList{QStringLiteral("feed.xml"), QStringLiteral("one.mp3")}));
    settings.setEnclosuresServer(m_media);
    EXPECT_EQ(settings.enclosuresPath(), QStringLiteral("casts/media"));
    // This is the record held by the item itself, so the change reaches the feed's data and not
    // just the row.
    EXPECT_EQ(episode->server(), m_media);

    // The library lets go of the server first and the settings are told afterwards; m_media keeps
    // the object alive, so its address can still be compared.
    m_library->removeServer(m_media);
    settings.serverWillBeRemoved(m_media.get());
    // Losing their own server sends the enclosures back to the feed's, shown as null, and their
    // folder becomes Main's default for enclosures.
    EXPECT_EQ(settings.enclosuresServer(), nullptr);
    EXPECT_EQ(settings.enclosuresPath(), QStringLiteral("feeds/media"));
    // Now the feed's server goes as well, which leaves no server to take a default folder from, so
    // the enclosure folder ends up empty.
    settings.serverWillBeRemoved(m_main.get());
    EXPECT_EQ(settings.server(), nullptr);
    EXPECT_TRUE(settings.enclosuresPath().isEmpty());

    EXPECT_EQ(settings.setupStepProblem().value_or(VLAlert()).messageText, QStringLiteral("No server selected."));
}

// The settings object still holds rows of the first feed when the second is opened. Taking over
// the second feed's enclosure server, Media, must not point those old rows at it.
TEST_F(VLPublishPanelSettingsTests, OpeningAnotherFeedLeavesTheFirstFeedsRecordsAlone)
{
    VLPublishPanelSettings settings;
    storeSettings(m_main, QStringLiteral("podcast"), QStringLiteral("feed.xml"));
    const auto episode = addEpisode(QStringLiteral("one.mp3"), -60);
    settings.openFeed(m_feed);
    settings.updateFileUploads();

    const auto other = placedFeed(*m_folder, QStringLiteral("other.xml"), MinimalChannelFile);
    other->feedAttributes()->setServer(m_main);
    other->feedAttributes()->setEnclosuresServer(m_media);
    settings.openFeed(other);
    // The record had no server before, so anything but null would mean that opening the other feed
    // had written to it.
    EXPECT_EQ(episode->server(), nullptr);
}

TEST_F(VLPublishPanelSettingsTests, TheListHoldsTheFeedThenMarkedDueFilesThatExist)
{
    storeSettings(m_main, QStringLiteral("podcast"), QStringLiteral("feed.xml"));
    // With this action an episode dated 30 seconds ahead is listed and one dated 120 seconds ahead
    // is not, so a date slightly in the future still counts as due.
    m_feed->feedAttributes()->setPublishFutureItemsAction(1);
    addEpisode(QStringLiteral("soon.mp3"), 30);
    addEpisode(QStringLiteral("later.mp3"), 120);
    // This episode is marked and past its date, and drops out only because its file was not
    // written. The next one has its file and date in order but is not marked.
    addEpisode(QStringLiteral("gone.mp3"), -60, false);
    addEpisode(QStringLiteral("past.mp3"), -60)->setUploadNextTime(false);
    const QString imagePath = m_files + QStringLiteral("/logo.png");
    writeFile(imagePath, "png");
    auto image = std::make_shared<VLFeedImage>();
    m_feed->setImage(image);
    auto imageUpload = VLFileUpload::uploadWithPath<VLFeedImageUpload>(imagePath);
    imageUpload->setServerFilename(QStringLiteral("logo.png"));
    imageUpload->setUploadNextTime(true);
    // The image is attached to the feed after the episodes and is also expected after them in the
    // list.
    image->setImageUpload(imageUpload);

    VLPublishPanelSettings settings;
    settings.openFeed(m_feed);
    settings.evaluateUseFeedSettingsFlags();
    settings.updateFileUploads();
    EXPECT_EQ(listedNames(settings),
              (QStringList{QStringLiteral("feed.xml"), QStringLiteral("soon.mp3"), QStringLiteral("logo.png")}));
    EXPECT_TRUE(settings.fileUploads().first()->isFeed);
    // The feed's row carries the settings' own feed record, the same object and not a copy.
    EXPECT_EQ(settings.fileUploads().first()->fileUpload, settings.feedUpload());
    // A row's filePath is the place on the server, made of folder and server file name, not the
    // local path.
    EXPECT_EQ(settings.fileUploads().at(1)->filePath, QStringLiteral("podcast/soon.mp3"));
}

TEST_F(VLPublishPanelSettingsTests, ConfirmChecksComeInTheirOrder)
{
    // Keeps the first half off the network: Main's address is not a host to reach, and the answers
    // should depend on the local checks alone.
    VLUserDefaults::standardUserDefaults().setObject(true, QStringLiteral("SkipConnectionCheck"));
    storeSettings(m_main, QStringLiteral("podcast"), QStringLiteral("feed.xml"));
    const auto episode = addEpisode(QStringLiteral("one.mp3"), -60);
    VLPublishPanelSettings settings;
    settings.openFeed(m_feed);
    settings.updateFileUploads();
    EXPECT_FALSE(settings.confirmStepProblem());

    auto *ftp = static_cast<VLFTPServer *>(m_main.get());
    // Address, user name and file are all missing at once. Each step below mends just what was
    // reported, which brings the next check in the order to light.
    ftp->setAddress(QString());
    ftp->setUserName(QString());
    QFile::remove(episode->localFilename());
    EXPECT_EQ(problemText(settings), QStringLiteral("A file to be uploaded could not be found."));
    EXPECT_TRUE(settings.confirmStepProblem().value_or(VLAlert()).informativeText.contains(episode->localFilename()));

    // Row 0 is the feed and row 1 the episode. Unticking the episode is enough to drop its missing
    // file from the check.
    settings.setUploadNextTime(1, false);
    EXPECT_EQ(problemText(settings), QStringLiteral("User name is empty."));
    ftp->setUserName(QStringLiteral("editor"));
    EXPECT_EQ(problemText(settings), QStringLiteral("Server address is empty."));
    // The address is still empty here, yet the message is about files: an empty selection is
    // reported ahead of the server's address.
    settings.setUploadNextTime(0, false);
    EXPECT_EQ(problemText(settings), QStringLiteral("No files to publish."));

    // Unreachable hosts are found first, unless the check is off or the server is a local folder.
    settings.setUploadNextTime(0, true);
    // The ending .invalid is reserved and does not resolve, so the host cannot be reached on any
    // network.
    ftp->setAddress(QStringLiteral("host.invalid"));
    VLUserDefaults::standardUserDefaults().setObject(false, QStringLiteral("SkipConnectionCheck"));
    QFile::remove(episode->localFilename());
    // Ticks the episode again while its file is gone, so two problems stand side by side and the
    // connection has to be the one reported.
    settings.setUploadNextTime(1, true);
    EXPECT_FALSE(problemText(settings).isEmpty());
    EXPECT_NE(problemText(settings), QStringLiteral("A file to be uploaded could not be found."));

    // The connection check stays switched on, but a server that is a local folder has no host to
    // reach, so the missing file comes up again.
    auto local = VLFileServer::fileServer();
    local->setName(QStringLiteral("Local"));
    local->setPath(VLTest::makeTemporaryFolder());
    local->setWebAddress(QUrl(QStringLiteral("https://local.example/")));
    m_library->addServer(local);
    settings.setServer(local);
    // Rows are made only for files that exist, so the file is put back for the list and removed
    // once the list is built.
    writeFile(episode->localFilename(), "audio");
    settings.updateFileUploads();
    QFile::remove(episode->localFilename());
    EXPECT_EQ(problemText(settings), QStringLiteral("A file to be uploaded could not be found."));
}

TEST_F(VLPublishPanelSettingsTests, PublishingWritesSettingsAndTicksAndListsTickedFilesWithTheFeedLast)
{
    storeSettings(m_main, QStringLiteral("podcast"), QStringLiteral("feed.xml"));
    const auto kept = addEpisode(QStringLiteral("one.mp3"), -60);
    const auto dropped = addEpisode(QStringLiteral("two.mp3"), -60);
    m_feed->feedAttributes()->setAutoUpdatePubDate(true);
    VLPublishPanelSettings settings;
    settings.openFeed(m_feed);
    settings.evaluateUseFeedSettingsFlags();
    // Changed after the flags were worked out as true, so the images and enclosures follow the
    // feed into the new folder.
    settings.setServerPath(QStringLiteral("shows"));
    settings.setShowPublishConfirmation(true);
    settings.updateFileUploads();
    // Rows are the feed, one.mp3 and two.mp3, so index 2 drops the second episode.
    settings.setUploadNextTime(2, false);

    // One second of slack keeps the later comparison from failing if the new publication date is
    // held without its fraction of a second.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    // Writes the sheet's values to the feed's attributes and the ticks to the records, moves to
    // step 2 and returns the ticked files. The feed heads the list in the sheet but ends this one.
    const QList<VLUploadDictionaryPointer> files = settings.prepareJobFiles();
    EXPECT_EQ(settings.currentStep(), 2);
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files.at(0)->fileUpload, kept);
    EXPECT_TRUE(files.at(1)->isFeed);
    EXPECT_EQ(files.at(1)->localFilename, m_feed->absoluteFilename());
    EXPECT_EQ(files.at(1)->serverFilePath, QStringLiteral("shows/feed.xml"));

    const auto attributes = m_feed->feedAttributes();
    EXPECT_EQ(attributes->serverPath(), QStringLiteral("shows"));
    EXPECT_EQ(attributes->enclosuresPath(), QStringLiteral("shows"));
    EXPECT_TRUE(attributes->showPublishConfirmation());
    // The date moves only because the feed was set above to update its publication date by itself.
    EXPECT_GE(m_feed->pubDate(), before);
    // The episode's own record names its folder; only records without a server follow the sheet.
    EXPECT_EQ(files.at(0)->serverFilePath, QStringLiteral("podcast/one.mp3"));
    EXPECT_EQ(kept->serverPath(), QStringLiteral("podcast"));
    EXPECT_TRUE(kept->uploadNextTime());
    EXPECT_FALSE(dropped->uploadNextTime());
}
