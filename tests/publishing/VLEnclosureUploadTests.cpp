/*
 * Tests the record that describes an enclosure's upload: which class a file name selects, whether
 * that class and its values survive storing and copying, which address the file gets on the
 * server, and how a server is chosen. The fixture links a server, a feed and an item, and most
 * tests make a record for that item and then change the feed's settings or the server. The record
 * reads those settings when asked for an address, so the tests reuse one record across many
 * configurations. Assigning a different server also replaces the record's folder, which fixes the
 * order in which the tests call the setters.
 */
#include "../model/VLLibraryTestFixture.h"

#include "feedxml/VLMOVMediaFile.h"
#include "feedxml/VLMP3MediaFile.h"
#include "feedxml/VLMP4MediaFile.h"
#include "feedxml/VLiTunesMediaFile.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLItemEnclosure.h"
#include "model/VLURLRedirects.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"
#include "platform/VLUserDefaults.h"
#include "publishing/VLEnclosureUpload.h"

namespace {

const QDateTime EnclosureUploadDate(QDate(2024, 5, 1), QTime(8, 0, 0), Qt::UTC);

// Compares addresses in their percent-encoded form, as text that a failed expectation can print.
std::string urlText(const QUrl &url)
{
    return url.toString(QUrl::FullyEncoded).toStdString();
}

// The form a library stores. Comparing two records through it covers all their stored values at
// once, so the tests need no field-by-field comparison.
QVariantMap enclosureStoredForm(const VLFileUpload &upload)
{
    return VLLibraryObject::dictionaryForPropertyListSerialization(upload.propertyListRepresentation());
}

// Every test gets a new fixture object, and SetUp rebuilds the server, feed and item, so tests may
// change them freely.
class VLEnclosureUploadTests : public VLLibraryTestFixture
{
protected:
    // Runs once before the first test of the suite, so the archived classes are registered by the
    // time a test asks for them.
    static void SetUpTestSuite() { VLFeedItem::registerArchivedClasses(); }

    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        m_library = installNewLibrary(false);
        m_server = makeServer(QStringLiteral("Studio"));
        m_server->setWebAddress(QUrl(QStringLiteral("https://cdn.example.com/site/")));
        // The folder a record takes over when this server is assigned to it.
        m_server->setDefaultEnclosuresPath(QStringLiteral("audio"));
        m_library->insertObjectInServersAtIndex(m_server, 0);
        m_feed = VLLibraryObject::create<VLFeed>();
        m_feed->setLink(QUrl(QStringLiteral("https://example.com/show/")));
        m_item = VLFeedItem::initWithFeed(m_feed);
        m_item->setGuid(QStringLiteral("episode-1"));
        m_files = VLTest::makeTemporaryFolder();
        // Comes last, so that nothing done during setup can be undone and a test can tell whether
        // it added an action itself.
        undoManager().removeAllActions();
    }

    void TearDown() override
    {
        // One test gives the item an undo manager that exists only in the test's body. Dropping
        // the pointer first keeps the rest of the teardown from using it.
        m_item->setUndoManager(nullptr);
        // User defaults are shared by all tests, so a changed measurement address would otherwise
        // carry over into the next one.
        VLUserDefaults::standardUserDefaults().removeObjectForKey(VLURLRedirects::PodTracRedirectURLKey);
        VLLibraryTestFixture::TearDown();
    }

    // Every file gets the same few bytes whatever its name, so differences between the resulting
    // records come from the name alone.
    QString makeFile(const QString &name)
    {
        const QString path = m_files + u'/' + name;
        writeFile(path, "media");
        return path;
    }

    // Ties the record to the fixture's item, through which it reaches the feed's link and
    // settings.
    std::shared_ptr<VLEnclosureUpload> uploadForItem(const QString &name)
    {
        return VLEnclosureUpload::enclosureUploadForItem(m_item, QUrl::fromLocalFile(makeFile(name)));
    }

    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLServer> m_server;
    std::shared_ptr<VLFeed> m_feed;
    std::shared_ptr<VLFeedItem> m_item;
    QString m_files;
};

// --- The class a file picks, through every way a record is made

