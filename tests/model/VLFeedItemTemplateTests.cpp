/*
 * Checks which item template a feed ends up with when an extension is switched on, when a template
 * is changed elsewhere and after an import. A template shared through the library must stay as it
 * was, so a feed that needs other settings gets a copy of its own. SetUp makes a library with one
 * folder and records every announced template change as a pair of template and editor. Tests that
 * look at this record empty it first, because their preparation may post changes too.
 */
#include "VLLibraryTestFixture.h"

#include "feedxml/VLiTunesChannelAttributes.h"
#include "model/VLItemEnclosure.h"
#include "model/VLTemplate.h"

#include <QCoreApplication>

namespace {

// A feed without extensions whose one item has an enclosure, which is what makes an import add the
// enclosure row.
const QByteArray EnclosureFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0"><channel><title>Show</title><link>https://example.com/</link><description>Episodes</description>
<item><title>A</title><guid>a</guid><enclosure url="http://example.com/a.mp3" length="1" type="audio/mpeg"/></item>
</channel></rss>
)";

class VLFeedItemTemplateTest : public VLLibraryTestFixture
{
protected:
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        m_library = installNewLibrary(false);
        m_shows = makeFolder(*m_library, QStringLiteral("Shows"));
        // Only the two addresses are kept. They are compared and not followed, so they may outlive
        // the objects they came from.
        observe(VLItemTemplateDidChangeNotification, [this](const VLNotification &notification) {
            m_posted.append({notification.object, notification.userInfo.value(VLEditor).value<void *>()});
        });
    }

    void TearDown() override
    {
        // Events still waiting are handled here, before the base fixture is taken down.
        QCoreApplication::processEvents();
        VLLibraryTestFixture::TearDown();
    }

    // Announces a change the way an editor does. The editor pointer says who made it, so that a
    // feed can leave out changes it made itself.
    static void postTemplateChange(const std::shared_ptr<VLTemplate> &itemTemplate, void *editor)
    {
        VLNotificationCenter::defaultCenter().postNotification(VLItemTemplateDidChangeNotification,
                                                               itemTemplate.get(),
                                                               {{VLEditor, QVariant::fromValue(editor)}});
    }

    std::shared_ptr<VLLibrary> m_library;
    // The folder in m_library that takes the feeds of every test.
    std::shared_ptr<VLFolder> m_shows;
    // Each posted change: the template and the editor.
    QList<std::pair<const void *, void *>> m_posted;
};

// A feed may hold a shared template only while it fits. The first switch the template lacks gives
// the feed its own copy, and later switches change that copy.
TEST_F(VLFeedItemTemplateTest, AnExtensionSwitchChangesOnlyTheFeedsOwnTemplate)
{
    const auto podcast = m_library->templateWithIdentifier(VLiTunesPodcastingTemplate);
    ASSERT_TRUE(podcast);
    // Taken before the feed touches anything, to show later that the shared template's rows did
    // not move.
    const QVariantMap sharedRows = podcast->dublinCoreViewSettings();
    const auto feed = placedFeed(*m_shows, QStringLiteral("show.xml"), MinimalChannelFile);
    // Placing the feed may have posted changes, and the test counts only those that follow.
    m_posted.clear();
    feed->feedAttributes()->setItemTemplate(podcast);

    // Taking the template turned the switch on, and the template has it already: nothing more.
    EXPECT_TRUE(feed->useiTunesExtension());
    EXPECT_EQ(feed->feedAttributes()->itemTemplate(), podcast);
    EXPECT_TRUE(m_posted.isEmpty());

    // The podcast template has no Dublin Core, so this is the point where the feed has to part
    // from it.
    feed->setUseDublinCoreExtension(true);
    const auto own = feed->feedAttributes()->itemTemplate();
    ASSERT_NE(own, podcast);
    EXPECT_EQ(own->templateType(), VLTemplate::FeedTemplateType);
    EXPECT_TRUE(own->useDublinCoreExtension());
    EXPECT_TRUE(own->dublinCoreViewSettings().value(QStringLiteral("DCCreator")).toBool());
    EXPECT_EQ(podcast->dublinCoreViewSettings(), sharedRows);
    EXPECT_FALSE(podcast->useDublinCoreExtension());
    ASSERT_EQ(m_posted.size(), 1);
    // The feed names itself as the editor, which is how it can recognise its own change when the
    // notification comes back.
    EXPECT_EQ(m_posted.first(),
              std::make_pair(static_cast<const void *>(own.get()), static_cast<void *>(feed.get())));

    // The feed's own template changes in place.
    feed->setUseMediaExtension(true);
    // The template is the feed's own by now, so a second copy would be wrong.
    EXPECT_EQ(feed->feedAttributes()->itemTemplate(), own);
    EXPECT_TRUE(own->useMediaExtension());
}

