#include "VLTestSupport.h"

#include "feedxml/VLiTunesChannelAttributes.h"
#include "model/VLFeed.h"
#include "platform/VLPropertyList.h"
#include "publishing/VLiTunesImageUpload.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

const QUrl ArtworkURL(QStringLiteral("https://example.com/art/cover.jpg"));

const QString UploadIdentifier = QStringLiteral("0F8E6C53-8C8A-4C64-9B0E-57E6C86A4F17");

// An upload record as another installation writes it: a nested null marker and a flag.
std::shared_ptr<VLiTunesImageUpload> uploadRecord()
{
    return VLLibraryObject::initWithPropertyListRepresentation<VLiTunesImageUpload>({
        {QStringLiteral("libraryObjectIdentifier"), UploadIdentifier},
        {QStringLiteral("lastKnownFilename"), QStringLiteral("/home/someone/Pictures/cover.png")},
        {QStringLiteral("serverPath"), QStringLiteral("images")},
        {QStringLiteral("serverFilename"), QStringLiteral("cover.png")},
        {QStringLiteral("server"), VLPropertyList::null()},
        {QStringLiteral("uploadNextTime"), true},
    });
}

// The record holds the values of uploadRecord and points back at the attributes.
void expectUploadRecord(const VLiTunesAttributes &attributes)
{
    const auto &upload = attributes.imageUpload();
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->localFilename(), QStringLiteral("/home/someone/Pictures/cover.png"));
    EXPECT_EQ(upload->serverPath(), QStringLiteral("images"));
    EXPECT_EQ(upload->serverFilename(), QStringLiteral("cover.png"));
    EXPECT_TRUE(upload->uploadNextTime());
    EXPECT_EQ(upload->iTunesAttributes(), &attributes);
}

TEST(VLiTunesChannelAttributesTest, LibraryFileLiesInTheFeedsLibraryFolder)
{
    const auto attributes = VLLibraryObject::create<VLiTunesChannelAttributes>();
    EXPECT_TRUE(attributes->libraryFileURL().isEmpty());

    const auto feed = VLLibraryObject::create<VLFeed>();
    attributes->setFeed(feed.get());
    ASSERT_FALSE(feed->libraryFileURL().isEmpty());
    EXPECT_EQ(attributes->libraryFileURL().toLocalFile(),
              feed->libraryFileURL().toLocalFile() + QStringLiteral("/iTunes Attributes"));
}

TEST(VLiTunesChannelAttributesTest, FileHoldsTheBaseKeysAndTheUploadRecordOnly)
{
    const QString path = VLTest::makeTemporaryFolder() + QStringLiteral("/iTunes Attributes");
    const auto attributes = VLLibraryObject::create<VLiTunesChannelAttributes>();
    // The podcast's text values live in the feed file, never in this one.
    attributes->setAuthor(QStringLiteral("Someone"));
    attributes->setKeywords(QStringLiteral("tech, news"));
    attributes->setImageURL(ArtworkURL);
    attributes->setExplicitFlag(VLiTunesAttributes::Clean);
    attributes->setPodcastType(VLiTunesChannelAttributes::SerialPodcastType);

    VLError error;
    ASSERT_TRUE(attributes->writeToURL(QUrl::fromLocalFile(path), &error)) << error.toString().toStdString();
    QJsonObject stored = VLTest::readPropertyListWithPython(path);
    EXPECT_EQ(stored.value(QStringLiteral("libraryObjectIdentifier")).toString(),
              attributes->libraryObjectIdentifier());
    EXPECT_EQ(stored.value(QStringLiteral("libraryObjectAppVersion")).toInt(), 372);
    EXPECT_EQ(stored.value(QStringLiteral("imageUpload")).toString(), QStringLiteral("$VLNULL$"));
    EXPECT_EQ(stored.size(), 3);

    attributes->setImageUpload(uploadRecord());
    ASSERT_TRUE(attributes->writeToURL(QUrl::fromLocalFile(path), &error)) << error.toString().toStdString();
    stored = VLTest::readPropertyListWithPython(path);
    const QJsonObject upload = stored.value(QStringLiteral("imageUpload")).toObject();
    EXPECT_EQ(upload.value(QStringLiteral("libraryObjectIdentifier")).toString(), UploadIdentifier);
    EXPECT_EQ(upload.value(QStringLiteral("server")).toString(), QStringLiteral("$VLNULL$"));
    EXPECT_EQ(upload.value(QStringLiteral("serverPath")).toString(), QStringLiteral("images"));
    EXPECT_EQ(upload.value(QStringLiteral("uploadNextTime")).toVariant(), QVariant(1));
    EXPECT_EQ(stored.size(), 3);
}

