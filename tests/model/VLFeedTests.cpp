#include "VLTestSupport.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFolder.h"
#include "model/VLLibraryManager.h"
#include "model/VLTemplate.h"
#include "platform/VLLog.h"
#include "platform/VLPropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

const QDateTime Reloaded(QDate(2024, 2, 29), QTime(23, 59, 58), Qt::UTC);

// A per-feed record as another installation writes it, with settings this version has no fields for yet.
// References name no record of an open library, so they read as none and are written as null.
QVariantMap storedFeedAttributes()
{
    return {
        {QStringLiteral("libraryObjectIdentifier"), QStringLiteral("2C9A7B61-5D4E-4F3A-B2C1-D0E9F8A7B6C5")},
        {QStringLiteral("libraryObjectAppVersion"), qint64(372)},
        {QStringLiteral("name"), QStringLiteral("Morning Show")},
        {QStringLiteral("filename"), QStringLiteral("morning.xml")},
        {QStringLiteral("lastReloaded"), Reloaded},
        {QStringLiteral("server"), QStringLiteral("$VLNULL$")},
        {QStringLiteral("imagesServer"), QStringLiteral("$VLNULL$")},
        {QStringLiteral("enclosuresServer"), QStringLiteral("$VLNULL$")},
        {QStringLiteral("weblog"), QStringLiteral("$VLNULL$")},
        {QStringLiteral("itemTemplate"), QStringLiteral("$VLNULL$")},
        {QStringLiteral("autoUpdatePubDate"), true},
        {QStringLiteral("maxNumberOfItems"), qint64(25)},
        {QStringLiteral("sourceURL"), QStringLiteral("$VLURL$ = https://example.com/morning.xml")},
        {QStringLiteral("otherViewSettings"), QVariantMap{{QStringLiteral("Enclosure isExpanded"), false}}},
        {QStringLiteral("sparkleSettings"), QVariantMap{{QStringLiteral("frameworkVersion"), qint64(3)}}},
    };
}

bool writeStoredForm(const QVariantMap &stored, const QString &path)
{
    return VLPropertyList::writeDataAtomically(VLPropertyList::binaryData(stored, nullptr), path, nullptr);
}

TEST(VLFeedTests, TheLibraryFolderKeepsEveryKeyOfTheRecord)
{
    const QString folder = VLTest::makeTemporaryFolder() + QStringLiteral("/feed.vlfeed");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QVariantMap stored = storedFeedAttributes();
    ASSERT_TRUE(writeStoredForm(stored, folder + QStringLiteral("/Feed Attributes")));

    const auto feed = VLLibraryObject::create<VLFeed>();
    ASSERT_TRUE(feed->readFromURL(QUrl::fromLocalFile(folder), nullptr));
    EXPECT_EQ(feed->filename(), QStringLiteral("morning.xml"));
    EXPECT_EQ(feed->name(), QStringLiteral("Morning Show"));
    EXPECT_EQ(feed->feedAttributes()->lastReloaded(), Reloaded);
    EXPECT_EQ(feed->feedAttributes()->feed(), feed.get());

    const QString copy = VLTest::makeTemporaryFolder() + QStringLiteral("/copy.vlfeed");
    ASSERT_TRUE(feed->writeToURL(QUrl::fromLocalFile(copy), nullptr));
    const auto written = VLLibraryObject::dictionaryFromPropertyListFileAtURL(
        QUrl::fromLocalFile(copy + "/Feed Attributes"), nullptr);
    ASSERT_TRUE(written);
    EXPECT_EQ(VLLibraryObject::dictionaryForPropertyListSerialization(*written), stored);
}