TEST_F(VLEnclosureUploadTests, EveryWayOfMakingARecordKeepsTheClassTheExtensionPicks)
{
    // Upper-case extensions must select the same class as lower-case ones. An extension without a
    // class of its own, or no extension at all, gives the general upload class.
    const struct
    {
        const char *file;
        const QString &className;
    } cases[] = {
        {"episode.m4v", VLiTunesMediaFile::ClassName}, {"book.M4B", VLiTunesMediaFile::ClassName},
        {"episode.mp4", VLMP4MediaFile::ClassName},    {"show.MP3", VLMP3MediaFile::ClassName},
        {"clip.mov", VLMOVMediaFile::ClassName},       {"notes.pdf", VLEnclosureUpload::ClassName},
        {"README", VLEnclosureUpload::ClassName},
    };
    const QSet<QString> archived = VLFeedItem::archivedClasses();
    for (const auto &testCase : cases) {
        const std::string name = testCase.file;
        const auto upload =
            VLEnclosureUpload::enclosureUploadForFile(makeFile(QString::fromUtf8(testCase.file)));
        EXPECT_EQ(upload->className(), testCase.className) << name;
        // The server is set before the folder because assigning a server overwrites the folder
        // with the server's own; in the other order "media" would be lost.
        upload->setServer(m_server);
        upload->setServerPath(QStringLiteral("media"));
        upload->setDateLastUploaded(EnclosureUploadDate);
        upload->setItemGUID(QStringLiteral("episode-1"));
        upload->setAliasData(QByteArray("bookmark of another computer", 28));

        // Property list: every key, restored as the same class with the same values, the bookmark as read.
        const QVariantMap stored = enclosureStoredForm(*upload);
        // QVariantMap keeps its keys sorted, so the expected list has to be alphabetical. Adding a
        // stored property means adding its key here.
        EXPECT_EQ(stored.keys(),
                  (QStringList{"aliasData", "dateLastUploaded", "itemGUID", "lastKnownFilename",
                               "libraryObjectAppVersion", "libraryObjectIdentifier", "server",
                               "serverFilename", "serverPath", "uploadNextTime"}))
            << name;
        const auto restored = VLEnclosureUpload::initWithPropertyListRepresentation(
            VLLibraryObject::dictionaryFromPropertyListSerialization(stored));
        // The class name is not among the stored keys, so restoring has to select the class again
        // from the stored file name.
        EXPECT_EQ(restored->className(), testCase.className) << name;
        EXPECT_EQ(enclosureStoredForm(*restored), stored) << name;

        // Through the item's record, as a library is read.
        const auto record = VLLibraryObject::initWithPropertyListRepresentation<VLFeedItemAttributes>(
            {{"enclosureUpload", stored}});
        // Stops the test here if the record is missing, since the next line dereferences it.
        ASSERT_TRUE(record->enclosureUpload()) << name;
        EXPECT_EQ(record->enclosureUpload()->className(), testCase.className) << name;

        const auto copy = upload->copy();
        EXPECT_EQ(copy->className(), testCase.className) << name;
        // A copy keeps the class but is a new library object, so it must not share the identifier
        // of its source.
        EXPECT_NE(copy->libraryObjectIdentifier(), upload->libraryObjectIdentifier()) << name;

        // Keyed archive, as drafts keep items.
        VLError error;
        const QByteArray data = VLKeyedArchiver::archivedDataWithRootObject(upload, &error);
        ASSERT_FALSE(data.isEmpty()) << name << error.toString().toStdString();
        // The unarchiver is given the set of registered classes, and the cast yields null if the
        // root object is not an upload record.
        const auto unarchived = std::dynamic_pointer_cast<VLEnclosureUpload>(
            VLKeyedUnarchiver::unarchivedObject(data, archived, &error));
        ASSERT_TRUE(unarchived) << name << error.toString().toStdString();
        EXPECT_EQ(unarchived->className(), testCase.className) << name;
        EXPECT_EQ(enclosureStoredForm(*unarchived), stored) << name;
    }
}