TEST(VLiTunesChannelAttributesTest, ReadingTheFileRestoresIdentityAndUploadRecord)
{
    const QUrl url =
        QUrl::fromLocalFile(VLTest::makeTemporaryFolder() + QStringLiteral("/iTunes Attributes"));
    const auto written = VLLibraryObject::create<VLiTunesChannelAttributes>();
    written->setImageUpload(uploadRecord());
    VLError error;
    ASSERT_TRUE(written->writeToURL(url, &error));

    const auto read = VLLibraryObject::initWithFileAtURL<VLiTunesChannelAttributes>(url, &error);
    ASSERT_TRUE(read) << error.toString().toStdString();
    EXPECT_EQ(read->libraryObjectIdentifier(), written->libraryObjectIdentifier());
    EXPECT_EQ(read->libraryObjectAppVersion(), 372);
    expectUploadRecord(*read);
    EXPECT_EQ(read->imageUpload()->libraryObjectIdentifier(), UploadIdentifier);

    // Written back, the record is unchanged.
    ASSERT_TRUE(read->writeToURL(url, &error));
    const auto again = VLLibraryObject::initWithFileAtURL<VLiTunesChannelAttributes>(url, &error);
    ASSERT_TRUE(again);
    expectUploadRecord(*again);
    EXPECT_EQ(again->imageUpload()->propertyListRepresentation(),
              written->imageUpload()->propertyListRepresentation());

    const QUrl missing = QUrl::fromLocalFile(VLTest::makeTemporaryFolder() + QStringLiteral("/none"));
    EXPECT_FALSE(VLLibraryObject::initWithFileAtURL<VLiTunesChannelAttributes>(missing, &error));
    EXPECT_FALSE(error.isNull());
}

TEST(VLiTunesChannelAttributesTest, CopyIsIndependentAndLeavesCompletionAndNewFeedURL)
{
    const auto feed = VLLibraryObject::create<VLFeed>();
    const auto source = VLLibraryObject::create<VLiTunesChannelAttributes>();
    source->setFeed(feed.get());
    source->setAuthor(QStringLiteral("Someone"));
    source->setSubtitle(QStringLiteral("Weekly"));
    source->setSummary(QStringLiteral("A show about things."));
    source->setKeywords(QStringLiteral("things, stuff"));
    source->setImageURL(ArtworkURL);
    source->setExplicitFlag(VLiTunesAttributes::Explicit);
    source->setBlockFlag(true);
    source->setPodcastType(VLiTunesChannelAttributes::SerialPodcastType);
    source->setImageUpload(uploadRecord());
    source->setComplete(true);
    source->setStoreNewFeedURL(QUrl(QStringLiteral("https://example.com/new.xml")));

    const auto copy = source->copy();
    EXPECT_NE(copy->libraryObjectIdentifier(), source->libraryObjectIdentifier());
    EXPECT_EQ(copy->feed(), nullptr);
    EXPECT_EQ(source->feed(), feed.get());
    EXPECT_EQ(copy->author(), QStringLiteral("Someone"));
    EXPECT_EQ(copy->subtitle(), QStringLiteral("Weekly"));
    EXPECT_EQ(copy->summary(), QStringLiteral("A show about things."));
    EXPECT_EQ(copy->keywords(), QStringLiteral("things, stuff"));
    EXPECT_EQ(copy->imageURL(), ArtworkURL);
    EXPECT_EQ(copy->explicitFlag(), VLiTunesAttributes::Explicit);
    EXPECT_TRUE(copy->blockFlag());
    EXPECT_EQ(copy->podcastType(), VLiTunesChannelAttributes::SerialPodcastType);
    // The copy has a record of its own that points back at it.
    expectUploadRecord(*copy);
    EXPECT_NE(copy->imageUpload(), source->imageUpload());
    EXPECT_EQ(source->imageUpload()->iTunesAttributes(), source.get());
    EXPECT_FALSE(copy->complete());
    EXPECT_TRUE(copy->storeNewFeedURL().isEmpty());

    copy->setAuthor(QStringLiteral("Someone else"));
    EXPECT_EQ(source->author(), QStringLiteral("Someone"));

    // Empty keywords are kept as none.
    copy->setKeywords(QStringLiteral(""));
    EXPECT_TRUE(copy->keywords().isNull());
}

} // namespace