// Three feeds cover the three ways to a template: a chosen library template, none and therefore
// the library's default, and one of their own. After each announced change the test looks at which
// of them took the setting.
TEST_F(VLFeedItemTemplateTest, TemplatesChangedElsewhereReachTheFeedsUsingThem)
{
    const auto news = m_library->templateWithIdentifier(VLNewsTemplate);
    ASSERT_TRUE(news);
    const auto defaultTemplate = m_library->defaultTemplate();
    const auto usingNews = addFeed(*m_shows);
    usingNews->feedAttributes()->setItemTemplate(news);
    const auto usingDefault = addFeed(*m_shows);
    const auto usingOwn = addFeed(*m_shows);
    usingOwn->feedAttributes()->setItemTemplate(VLLibraryObject::create<VLTemplate>());
    // The key is a path from the feed to one switch, so a feed that applied the template can be
    // told by that switch alone.
    const QVariantMap orderTag = {{QStringLiteral("feedAttributes.includeOrderTag"), true}};
    // Only its address is used, as an editor that is none of the feeds.
    int editor = 0;

    struct Case
    {
        const char *name;
        std::shared_ptr<VLTemplate> changed;
        void *editor;
        bool news, byDefault, own; // which feeds take the change
    };
    // The editor decides as much as the template does. News changed by usingNews itself is not
    // applied again to that feed, while the default changed by usingOwn still reaches
    // usingDefault.
    const QList<Case> cases = {
        {"a library template", news, &editor, true, false, false},
        {"the default template", defaultTemplate, &editor, false, true, false},
        {"a feed's own change", news, usingNews.get(), false, false, false},
        {"another feed's change of the default", defaultTemplate, usingOwn.get(), false, true, false},
    };
    // All three switches go back to false first, so a true at the end can only come from this
    // round's change.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto &feed : {usingNews, usingDefault, usingOwn})
            feed->feedAttributes()->setIncludeOrderTag(false);
        c.changed->setFeedSettings(orderTag);
        postTemplateChange(c.changed, c.editor);
        EXPECT_EQ(usingNews->feedAttributes()->includeOrderTag(), c.news);
        EXPECT_EQ(usingDefault->feedAttributes()->includeOrderTag(), c.byDefault);
        EXPECT_EQ(usingOwn->feedAttributes()->includeOrderTag(), c.own);
        // Emptied so that the setting does not reach a feed in a later round through this
        // template.
        c.changed->setFeedSettings({});
    }
}

