/*
 * Checks the replacing of one address prefix by another throughout a feed. The static rules are
 * tested on bare strings and URLs first; then a sheet is filled in and run on a feed that carries
 * the old prefix in many places. Addresses must always change, running text only when the
 * descriptions box is ticked, and drafts must change along with their items. The sheet reports
 * through a callback: 1 after replacing, 0 after cancelling, and nothing while it stays open.
 */
#include "VLLibraryWindowTestFixture.h"

#include "feedxml/VLMediaItemAttributes.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "librarywindow/VLReplaceLinksController.h"
#include "model/VLCategory.h"
#include "model/VLFeedCloud.h"
#include "model/VLFeedImage.h"
#include "model/VLItemEnclosure.h"
#include "model/VLXMLStylesheet.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

// The old prefix appears in mixed case, as a whole value, inside running text and as the start of
// the longer word "showcase". The image URL and the second item's guid do not contain it and must
// come through unchanged.
const QByteArray ReplaceLinksFeed = R"(<?xml version="1.0" encoding="UTF-8"?>
<?xml-stylesheet type="text/css" href="https://example.com/show/style.css"?>
<rss version="2.0" xmlns:itunes="http://www.itunes.com/dtds/podcast-1.0.dtd" xmlns:media="http://search.yahoo.com/mrss/">
<channel><title>Show</title><link>https://example.com/show/</link>
<description>See https://EXAMPLE.com/show/about</description>
<category domain="HTTPS://EXAMPLE.COM/show/cats">Cat</category>
<cloud domain="https://example.com/show" port="80" path="/rpc" registerProcedure="p" protocol="xml-rpc"/>
<image><url>https://img.example.org/i.png</url><title>Show</title><link>https://example.com/show/</link></image>
<itunes:image href="https://example.com/show/art.png"/>
<itunes:summary>Listen at https://example.com/show/</itunes:summary>
<item><title>One</title><link>https://example.com/showcase/1</link><guid>HTTPS://EXAMPLE.COM/show/1</guid>
<description>Go to https://example.com/show/1</description>
<enclosure url="https://example.com/show/1.mp3" length="1" type="audio/mpeg"/>
<comments>https://example.com/show/1#c</comments>
<category domain="https://example.com/show/tags">t</category>
<itunes:image href="https://example.com/show/1.png"/>
<media:thumbnail url="https://example.com/show/1.jpg"/>
</item>
<item><title>Two</title><guid isPermaLink="false">tag:example.com,2026:two</guid></item>
</channel></rss>
)";

} // namespace

TEST(VLReplaceLinksRules, PrefixesMatchIgnoringCaseWithoutBoundaries)
{
    const QString oldPrefix = QStringLiteral("https://example.com/show");
    const QString newPrefix = QStringLiteral("https://new.example.net/cast");
    // The prefix need not end at a path separator: "show" is cut from "showcase" and "cast" is put
    // before the remaining "case", which gives "castcase".
    EXPECT_EQ(VLReplaceLinksController::newURLForURL(QUrl("https://example.com/showcase/a"), oldPrefix, newPrefix),
              QUrl("https://new.example.net/castcase/a"));
    EXPECT_EQ(VLReplaceLinksController::newURLForURL(QUrl("https://other.org/show"), oldPrefix, newPrefix),
              QUrl("https://other.org/show"));
    EXPECT_EQ(VLReplaceLinksController::newURLForURL(QUrl(), oldPrefix, newPrefix), QUrl());
    // The prefix rule ignores case but applies only at the very start of the text, so the same
    // address after "see " is left alone. The occurrences rule, checked last, replaces it wherever
    // it stands.
    EXPECT_EQ(VLReplaceLinksController::textWithReplacedPrefix("HTTPS://EXAMPLE.COM/show/1", oldPrefix, newPrefix),
              QStringLiteral("https://new.example.net/cast/1"));
    EXPECT_EQ(VLReplaceLinksController::textWithReplacedPrefix("see https://example.com/show", oldPrefix, newPrefix),
              QStringLiteral("see https://example.com/show"));
    EXPECT_EQ(VLReplaceLinksController::textWithReplacedOccurrences(
                  "a https://Example.com/show/x b https://example.com/show", oldPrefix, newPrefix),
              QStringLiteral("a https://new.example.net/cast/x b https://new.example.net/cast"));
}

class VLReplaceLinksControllerTest : public VLLibraryWindowTestFixture
{
protected:
    std::shared_ptr<VLFeed> podcast()
    {
        auto feed = placedFeed(*m_folder, QStringLiteral("show.xml"), ReplaceLinksFeed);
        // An ASSERT cannot be used here, because it returns without a value and this helper
        // returns the feed.
        EXPECT_TRUE(feed->useiTunesExtension());
        feed->setUseMediaExtension(true);
        // A draft of the first item, as an open editor leaves it.
        auto draft = feed->objectInItemsAtIndex(0)->copy();
        feed->addDraft(draft);
        EXPECT_TRUE(draft->writeDraftToURL(draft->draftsFileURL(), nullptr));
        // With the undo stack empty, an undoable action found after the replacement can only come
        // from the replacement itself.
        undoManager().removeAllActions();
        return feed;
    }

