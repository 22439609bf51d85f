/*
 * Checks the podcast attributes of a channel in their two stored forms: the property list file in
 * the feed's library folder, which holds the identity and the artwork upload record, and the
 * iTunes elements of the feed XML, which hold the values a podcast directory reads. Small helpers
 * build an upload record or a chosen category and turn attributes into element text, and the tests
 * compare the results with literal values. Other tests cover copying, validation and removal,
 * where owner, categories and upload record must point back at the attributes that hold them.
 * Tests that leave actions in the shared undo manager empty it at their end, since there is no
 * fixture to do so.
 */
#include "VLTestSupport.h"
#include "VLiTunesElements.h"

#include "feedxml/VLiTunesCategory.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "feedxml/VLiTunesOwner.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLLibraryManager.h"
#include "platform/VLPropertyList.h"
#include "platform/VLUndoManager.h"
#include "publishing/VLiTunesImageUpload.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

const QUrl ArtworkURL(QStringLiteral("https://example.com/art/cover.jpg"));

// A fixed identifier lets the tests tell a record that kept its identity through reading and
// writing from one that was given a new identifier.
const QString UploadIdentifier = QStringLiteral("0F8E6C53-8C8A-4C64-9B0E-57E6C86A4F17");

// An upload record as another installation writes it: a nested null marker and a flag.
std::shared_ptr<VLiTunesImageUpload> uploadRecord()
{
    // The record is built from its stored keys, not through setters, so the tests also cover how
    // the keys map to the accessors: lastKnownFilename, for one, is what localFilename returns.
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
    // A failed ASSERT returns from this helper and not from the calling test; it protects the
    // lines below from a null record.
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->localFilename(), QStringLiteral("/home/someone/Pictures/cover.png"));
    EXPECT_EQ(upload->serverPath(), QStringLiteral("images"));
    EXPECT_EQ(upload->serverFilename(), QStringLiteral("cover.png"));
    EXPECT_TRUE(upload->uploadNextTime());
    // The pointer back must name exactly these attributes, which is how a record shared between a
    // source and its copy would be noticed.
    EXPECT_EQ(upload->iTunesAttributes(), &attributes);
}