TEST_F(VLEnclosureUploadTests, WrongValueTypesRestoreWhatCanBeRead)
{
    // Nearly every entry has a type its property does not expect. The folder is a proper string
    // and must come through even though its neighbours cannot be read.
    const QVariantMap wrong{
        {"libraryObjectIdentifier", qint64(5)},
        {"libraryObjectAppVersion", QStringLiteral("372")},
        {"aliasData", QStringLiteral("not data")},
        {"lastKnownFilename", qint64(12)},
        {"serverFilename", QVariantList{"a.mp3"}},
        {"serverPath", QStringLiteral("media")},
        {"dateLastUploaded", QStringLiteral("yesterday")},
        {"uploadNextTime", QStringLiteral("yes")},
        {"server", QVariantList{m_server->libraryObjectIdentifier()}},
        {"itemGUID", QVariantMap{{"guid", "x"}}},
    };
    const auto upload = VLEnclosureUpload::initWithPropertyListRepresentation(wrong);
    // With a number in place of the file name there is no extension to go by, which leaves the
    // general class.
    EXPECT_EQ(upload->className(), VLEnclosureUpload::ClassName);
    EXPECT_EQ(upload->serverPath(), QStringLiteral("media"));
    EXPECT_EQ(upload->localFilename(), QStringLiteral(""));
    EXPECT_TRUE(upload->aliasData().isNull());
    EXPECT_TRUE(upload->serverFilename().isNull());
    EXPECT_FALSE(upload->dateLastUploaded().isValid());
    EXPECT_FALSE(upload->uploadNextTime());
    EXPECT_FALSE(upload->server());
    EXPECT_TRUE(upload->itemGUID().isNull());
    // A record must end up with an identifier even though the stored one is a number.
    EXPECT_FALSE(upload->libraryObjectIdentifier().isEmpty());

    // A readable name still picks the class, whatever else is wrong.
    QVariantMap named = wrong;
    // Replaces the unusable name and leaves the other wrong values in place. A full path works as
    // well as a bare name, because the extension decides.
    named.insert("lastKnownFilename", QStringLiteral("/Users/someone/Music/show.mp3"));
    EXPECT_EQ(VLEnclosureUpload::initWithPropertyListRepresentation(named)->className(),
              VLMP3MediaFile::ClassName);
}

// --- The address on the server

TEST_F(VLEnclosureUploadTests, FileURLOnServerPutsTheMeasurementPrefixInsideTheFeedsRedirect)
{
    const auto upload = uploadForItem(QStringLiteral("Episode 1.mp3"));
    // A reference to the feed's own settings, so each change below is seen by the record the next
    // time it builds an address.
    VLFeedAttributes &settings = *m_feed->feedAttributes();
    const QUrl redirect(QStringLiteral("https://r.example.net/p/"));
    const struct
    {
        const char *name;
        const char *webAddress; // none: no server, the feed's link stands in
        const char *serverPath;
        bool podTrac;
        bool redirecting;
        bool includeScheme;
        const char *expected;
    } cases[] = {
        {"feed link", nullptr, "media", false, false, false, "https://example.com/show/media/episode-1.mp3"},
        {"address without path", "https://cdn.example.com", "media", false, false, false,
         "https://cdn.example.com/media/episode-1.mp3"},
        {"empty folder", "https://cdn.example.com/site/", "", false, false, false,
         "https://cdn.example.com/site/episode-1.mp3"},
        {"measurement", "https://cdn.example.com/site/", "media", true, false, false,
         "http://dts.podtrac.com/redirect.mp3/cdn.example.com/site/media/episode-1.mp3"},
        {"redirect without scheme", "https://cdn.example.com/site/", "media", false, true, false,
         "https://r.example.net/p/cdn.example.com/site/media/episode-1.mp3"},
        {"redirect with scheme", "https://cdn.example.com/site/", "media", false, true, true,
         "https://r.example.net/p/https://cdn.example.com/site/media/episode-1.mp3"},
        {"both without scheme", "https://cdn.example.com/site/", "media", true, true, false,
         "https://r.example.net/p/dts.podtrac.com/redirect.mp3/cdn.example.com/site/media/episode-1.mp3"},
        {"both with scheme", nullptr, "", true, true, true,
         "https://r.example.net/p/http://dts.podtrac.com/redirect.mp3/example.com/show/episode-1.mp3"},
    };
    for (const auto &testCase : cases) {
        if (testCase.webAddress)
            m_server->setWebAddress(QUrl(QString::fromUtf8(testCase.webAddress)));
        // Set before the folder, since a change of server resets the folder and would discard the
        // case's own value.
        upload->setServer(testCase.webAddress ? m_server : nullptr);
        upload->setServerPath(QString::fromUtf8(testCase.serverPath));
        settings.setEnablePodTrac(testCase.podTrac);
        settings.setRedirectEnclosureURLs(testCase.redirecting);
        settings.setEnclosuresRedirectURL(redirect);
        settings.setIncludeSchemeInRedirectedURLs(testCase.includeScheme);
        EXPECT_EQ(urlText(upload->fileURLOnServer()), testCase.expected) << testCase.name;
    }

    // Redirecting needs a redirect URL; the measurement prefix is for media files and is a setting.
    settings.setEnclosuresRedirectURL(QUrl());
    VLUserDefaults::standardUserDefaults().setObject(QStringLiteral("https://measure.example.org"),
                                                     VLURLRedirects::PodTracRedirectURLKey);
    // The setting supplies scheme and host, and redirect.mp3 is appended to it before the address
    // without its scheme.
    EXPECT_EQ(urlText(upload->fileURLOnServer()),
              "https://measure.example.org/redirect.mp3/example.com/show/episode-1.mp3");
    // Measurement is still on, yet the PDF gets the plain address. Its name comes from its own
    // file, although it belongs to the same item as the MP3.
    const auto notes = uploadForItem(QStringLiteral("notes.pdf"));
    EXPECT_EQ(urlText(notes->fileURLOnServer()), "https://example.com/show/notes.pdf");

    // The record has no server at this point, so the feed's link was the last base an address
    // could be built on.
    m_feed->setLink(QUrl());
    EXPECT_TRUE(upload->fileURLOnServer().isEmpty()) << "neither server nor feed link";
}