    void replace(const std::shared_ptr<VLFeed> &feed, bool descriptions)
    {
        VLReplaceLinksController sheet;
        // A value of -1 means that the callback has not run; the sheet itself passes 0 or 1.
        int response = -1;
        sheet.showSheetOnWindow(&window(), feed, [&response](int r) { response = r; });
        sheet.findField()->setText(QStringLiteral("https://example.com/show"));
        sheet.replaceField()->setText(QStringLiteral("https://new.example.net/cast"));
        sheet.descriptionsCheckBox()->setChecked(descriptions);
        // The sheet's action is called directly, and the response is expected as soon as it
        // returns, without an event loop in between.
        sheet.replaceLinks();
        EXPECT_EQ(response, 1);
    }
};

TEST_F(VLReplaceLinksControllerTest, WithoutDescriptionsEveryAddressButTheTextsChanges)
{
    auto feed = podcast();
    replace(feed, false);
    // The expected values are this prefix plus whatever followed the old one. The cloud's domain
    // was exactly the old prefix, so nothing is added there.
    const QString next = QStringLiteral("https://new.example.net/cast");

    EXPECT_EQ(feed->link(), QUrl(next + "/"));
    EXPECT_EQ(feed->image()->link(), QUrl(next + "/"));
    EXPECT_EQ(feed->image()->url(), QUrl("https://img.example.org/i.png"));
    EXPECT_EQ(feed->categories().value(0)->domain(), next + "/cats");
    EXPECT_EQ(feed->cloud()->domain(), next);
    EXPECT_EQ(feed->stylesheets().value(0)->URL(), QUrl(next + "/style.css"));
    EXPECT_EQ(feed->iTunesAttributes()->imageURL(), QUrl(next + "/art.png"));
    // The old address in running text keeps even its odd capitals, which shows that the text was
    // not touched at all.
    EXPECT_EQ(feed->descriptionText(), QStringLiteral("See https://EXAMPLE.com/show/about"));
    EXPECT_EQ(feed->iTunesAttributes()->summary(), QStringLiteral("Listen at https://example.com/show/"));

    const auto item = feed->objectInItemsAtIndex(0);
    EXPECT_EQ(item->link(), QUrl(next + "case/1"));
    EXPECT_EQ(item->guid(), next + "/1");
    EXPECT_EQ(item->enclosure()->url(), QUrl(next + "/1.mp3"));
    EXPECT_EQ(item->comments(), QUrl(next + "/1#c"));
    EXPECT_EQ(item->categories().value(0)->domain(), next + "/tags");
    EXPECT_EQ(item->iTunesAttributes()->imageURL(), QUrl(next + "/1.png"));
    EXPECT_EQ(item->mediaAttributes()->thumbnailURL(), QUrl(next + "/1.jpg"));
    EXPECT_EQ(item->descriptionText(), QStringLiteral("Go to https://example.com/show/1"));
    EXPECT_EQ(feed->objectInItemsAtIndex(1)->guid(), QStringLiteral("tag:example.com,2026:two"));

    // The draft follows its item, in memory and on disk.
    const auto draft = feed->existingDraftForItem(item);
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->enclosure()->url(), QUrl(next + "/1.mp3"));
    EXPECT_TRUE(QFileInfo::exists(draft->draftsFileURL().toLocalFile()));
    // A second file in the drafts folder would mean that the changed draft had been written beside
    // the old one instead of replacing it.
    EXPECT_EQ(QDir(QFileInfo(draft->draftsFileURL().toLocalFile()).path()).entryList(QDir::Files).size(), 1);

    // The replacement cannot be undone, and the feed file already holds the new addresses when the
    // sheet is done.
    EXPECT_FALSE(undoManager().canUndo());
    EXPECT_TRUE(fileBytes(feed->absoluteFilename()).contains("https://new.example.net/cast/1.mp3"));
}

TEST_F(VLReplaceLinksControllerTest, DescriptionsChangeWhenAsked)
{
    auto feed = podcast();
    replace(feed, true);
    // The address stands in the middle of the sentence, so these texts need the replacement of
    // occurrences; the prefix rule would leave them as they are.
    EXPECT_EQ(feed->descriptionText(), QStringLiteral("See https://new.example.net/cast/about"));
    EXPECT_EQ(feed->iTunesAttributes()->summary(), QStringLiteral("Listen at https://new.example.net/cast/"));
    EXPECT_EQ(feed->objectInItemsAtIndex(0)->descriptionText(), QStringLiteral("Go to https://new.example.net/cast/1"));
}

TEST_F(VLReplaceLinksControllerTest, AMissingAddressKeepsTheSheetOpenAndTheFeedAsItWas)
{
    auto feed = podcast();
    // The bytes of the file are compared, so even a rewrite that changed nothing but the
    // formatting would be noticed.
    const QByteArray before = fileBytes(feed->absoluteFilename());
    VLReplaceLinksController sheet;
    int response = -1;
    sheet.showSheetOnWindow(&window(), feed, [&response](int r) { response = r; });
    sheet.findField()->setText(QStringLiteral("https://example.com/show"));
    // The replacement field was never filled in, so this call must neither run the callback nor
    // close the sheet.
    sheet.replaceLinks();
    EXPECT_EQ(response, -1);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(fileBytes(feed->absoluteFilename()), before);
    sheet.cancel();
    EXPECT_EQ(response, 0);
    // The sheet keeps what was typed for the next time.
    EXPECT_EQ(sheet.findField()->text(), QStringLiteral("https://example.com/show"));
}