TEST(VLiTunesChannelAttributesTest, LibraryFileLiesInTheFeedsLibraryFolder)
{
    const auto attributes = VLLibraryObject::create<VLiTunesChannelAttributes>();
    // The file's place is derived from the feed, so attributes without a feed have an empty URL.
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
    // These values are set so that any of them reaching the file would show up as an additional
    // key in the counts below.
    attributes->setKeywords(QStringLiteral("tech, news"));
    attributes->setImageURL(ArtworkURL);
    attributes->setExplicitFlag(VLiTunesAttributes::Clean);
    attributes->setPodcastType(VLiTunesChannelAttributes::SerialPodcastType);

    VLError error;
    ASSERT_TRUE(attributes->writeToURL(QUrl::fromLocalFile(path), &error)) << error.toString().toStdString();
    // The file is read by Python's parser and not by the code that wrote it, so an error made
    // alike in writing and reading cannot hide here.
    QJsonObject stored = VLTest::readPropertyListWithPython(path);
    EXPECT_EQ(stored.value(QStringLiteral("libraryObjectIdentifier")).toString(),
              attributes->libraryObjectIdentifier());
    EXPECT_EQ(stored.value(QStringLiteral("libraryObjectAppVersion")).toInt(), 372);
    // A missing upload record is stored as a marker string under its key, and the key is not left
    // out.
    EXPECT_EQ(stored.value(QStringLiteral("imageUpload")).toString(), QStringLiteral("$VLNULL$"));
    // The exact count is what proves that author, keywords, image URL, explicit flag and podcast
    // type stayed out: only the identifier, the app version and the upload record are present.
    EXPECT_EQ(stored.size(), 3);

    attributes->setImageUpload(uploadRecord());
    ASSERT_TRUE(attributes->writeToURL(QUrl::fromLocalFile(path), &error)) << error.toString().toStdString();
    stored = VLTest::readPropertyListWithPython(path);
    const QJsonObject upload = stored.value(QStringLiteral("imageUpload")).toObject();
    EXPECT_EQ(upload.value(QStringLiteral("libraryObjectIdentifier")).toString(), UploadIdentifier);
    // The marker is used inside the nested record as well, so an empty server keeps its key there
    // too.
    EXPECT_EQ(upload.value(QStringLiteral("server")).toString(), QStringLiteral("$VLNULL$"));
    EXPECT_EQ(upload.value(QStringLiteral("serverPath")).toString(), QStringLiteral("images"));
    EXPECT_EQ(upload.value(QStringLiteral("uploadNextTime")).toVariant(), QVariant(1));
    // Still three keys: the record replaces the marker under imageUpload and adds nothing beside
    // it.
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
    // The identifier comes from the file; a newly created object would have one of its own, as the
    // copy test below shows.
    EXPECT_EQ(read->libraryObjectIdentifier(), written->libraryObjectIdentifier());
    EXPECT_EQ(read->libraryObjectAppVersion(), 372);
    expectUploadRecord(*read);
    EXPECT_EQ(read->imageUpload()->libraryObjectIdentifier(), UploadIdentifier);

    // Written back, the record is unchanged.
    ASSERT_TRUE(read->writeToURL(url, &error));
    const auto again = VLLibraryObject::initWithFileAtURL<VLiTunesChannelAttributes>(url, &error);
    ASSERT_TRUE(again);
    expectUploadRecord(*again);
    // Comparing the complete property lists covers the keys that expectUploadRecord does not look
    // at, such as the identifier and the null server.
    EXPECT_EQ(again->imageUpload()->propertyListRepresentation(),
              written->imageUpload()->propertyListRepresentation());

    const QUrl missing = QUrl::fromLocalFile(VLTest::makeTemporaryFolder() + QStringLiteral("/none"));
    // A file that cannot be read gives no object, and the reason is reported through the error
    // argument.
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
    // Completion and the new feed URL are given values other than their defaults, so that finding
    // the defaults in the copy proves they were left out.
    source->setComplete(true);
    source->setStoreNewFeedURL(QUrl(QStringLiteral("https://example.com/new.xml")));

    const auto copy = source->copy();
    EXPECT_NE(copy->libraryObjectIdentifier(), source->libraryObjectIdentifier());
    // The copy belongs to no feed until setFeed is called on it, and the source keeps its own.
    EXPECT_EQ(copy->feed(), nullptr);
    EXPECT_EQ(source->feed(), feed.get());
    EXPECT_EQ(copy->author(), QStringLiteral("Someone"));
    EXPECT_EQ(copy->subtitle(), QStringLiteral("Weekly"));
    EXPECT_EQ(copy->summary(), QStringLiteral("A show about things."));
    EXPECT_EQ(copy->keywords(), QStringLiteral("things, stuff"));
    EXPECT_EQ(copy->storedImageURL(), ArtworkURL);
    EXPECT_EQ(copy->explicitFlag(), VLiTunesAttributes::Explicit);
    EXPECT_TRUE(copy->blockFlag());
    EXPECT_EQ(copy->podcastType(), VLiTunesChannelAttributes::SerialPodcastType);
    // The copy has a record of its own that points back at it.
    expectUploadRecord(*copy);
    // A record has one pointer back to its attributes, so sharing it would leave either the source
    // or the copy with a record that names the other.
    EXPECT_NE(copy->imageUpload(), source->imageUpload());
    EXPECT_EQ(source->imageUpload()->iTunesAttributes(), source.get());
    EXPECT_FALSE(copy->complete());
    EXPECT_TRUE(copy->storeNewFeedURL().isEmpty());

    copy->setAuthor(QStringLiteral("Someone else"));
    EXPECT_EQ(source->author(), QStringLiteral("Someone"));

    // Empty keywords are kept as none.
    copy->setKeywords(QStringLiteral(""));
    // Qt tells a null string from an empty one. The setter turns "" into null, so code that tests
    // isNull sees no keywords.
    EXPECT_TRUE(copy->keywords().isNull());
}

std::string channelElements(const VLiTunesChannelAttributes &attributes)
{
    return writtenITunesElements([&](VLXMLWriterElement &channel) { attributes.writeToElement(channel); })
        .toStdString();
}

// Both names must be known ones, because the lookup results are used without a null check. Copies
// are taken at both levels, so the known categories stay unchanged, and the undo manager is
// removed before the insertion so that it is not recorded.
std::shared_ptr<VLiTunesCategory> chosenCategory(const char *text, const char *subcategory = nullptr)
{
    const auto category = VLiTunesCategory::categoryWithText(QString::fromUtf8(text))->copy();
    category->setUndoManager(nullptr);
    if (subcategory)
        category->insertObjectInSubcategoriesAtIndex(
            VLiTunesCategory::subcategoryWithText(QString::fromUtf8(subcategory), *category)->copy(), 0);
    return category;
}