// --- Choosing a server

TEST_F(VLEnclosureUploadTests, SetServerIsUndoableAndTakesTheServersEnclosuresFolder)
{
    // Kept apart from the library's undo manager, so the test can tell which of the two receives
    // the action.
    VLUndoManager itemUndo;
    m_item->setUndoManager(&itemUndo);
    const auto upload = uploadForItem(QStringLiteral("Episode 1.mp3"));
    // Attaching the record to the item lets the item's enclosure address follow the record's
    // server and folder.
    m_item->itemAttributes()->setEnclosureUpload(upload);
    upload->setServerPath(QStringLiteral("typed/by/hand"));
    // Clears what attaching the record and typing the folder may have registered, so the undo
    // below reverts the server change alone.
    itemUndo.removeAllActions();

    upload->setServer(m_server);
    // The typed folder gives way to the server's default, and the item's enclosure address changes
    // with it.
    EXPECT_EQ(upload->serverPath(), QStringLiteral("audio"));
    EXPECT_EQ(urlText(m_item->enclosure()->url()), "https://cdn.example.com/site/audio/episode-1.mp3");
    EXPECT_EQ(itemUndo.undoActionName(), QStringLiteral("Set Server"));
    EXPECT_FALSE(undoManager().canUndo());

    itemUndo.undo();
    // Undoing goes through the setter: the folder typed before is not brought back.
    EXPECT_FALSE(upload->server());
    // Going back to no server also clears the folder, so the address falls back to the feed's link
    // with nothing in between.
    EXPECT_TRUE(upload->serverPath().isNull());
    EXPECT_EQ(urlText(m_item->enclosure()->url()), "https://example.com/show/episode-1.mp3");
    itemUndo.redo();
    EXPECT_EQ(upload->server(), m_server);
    EXPECT_EQ(upload->serverPath(), QStringLiteral("audio"));
    EXPECT_EQ(upload->defaultPathForServer(*m_server), QStringLiteral("audio"));

    // The same server again changes nothing.
    upload->setServerPath(QStringLiteral("typed"));
    // If the setter did not compare servers first, this call would reset the folder to "audio".
    upload->setServer(m_server);
    EXPECT_EQ(upload->serverPath(), QStringLiteral("typed"));
}

TEST_F(VLEnclosureUploadTests, ChoosingTheFeedsDefaultEnclosureServerStoresNone)
{
    const auto upload = uploadForItem(QStringLiteral("Episode 1.mp3"));
    const auto other = makeServer(QStringLiteral("Other"));
    VLFeedAttributes &settings = *m_feed->feedAttributes();

    // The candidate is passed by reference and may be replaced: null afterwards means that the
    // choice equals the feed's default and need not be stored.
    std::shared_ptr<VLServer> candidate = m_server;
    EXPECT_TRUE(upload->validateServer(candidate, nullptr));
    EXPECT_EQ(candidate, m_server) << "a feed without servers replaces nothing";

    settings.setServer(m_server);
    EXPECT_TRUE(upload->validateServer(candidate, nullptr));
    EXPECT_FALSE(candidate) << "the feed's server stands for enclosures";

    // A server set for enclosures takes precedence over the feed's general one, so m_server is now
    // a real choice and must be kept.
    settings.setEnclosuresServer(other);
    // Assigned again because the previous validation set it to null.
    candidate = m_server;
    EXPECT_TRUE(upload->validateServer(candidate, nullptr));
    EXPECT_EQ(candidate, m_server);
    candidate = other;
    EXPECT_TRUE(upload->validateServer(candidate, nullptr));
    EXPECT_FALSE(candidate);

    // With none stored, the record follows the feed's enclosures server.
    EXPECT_EQ(upload->actualServer(), other);
}

} // namespace