// After an import the feed gets a template in steps: a podcast template if one fits, then the rows
// for enclosures and other extensions. Shared templates are handed out as they are, and rows are
// added only to a copy.
TEST_F(VLFeedItemTemplateTest, AnImportedFeedGetsATemplateFittingItsExtensions)
{
    const auto serialTemplate = m_library->templateWithIdentifier(VLiTunesPodcastSerialTemplate);
    ASSERT_TRUE(serialTemplate);
    const auto defaultTemplate = m_library->defaultTemplate();
    const QVariantMap defaultRows = defaultTemplate->itemViewSettings();
    // Plays an import: places the file, sets the extensions, takes the template away again and
    // then lets the feed choose one.
    const auto importedFeed = [this](const QString &name, const QByteArray &contents,
                                     const std::function<void(VLFeed &)> &extensions) {
        const auto feed = placedFeed(*m_shows, name, contents);
        // Lasts until the lambda returns, so neither the switches nor the template choice leaves a
        // step on the fixture's undo manager.
        const VLUndoRegistrationPause pause(&undoManager());
        extensions(*feed);
        // The switches stand for what the reader found; their own template bookkeeping is not the import's.
        feed->feedAttributes()->setItemTemplate(nullptr);
        m_posted.clear();
        feed->updateTemplateForExtensions();
        return feed;
    };
    const auto serialPodcast = [](VLFeed &feed) {
        feed.iTunesAttributes()->setPodcastType(VLiTunesChannelAttributes::SerialPodcastType);
        feed.setUseiTunesExtension(true);
    };

    // A serial podcast shares the library's serial template.
    const auto serial = importedFeed(QStringLiteral("serial.xml"), MinimalChannelFile, serialPodcast);
    EXPECT_EQ(serial->feedAttributes()->itemTemplate(), serialTemplate);
    ASSERT_EQ(m_posted.size(), 1);
    EXPECT_EQ(m_posted.first(), std::make_pair(static_cast<const void *>(serialTemplate.get()),
                                               static_cast<void *>(serial.get())));

    // A plain feed whose items have enclosures: a copy of the default template showing the enclosure row.
    const auto plain = importedFeed(QStringLiteral("plain.xml"), EnclosureFile, [](VLFeed &) {});
    const auto plainTemplate = plain->feedAttributes()->itemTemplate();
    ASSERT_TRUE(plainTemplate);
    // The feed had no template, so the default applied. Adding the row to it directly would show
    // enclosures in every feed that uses the default.
    EXPECT_NE(plainTemplate, defaultTemplate);
    EXPECT_EQ(plainTemplate->templateType(), VLTemplate::FeedTemplateType);
    EXPECT_TRUE(plainTemplate->itemViewSettings().value(QStringLiteral("enclosure")).toBool());
    EXPECT_EQ(defaultTemplate->itemViewSettings(), defaultRows);

    // Without the serial template the feed keeps none, and only the later steps apply.
    m_library->removeTemplate(serialTemplate);
    // Podcast and enclosures together: with the podcast step finding no template, the enclosure
    // step has to make the copy.
    const auto withoutSerial =
        importedFeed(QStringLiteral("serial-enclosures.xml"), EnclosureFile, serialPodcast);
    const auto ownTemplate = withoutSerial->feedAttributes()->itemTemplate();
    ASSERT_TRUE(ownTemplate);
    EXPECT_EQ(ownTemplate->templateType(), VLTemplate::FeedTemplateType);
    // The feed itself uses the podcast extension, but its template does not, because no podcast
    // template was there to copy from.
    EXPECT_FALSE(ownTemplate->useiTunesExtension());
    EXPECT_TRUE(ownTemplate->itemViewSettings().value(QStringLiteral("enclosure")).toBool());

    // Dublin Core and Media RSS add their rows to a copy; a shared template never changes.
    const auto podcast = m_library->templateWithIdentifier(VLiTunesPodcastingTemplate);
    const QVariantMap podcastRows = podcast->itemViewSettings();
    const auto described =
        importedFeed(QStringLiteral("described.xml"), MinimalChannelFile, [](VLFeed &feed) {
            feed.setUseiTunesExtension(true);
            feed.setUseDublinCoreExtension(true);
            feed.setUseMediaExtension(true);
        });
    const auto describedTemplate = described->feedAttributes()->itemTemplate();
    EXPECT_NE(describedTemplate, podcast);
    // Two extensions added rows for this feed, and none of them may appear in the shared podcast
    // template.
    EXPECT_EQ(podcast->itemViewSettings(), podcastRows);
    EXPECT_TRUE(describedTemplate->dublinCoreViewSettings().value(QStringLiteral("DCCreator")).toBool());
    EXPECT_TRUE(describedTemplate->mediaViewSettings().value(QStringLiteral("MediaThumbnailURL")).toBool());
}

} // namespace