TEST(VLFeedTests, TheFeedsOwnTemplateIsStoredWhole)
{
    const QVariantMap ownTemplate = {
        {QStringLiteral("libraryObjectIdentifier"), QStringLiteral("4D5E6F70-8192-4A3B-9C4D-5E6F70819203")},
        {QStringLiteral("libraryObjectAppVersion"), qint64(372)},
        {QStringLiteral("name"), QStringLiteral("Mine")},
        {QStringLiteral("descriptionText"), QStringLiteral("$VLNULL$")},
        {QStringLiteral("identifier"), QStringLiteral("$VLNULL$")},
        {QStringLiteral("templateType"), qint64(0)},
        {QStringLiteral("version"), qint64(372)},
        {QStringLiteral("introductionVersion"), qint64(0)},
        {QStringLiteral("itemDefaultValues"), QVariantMap{{QStringLiteral("author"), QStringLiteral("Ada")}}},
    };
    QVariantMap stored = storedFeedAttributes();
    stored.insert(QStringLiteral("itemTemplate"), ownTemplate);

    const auto attributes = VLLibraryObject::initWithPropertyListRepresentation<VLFeedAttributes>(
        VLLibraryObject::dictionaryFromPropertyListSerialization(stored));
    ASSERT_TRUE(attributes->itemTemplate());
    EXPECT_EQ(attributes->itemTemplate()->name(), QStringLiteral("Mine"));
    EXPECT_EQ(
        VLLibraryObject::dictionaryForPropertyListSerialization(attributes->propertyListRepresentation()),
        stored);
}

TEST(VLFeedTests, AnIdentifierThatIsNoUUIDNamesNoLibraryFolder)
{
    const auto feed = VLLibraryObject::create<VLFeed>();
    EXPECT_EQ(feed->libraryFileURL().toLocalFile(), VLLibraryManager::sharedManager().feedDataFolderPath() +
                                                        u'/' + feed->libraryObjectIdentifier() +
                                                        QStringLiteral(".vlfeed"));
    EXPECT_EQ(feed->feedAttributes()->libraryFileURL().fileName(), QStringLiteral("Feed Attributes"));
    for (const QString &identifier : {QStringLiteral("../../x"), QStringLiteral("ABC"), QString()}) {
        feed->setLibraryObjectIdentifier(identifier);
        EXPECT_TRUE(feed->libraryFileURL().isEmpty()) << identifier.toStdString();
        EXPECT_TRUE(feed->feedAttributes()->libraryFileURL().isEmpty());
    }
}

TEST(VLFeedTests, LoadDataReportsWhetherTheFeedFileCanBeRead)
{
    ASSERT_TRUE(QDir().mkpath(VLLibraryManager::sharedManager().libraryFolderPath()));
    const auto folder = VLLibraryObject::create<VLFolder>();
    folder->setName(QStringLiteral("Load Test"));
    const QString directory = folder->absoluteFilename();
    ASSERT_TRUE(QFileInfo(directory).isDir());

    const QString target = VLTest::makeTemporaryFolder() + QStringLiteral("/target.xml");
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<rss version=\"2.0\"/>");
    file.close();
    ASSERT_TRUE(QFile::link(target, directory + QStringLiteral("/linked.xml")));
    ASSERT_TRUE(
        QFile::link(directory + QStringLiteral("/gone.xml"), directory + QStringLiteral("/dangling.xml")));
    ASSERT_TRUE(QFile::copy(target, directory + QStringLiteral("/plain.xml")));
    ASSERT_TRUE(QDir().mkdir(directory + QStringLiteral("/sub.xml")));

    struct Case
    {
        const char *filename;
        bool loads;
    };
    for (const Case &c : {Case{"plain.xml", true}, Case{"linked.xml", true}, Case{"dangling.xml", false},
                          Case{"missing.xml", false}, Case{"sub.xml", false}}) {
        const auto feed = VLLibraryObject::create<VLFeed>();
        feed->setFilename(QString::fromUtf8(c.filename));
        folder->insertObjectInItemsAtIndex(feed, 0);
        VLLogCapture log;
        VLError error;
        EXPECT_EQ(feed->loadData(&error), c.loads) << c.filename;
        EXPECT_EQ(error.isNull(), c.loads) << c.filename;
        EXPECT_EQ(log.lines().filter(QStringLiteral("Error loading feed at path ")).size(), c.loads ? 0 : 1)
            << c.filename;
    }
    const auto linked = VLLibraryObject::create<VLFeed>();
    linked->setFilename(QStringLiteral("linked.xml"));
    folder->insertObjectInItemsAtIndex(linked, 0);
    EXPECT_EQ(linked->velmorAbsoluteFilename(), directory + QStringLiteral("/linked.xml"));
    EXPECT_EQ(linked->absoluteFilename(), target);
}

} // namespace
