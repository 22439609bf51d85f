/*
 * Checks the rules behind the item editor's fields by calling their helpers directly, with no
 * editor open. Categories, completion sources, uploaded files and feed attributes are built by
 * hand, and the returned lists, strings and upload objects are compared with literal or
 * helper-made values. The completion rules are tested twice: as a static function of values and
 * extras, and as an object that reads a feed and keeps what it read. That second test needs the
 * fixture's feed with its three items, while the others run without it.
 */
#include "VLItemEditorTestFixture.h"

#include "editors/VLDescriptionFormats.h"
#include "editors/VLDescriptionUpload.h"
#include "editors/VLItemCategoriesMenu.h"
#include "editors/VLItemFieldCompletions.h"
#include "model/VLCategory.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLItemEnclosure.h"
#include "model/VLStringFileNames.h"
#include "model/VLStringHTMLParagraphs.h"
#include "publishing/VLFileUpload.h"
#include "servers/VLFileServer.h"

#include <gtest/gtest.h>

namespace {

using Entry = VLItemCategoriesMenu::Entry;

// The name may be null, which makes an untitled category. The menu test makes R&B in two separate
// calls, so a match between item and feed is expected whichever call produced the object.
std::shared_ptr<VLCategory> category(const QString &name, const QString &domain = {})
{
    return VLCategory::categoryWithName(name, domain);
}

// Flattens the entries so that one comparison covers order, separators and check marks: a
// separator becomes "-" and a checked entry gets " *". Other differences in kind are lost here,
// which is why the menu test looks at one entry's kind separately.
QStringList titles(const QList<Entry> &entries)
{
    QStringList result;
    for (const Entry &entry : entries)
        result.append(entry.kind == Entry::Separator ? u"-"_qs : entry.title + (entry.checked ? u" *"_qs : u""_qs));
    return result;
}

TEST(VLItemCategoriesMenuTest, EntriesSortPlainlyNumberUntitledOnesAndCheckTheItemsCategories)
{
    const auto beta = category(u"beta"_qs);
    const auto alpha = category(u"Alpha"_qs);
    // Both untitled categories have a null name. The domain of the second one keeps the two from
    // being equal in name and domain.
    const auto untitledA = category(QString());
    const auto untitledB = category(QString(), u"d"_qs);
    const auto rock = category(u"R&B"_qs);
    const QList<std::shared_ptr<VLCategory>> feedCategories{beta, untitledA, alpha, rock, untitledB};

    // Plain comparison puts upper case first; the untitled ones are counted in the menu's order.
    EXPECT_EQ(titles(VLItemCategoriesMenu::entries(feedCategories, {beta, category(u"R&B"_qs)})),
              (QStringList{u"Categories"_qs, u"No Category"_qs, u"-"_qs, u"Untitled Category 1"_qs,
                           u"Untitled Category 2"_qs, u"Alpha"_qs, u"R&B *"_qs, u"beta *"_qs, u"-"_qs,
                           u"Edit Categories..."_qs}));
    // An item without categories has No Category on; a feed without categories has no second separator.
    EXPECT_EQ(titles(VLItemCategoriesMenu::entries({}, {})),
              (QStringList{u"Categories"_qs, u"No Category *"_qs, u"-"_qs, u"Edit Categories..."_qs}));
    // Index 5 follows from the order checked above: the heading is 0, No Category 1, the separator
    // 2, the two untitled categories 3 and 4, so Alpha is 5. The entry must carry the feed's own
    // category object, not just its title.
    const QList<Entry> entries = VLItemCategoriesMenu::entries(feedCategories, {});
    EXPECT_EQ(entries.at(5).category, alpha);
    EXPECT_EQ(entries.at(5).kind, Entry::Category);
}

TEST(VLItemCategoriesMenuTest, TokenCompletionsKeepTheTypedPrefixAndSkipTokensAlreadyThere)
{
    // Matching ignores case, but the result keeps the letters already typed: "po" with "Podcasts"
    // gives "podcasts". Poetry matches too and is left out because it is already a token.
    const QList<std::shared_ptr<VLCategory>> feedCategories{category(u"Podcasts"_qs), category(u"Politics"_qs),
                                                            category(u"Poetry"_qs), category(u"Music"_qs)};
    EXPECT_EQ(VLItemCategoriesMenu::tokenCompletions(u"po"_qs, feedCategories, {u"Poetry"_qs}),
              (QStringList{u"podcasts"_qs, u"politics"_qs}));
    EXPECT_EQ(VLItemCategoriesMenu::tokenCompletions(u"xy"_qs, feedCategories, {}), QStringList());
}

TEST(VLItemFieldCompletionsTest, CompletionsComeInTheOrderOfTheirSources)
{
    // The repeated link is deliberate: values from the items come back as given, duplicates
    // included, ahead of the feed link and the enclosure URL. The author address in the extras
    // must not turn up among the links.
    const QStringList values{u"https://a.example/1"_qs, u"https://a.example/1"_qs};
    VLItemFieldCompletions::Extras extras;
    extras.authorAddresses = {u"me@example.com"_qs};
    extras.feedLink = QUrl(u"https://feed.example/"_qs);
    extras.enclosureURL = QUrl(u"https://cdn.example/e.mp3"_qs);
    EXPECT_EQ(VLItemFieldCompletions::completions(u"link"_qs, values, extras),
              (QStringList{u"https://a.example/1"_qs, u"https://a.example/1"_qs, u"https://feed.example/"_qs,
                           u"https://cdn.example/e.mp3"_qs}));
    EXPECT_EQ(VLItemFieldCompletions::completions(u"author"_qs, {u"Ann"_qs}, extras),
              (QStringList{u"Ann"_qs, u"me@example.com"_qs}));
    // The values are empty here, so the single completion comes from the extras. These keys take
    // the feed link but not the enclosure URL, although it is set.
    for (const char *key : {"comments", "guid", "enclosure.url", "sourceURL"})
        EXPECT_EQ(VLItemFieldCompletions::completions(QString::fromLatin1(key), {}, extras),
                  QStringList{u"https://feed.example/"_qs})
            << key;
    EXPECT_EQ(VLItemFieldCompletions::completions(u"title"_qs, {u"T"_qs}, extras), QStringList{u"T"_qs});
    // Unset extras add nothing, so an empty QUrl must not appear as an empty completion.
    EXPECT_EQ(VLItemFieldCompletions::completions(u"link"_qs, {}, {}), QStringList());
}

class VLItemFieldCompletionsFeedTest : public VLItemEditorTestFixture
{
};

TEST_F(VLItemFieldCompletionsFeedTest, ValuesAreReadOncePerKeyUntilTheFeedsItemsChange)
{
    // One object is used through the whole test because the values it has read are kept in it. A
    // new object would read the feed again and hide a stale value.
    VLItemFieldCompletions completions(m_feed);
    EXPECT_EQ(completions.possibleValuesForFieldWithKey(u"title"_qs), (QStringList{u"One"_qs, u"Two"_qs, u"Three"_qs}));
    EXPECT_EQ(completions.possibleValuesForFieldWithKey(u"link"_qs).first(), u"https://example.com/1"_qs);
    // Items without a value there, and keys no field has, give nothing.
    EXPECT_EQ(completions.possibleValuesForFieldWithKey(u"comments"_qs), QStringList());
    EXPECT_EQ(completions.possibleValuesForFieldWithKey(u"enclosure.url"_qs), QStringList());
    EXPECT_EQ(completions.possibleValuesForFieldWithKey(u"nonsense"_qs), QStringList());

    // A value changed in place is not seen until the feed says its items changed.
    m_feed->items().first()->setTitle(u"Uno"_qs);
    EXPECT_EQ(completions.possibleValuesForFieldWithKey(u"title"_qs).first(), u"One"_qs);
    // The title is set before the item is added, so the item is complete when the feed reports the
    // change and the values are read again.
    const std::shared_ptr<VLFeedItem> added = VLFeedItem::initWithFeed(m_feed);
    added->setTitle(u"Four"_qs);
    m_feed->addItem(added);
    // Adding an item drops all values kept for the key, so the earlier rename shows up together
    // with the new title. The four are Uno, Two, Three and Four. The position of the new one is
    // left open by using contains.
    const QStringList titlesNow = completions.possibleValuesForFieldWithKey(u"title"_qs);
    EXPECT_TRUE(titlesNow.contains(u"Uno"_qs));
    EXPECT_TRUE(titlesNow.contains(u"Four"_qs));
    EXPECT_EQ(titlesNow.size(), 4);
}

TEST(VLDescriptionFormatsTest, ConversionsGoThroughHTML)
{
    // The number arguments are the source and target formats: 0 is HTML, 1 plain text and 2
    // Markdown.
    const QString html = u"<p>One</p>\n<p>Two<br />\nlines</p>"_qs;
    const QString text = VLDescriptionFormats::convertedText(html, 0, 1);
    EXPECT_FALSE(text.contains(u'<'));
    // The way back is compared with the paragraph helper's result for the text, not with the
    // starting HTML, because a round trip need not give the same markup.
    EXPECT_EQ(VLDescriptionFormats::convertedText(text, 1, 0), VLString::stringByAddingHTMLParagraphsAndLineBreaks(text));
    EXPECT_EQ(VLDescriptionFormats::convertedText(u"**b**"_qs, 2, 0).trimmed(), u"<p><strong>b</strong></p>"_qs);
    // Null text must come back empty but not null, even when source and target format are the
    // same.
    EXPECT_TRUE(VLDescriptionFormats::convertedText(QString(), 0, 0).isEmpty());
    EXPECT_FALSE(VLDescriptionFormats::convertedText(QString(), 0, 0).isNull());
}

TEST(VLDescriptionUploadTest, TheInsertedElementDependsOnTheFileAndTheFeed)
{
    VLDescriptionUpload::UploadedFile image;
    // The address and the file name need different escaping. In the address %22 stays as it is and
    // the ampersand becomes &amp;amp;, while the quote in the file name becomes &amp;quot; in the
    // alt text. The alt text is the local file name without its extension.
    image.address = QUrl(u"https://site.example/img/a%22b&c.png"_qs);
    image.localPath = u"/tmp/a\"b&c.png"_qs;
    image.isImage = true;
    image.imageSize = QSize(640, 480);
    EXPECT_EQ(VLDescriptionUpload::insertionForUploadedFile(image, false, false).tag.HTMLString(),
              u"<img src=\"https://site.example/img/a%22b&amp;c.png\" alt=\"a&quot;b&amp;c\" width=\"640\" height=\"480\"/>"_qs);
    // An image that cannot be read gets no size at all.
    image.imageSize.reset();
    EXPECT_EQ(VLDescriptionUpload::insertionForUploadedFile(image, false, false).tag.HTMLString(),
              u"<img src=\"https://site.example/img/a%22b&amp;c.png\" alt=\"a&quot;b&amp;c\"/>"_qs);

    // A page gives a bare address only when both flags are true. With either one alone it becomes
    // a link whose text is the display name, escaped for HTML.
    VLDescriptionUpload::UploadedFile page;
    page.address = QUrl(u"https://site.example/notes.html"_qs);
    page.localPath = u"/tmp/notes.html"_qs;
    page.displayName = u"R&D notes.html"_qs;
    page.isHTML = true;
    const VLDescriptionUpload::Insertion address = VLDescriptionUpload::insertionForUploadedFile(page, true, true);
    // Stops the test here if there is no plain text, because the next line dereferences the
    // optional.
    ASSERT_TRUE(address.plainText);
    EXPECT_EQ(*address.plainText, u"https://site.example/notes.html"_qs);
    for (const auto &[sparkle, empty] : {std::pair{true, false}, std::pair{false, true}}) {
        const VLDescriptionUpload::Insertion link = VLDescriptionUpload::insertionForUploadedFile(page, sparkle, empty);
        EXPECT_FALSE(link.plainText);
        EXPECT_EQ(link.tag.HTMLString(), u"<a href=\"https://site.example/notes.html\">R&amp;D notes.html</a>"_qs);
    }
}

TEST(VLDescriptionUploadTest, ImagesGoToTheImagesServerAndOtherFilesToTheFeedServer)
{
    const auto attributes = VLLibraryObject::create<VLFeedAttributes>();
    // Servers are compared as shared pointers, so these checks are about which object was chosen,
    // not about equal settings. The two paths differ for the same purpose.
    const std::shared_ptr<VLServer> feedServer = VLFileServer::fileServer();
    const std::shared_ptr<VLServer> imagesServer = VLFileServer::fileServer();
    attributes->setServer(feedServer);
    attributes->setServerPath(u"feeds"_qs);
    attributes->setImagesServer(imagesServer);
    attributes->setImagesPath(u"pictures"_qs);
    // The upper-case extension must still count as an image. The expected online name comes from
    // the same sanitizing helper, so this pins that the helper is applied to the file name, not
    // what it returns.
    const std::shared_ptr<VLFileUpload> picture =
        VLDescriptionUpload::fileUploadForPath(u"/tmp/My Photo?.JPG"_qs, *attributes);
    EXPECT_EQ(picture->server(), imagesServer);
    EXPECT_EQ(picture->serverPath(), u"pictures"_qs);
    EXPECT_EQ(picture->serverFilename(), VLString::stringSanitizedForOnlineFileName(u"My Photo?.JPG"_qs));
    const std::shared_ptr<VLFileUpload> document = VLDescriptionUpload::fileUploadForPath(u"/tmp/a.pdf"_qs, *attributes);
    EXPECT_EQ(document->server(), feedServer);
    EXPECT_EQ(document->serverPath(), u"feeds"_qs);
    // Without an images server of its own the feed server takes the images.
    attributes->setImagesServer(nullptr);
    EXPECT_EQ(VLDescriptionUpload::destinationForFile(true, *attributes).server, feedServer);
}

} // namespace