TEST(VLiTunesChannelAttributesTest, WritesTheChannelElementsInOrder)
{
    // A fresh channel says only that it is an episodic podcast that is not blocked.
    const auto attributes = attributesWithoutUndo<VLiTunesChannelAttributes>();
    // Block and type are written even with their default values, while empty values and an unset
    // completion flag write no element at all.
    EXPECT_EQ(channelElements(*attributes),
              "<itunes:block>no</itunes:block><itunes:type>episodic</itunes:type>");

    // An owner with only an address writes only the address.
    attributes->owner()->setEmail(QStringLiteral("me@example.com"));
    EXPECT_EQ(channelElements(*attributes),
              "<itunes:owner><itunes:email>me@example.com</itunes:email></itunes:owner>"
              "<itunes:block>no</itunes:block><itunes:type>episodic</itunes:type>");

    attributes->setAuthor(QStringLiteral("Host"));
    attributes->setImageURL(QUrl(QStringLiteral("https://example.com/cover.jpg")));
    // The ampersand checks escaping in element text; "Society & Culture" below does the same for
    // an attribute value.
    attributes->owner()->setName(QStringLiteral("Owner & Co"));
    attributes->setStoreNewFeedURL(QUrl(QStringLiteral("https://example.com/moved.xml")));
    attributes->setBlockFlag(true);
    attributes->setComplete(true);
    attributes->setCategories({chosenCategory("Society & Culture", "Documentary"), chosenCategory("Comedy")});
    attributes->setPodcastType(VLiTunesChannelAttributes::SerialPodcastType);
    EXPECT_EQ(channelElements(*attributes),
              "<itunes:author>Host</itunes:author><itunes:image href=\"https://example.com/cover.jpg\"/>"
              "<itunes:owner><itunes:name>Owner &amp; Co</itunes:name>"
              "<itunes:email>me@example.com</itunes:email></itunes:owner>"
              "<itunes:new-feed-url>https://example.com/moved.xml</itunes:new-feed-url>"
              "<itunes:block>yes</itunes:block><itunes:complete>yes</itunes:complete>"
              "<itunes:category text=\"Society &amp; Culture\"><itunes:category text=\"Documentary\"/>"
              "</itunes:category><itunes:category text=\"Comedy\"/><itunes:type>serial</itunes:type>");
    // Documentary counts for its category and Comedy, having no subcategory, counts for itself: 1
    // + 1 = 2, although three names are written.
    EXPECT_EQ(attributes->totalCategoriesInUse(), 2);
    // This lookup searches the chosen categories of these attributes and returns the object in the
    // list, not the known category of the same name.
    EXPECT_EQ(attributes->categoryWithText(QStringLiteral("Comedy")),
              attributes->objectInCategoriesAtIndex(1));
}

TEST(VLiTunesChannelAttributesTest, ReadsOwnerFlagsAndNewAddress)
{
    const auto attributes = attributesWithoutUndo<VLiTunesChannelAttributes>();
    // Of two names the later one wins, and the address between them is kept. The unknown child is
    // ignored, and the line breaks and spaces around the new feed URL are removed before it is
    // parsed.
    readITunesElements(*attributes,
                       "<itunes:owner><itunes:name>First</itunes:name><itunes:email>a@example.com"
                       "</itunes:email><itunes:name>Second</itunes:name><other/></itunes:owner>"
                       "<itunes:new-feed-url>\n  https://example.com/new.xml\n</itunes:new-feed-url>");
    EXPECT_EQ(attributes->owner()->name(), QStringLiteral("Second"));
    EXPECT_EQ(attributes->owner()->email(), QStringLiteral("a@example.com"));
    EXPECT_EQ(attributes->owner()->iTunesAttributes(), attributes.get());
    EXPECT_EQ(attributes->storeNewFeedURL(), QUrl(QStringLiteral("https://example.com/new.xml")));

    // The flags are read whatever the case, as the directory's own examples write them.
    const struct
    {
        const char *children;
        bool complete;
        // Compared as plain numbers: serial is 1 and episodic is 0. The unknown type "weekly" ends
        // as 0.
        qint64 podcastType;
    } cases[] = {
        {"<itunes:complete>yes</itunes:complete><itunes:type>serial</itunes:type>", true, 1},
        {"<itunes:complete>Yes</itunes:complete><itunes:type>Serial</itunes:type>", true, 1},
        {"<itunes:complete>no</itunes:complete><itunes:type>episodic</itunes:type>", false, 0},
        {"<itunes:complete/><itunes:type>weekly</itunes:type>", false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.children);
        const auto read = attributesWithoutUndo<VLiTunesChannelAttributes>();
        // Completion starts as the opposite of the expected value, so the element must really set
        // it. This matters for "no" and for the empty element, which have to turn a flag off and
        // not merely leave it alone.
        read->setComplete(!c.complete);
        readITunesElements(*read, c.children);
        EXPECT_EQ(read->complete(), c.complete);
        EXPECT_EQ(read->podcastType(), c.podcastType);
    }
}

TEST(VLiTunesChannelAttributesTest, OwnerValidation)
{
    // Exactly 255 characters, the longest name that is still accepted; one more "a" gives the 256
    // that the message reports.
    const QString longText = QString(255, u'a');
    const struct
    {
        // A name without an address is reported under both keys, since either field can settle it,
        // while an address without a name is fine. The long address is "a@" with 254 letters, 2 +
        // 254 = 256, one over the limit.
        QString name, email;
        QStringList faultyKeys;
        const char *reason;
    } cases[] = {
        {QString(), QStringLiteral("me@example.com"), {}, nullptr},
        {QStringLiteral("Me"),
         QString(),
         {"email", "name"},
         "Enter an email address for the owner or remove the owner name."},
        {QString(), QStringLiteral("me@"), {"email"}, "Enter a valid email address for the owner."},
        {longText, QStringLiteral("me@example.com"), {}, nullptr},
        {longText + u'a',
         QStringLiteral("me@example.com"),
         {"name"},
         "The Podcast Owner Name field can contain a maximum of 255 characters but the current length of "
         "this "
         "field is 256 characters."},
        {QStringLiteral("Me"),
         QStringLiteral("a@") + QString(254, u'b'),
         {"email"},
         "The Podcast Owner Email field can contain a maximum of 255 characters but the current length of "
         "this "
         "field is 256 characters."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.faultyKeys.join(u',').toStdString());
        // The owner stands alone here, without attributes around it, so its validation must not
        // need them.
        VLiTunesOwner owner;
        owner.setName(c.name);
        owner.setEmail(c.email);
        VLValidationErrors errors;
        EXPECT_EQ(owner.isValid(errors), c.faultyKeys.isEmpty());
        // The keys are compared as an ordered list, so an additional fault fails the test as well
        // as a missing one.
        EXPECT_EQ(errors.keys(), c.faultyKeys);
        for (const QString &key : c.faultyKeys) {
            const VLError error = VLValidation::errorForKey(errors, key);
            EXPECT_EQ(error.domain(), QStringLiteral("iTunes"));
            EXPECT_EQ(error.localizedFailureReason(), QString::fromUtf8(c.reason));
        }
    }
    // The values set on the owners above may have left actions in the shared undo manager, which
    // outlives this test.
    VLLibraryManager::undoManager()->removeAllActions();
}

TEST(VLiTunesChannelAttributesTest, ValidationAsksForArtworkCategoriesAndAMove)
{
    const auto feed = VLLibraryObject::create<VLFeed>();
    // The attributes are those the feed holds, so the feed's switch for the extension, set below,
    // decides what their validation asks for.
    const auto &attributes = feed->iTunesAttributes();
    attributes->setUndoManager(nullptr);
    // Without the extension nothing is asked.
    EXPECT_TRUE(attributes->validate());
    EXPECT_TRUE(attributes->errors().isEmpty());

    feed->setUseiTunesExtension(true);
    attributes->owner()->setName(QStringLiteral("Me"));
    EXPECT_FALSE(attributes->validate());
    const VLValidationErrors &errors = attributes->errors();
    // All three faults are reported by a single validation; it does not stop at the first one.
    EXPECT_EQ(errors.keys(), QStringList({"categories", "imageURL", "owner"}));
    EXPECT_EQ(VLValidation::errorForKey(errors, QStringLiteral("imageURL")).localizedDescription(),
              QStringLiteral("No iTunes artwork provided."));
    EXPECT_EQ(VLValidation::errorForKey(errors, QStringLiteral("imageURL")).localizedFailureReason(),
              QStringLiteral("Add some artwork for your podcast in the iTunes Store."));
    EXPECT_EQ(VLValidation::errorForKey(errors, QStringLiteral("categories")).localizedDescription(),
              QStringLiteral("No iTunes category chosen."));
    // The owner's faults are nested as a set of their own under "owner", with the same keys that
    // the owner's validation gives by itself.
    EXPECT_EQ(VLValidation::errorsForKey(errors, QStringLiteral("owner")).keys(),
              QStringList({"email", "name"}));

    // From here on, one line settles each of the three faults: the address that goes with the
    // name, the artwork and a category.
    attributes->owner()->setEmail(QStringLiteral("me@example.com"));
    attributes->setImageURL(QUrl(QStringLiteral("https://example.com/cover.png")));
    attributes->insertObjectInCategoriesAtIndex(chosenCategory("Comedy"), 0);
    EXPECT_TRUE(attributes->validate());

    // A move to where the feed already is: an error, yet the element is still written.
    const QUrl here(QStringLiteral("https://example.com/feed.xml"));
    feed->feedAttributes()->setSourceURL(here);
    attributes->setStoreNewFeedURL(here);
    // Everything else has just passed, so this failure comes from the new feed URL being equal to
    // the feed's source URL.
    EXPECT_FALSE(attributes->validate());
    // The errors are fetched again after the new validation. Note that the key is newFeedURL
    // although the setter is called setStoreNewFeedURL.
    const VLError moved = VLValidation::errorForKey(attributes->errors(), QStringLiteral("newFeedURL"));
    EXPECT_EQ(moved.localizedDescription(),
              QStringLiteral("New Feed URL cannot be the same as the feed's URL."));
    EXPECT_EQ(moved.localizedFailureReason(),
              QStringLiteral("Set the New Feed URL to the URL where the podcast has been moved."));
    // Validation reports but does not filter: writing the elements does not depend on its result.
    EXPECT_NE(channelElements(*attributes).find("<itunes:new-feed-url>https://example.com/feed.xml"),
              std::string::npos);
    VLLibraryManager::undoManager()->removeAllActions();
}

TEST(VLiTunesChannelAttributesTest, ACopyHasOwnerAndCategoriesOfItsOwn)
{
    const auto source = attributesWithoutUndo<VLiTunesChannelAttributes>();
    source->owner()->setName(QStringLiteral("Me"));
    source->setCategories({chosenCategory("News", "Tech News")});
    const auto copy = source->copy();
    EXPECT_NE(copy->owner(), source->owner());
    EXPECT_EQ(copy->owner()->name(), QStringLiteral("Me"));
    EXPECT_EQ(copy->owner()->iTunesAttributes(), copy.get());
    // The owner is a new object with an identifier of its own; only its values are taken over.
    EXPECT_NE(copy->owner()->identifier(), source->owner()->identifier());
    ASSERT_EQ(copy->countOfCategories(), 1);
    const auto category = copy->objectInCategoriesAtIndex(0);
    // Two feeds never share a category: an edit of one would change the other and save the wrong feed.
    EXPECT_NE(category, source->objectInCategoriesAtIndex(0));
    EXPECT_EQ(category->iTunesAttributes(), copy.get());
    EXPECT_EQ(source->objectInCategoriesAtIndex(0)->iTunesAttributes(), source.get());
    ASSERT_EQ(category->countOfSubcategories(), 1);
    // The copy reaches down to the subcategories. VLiTunesCategory::copy alone shares them between
    // the two lists, which would not do here because a subcategory has a single parent.
    EXPECT_NE(category->objectInSubcategoriesAtIndex(0),
              source->objectInCategoriesAtIndex(0)->objectInSubcategoriesAtIndex(0));
    // The copied subcategory must name the copied category as its parent, or it would lead back to
    // the source's attributes.
    EXPECT_EQ(category->objectInSubcategoriesAtIndex(0)->parentCategory(), category);
    VLLibraryManager::undoManager()->removeAllActions();
}

TEST(VLiTunesChannelAttributesTest, RemovingAllPodcastValuesClearsOwnerAndCategories)
{
    const auto feed = VLLibraryObject::create<VLFeed>();
    const auto &attributes = feed->iTunesAttributes();
    attributes->setAuthor(QStringLiteral("Host"));
    attributes->owner()->setName(QStringLiteral("Me"));
    attributes->owner()->setEmail(QStringLiteral("me@example.com"));
    attributes->setCategories({chosenCategory("Comedy")});
    attributes->setStoreNewFeedURL(QUrl(QStringLiteral("https://example.com/new.xml")));
    feed->removeAlliTunesAttributes();
    EXPECT_TRUE(attributes->author().isEmpty());
    // The owner object remains and is emptied, so code that calls owner() afterwards still gets
    // one.
    EXPECT_TRUE(attributes->owner()->isEmpty());
    EXPECT_EQ(attributes->countOfCategories(), 0);
    EXPECT_TRUE(attributes->storeNewFeedURL().isEmpty());
    VLLibraryManager::undoManager()->removeAllActions();
}

} // namespace
