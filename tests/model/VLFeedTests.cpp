/*
 * Checks a feed as a whole: its channel setters with undo and saving, the reading and writing of
 * its XML, its name, its file paths and links, moving, copying and its folder of library data. A
 * setter sends one change down several paths: the value, a named undo action, the rewritten file
 * and, where the name is affected, a notification. Several tests therefore delete the feed file
 * first, so that its return proves a write. The undo manager and folder are shared by the steps of
 * a test, so loops that place a feed for each case remove it again at the end.
 */
#include "VLLibraryTestFixture.h"

#include "feedxml/VLFeedXMLFileManager.h"
#include "feedxml/VLFlattrFeedAttributes.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "model/VLFeedCloud.h"
#include "model/VLFeedImage.h"
#include "model/VLFeedLanguage.h"
#include "model/VLXMLStylesheet.h"
#include "platform/VLLog.h"

#include <QDirIterator>
#include <QXmlStreamReader>

#include <functional>

namespace {

const QByteArray ChannelFile = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0"><channel><title>Morning Show</title><link>https://example.com/morning/</link>
<description>News at dawn</description><language>en</language><ttl>30</ttl>
<pubDate>Sat, 07 Sep 2002 09:42:31 GMT</pubDate></channel></rss>
)";

const QByteArray UntitledChannelFile = R"(<?xml version="1.0"?><rss version="2.0"><channel/></rss>)";

// Whole seconds in UTC, because the date text in the file holds no milliseconds and a finer value
// would not read back equal.
const QDateTime SomeDate(QDate(2024, 2, 29), QTime(23, 59, 58), Qt::UTC);

// Every value a setter can change, so that a round trip through undo can be compared whole.
QVariantMap channelValues(const VLFeed &feed)
{
    // The language, image and cloud go in as addresses, so equal maps mean the very same objects
    // and not just equal contents. A comparison between two feeds must therefore leave out the
    // image and the cloud, which each feed has for itself.
    return {
        {QStringLiteral("title"), feed.title()},
        {QStringLiteral("link"), feed.link()},
        {QStringLiteral("descriptionText"), feed.descriptionText()},
        {QStringLiteral("version"), feed.version()},
        {QStringLiteral("language"), QVariant::fromValue(static_cast<const void *>(feed.language().get()))},
        {QStringLiteral("copyright"), feed.copyright()},
        {QStringLiteral("managingEditor"), feed.managingEditor()},
        {QStringLiteral("webMaster"), feed.webMaster()},
        {QStringLiteral("docs"), feed.docs()},
        {QStringLiteral("pubDate"), feed.pubDate()},
        {QStringLiteral("lastBuildDate"), feed.lastBuildDate()},
        {QStringLiteral("ttl"), feed.ttl()},
        {QStringLiteral("image"), QVariant::fromValue(static_cast<const void *>(feed.image().get()))},
        {QStringLiteral("cloud"), QVariant::fromValue(static_cast<const void *>(feed.cloud().get()))},
        {QStringLiteral("recordName"), feed.feedAttributes()->name()},
    };
}

// The qualified names of the channel's child elements, in file order.
QStringList channelElementNames(const QByteArray &xml)
{
    // The rss element is at depth 1, the channel at 2 and its children at 3; deeper elements, such
    // as those inside an image, are counted but not listed. A parse error also ends the loop,
    // since atEnd() is then true, and leaves a shorter list.
    QXmlStreamReader reader(xml);
    QStringList names;
    int depth = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (++depth == 3)
                names.append(reader.qualifiedName().toString());
        } else if (reader.isEndElement()) {
            --depth;
        }
    }
    return names;
}

// Gives each test a library with a folder A in it and an undo stack cleared of whatever making
// them registered.
class VLFeedTests : public VLLibraryTestFixture
{
protected:
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        m_library = installNewLibrary(true);
        m_root = m_library->rootFolder();
        m_folderA = makeFolder(*m_library, QStringLiteral("A"));
        undoManager().removeAllActions();
    }

    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLFolder> m_root;
    std::shared_ptr<VLFolder> m_folderA;
};

// Runs the setters in the table through the same steps: change, check the action name, the file
// and the notification, then undo and check that all is as before.
TEST_F(VLFeedTests, EverySetterNamesItsActionRewritesTheFileAndIsUndone)
{
    struct Case
    {
        const char *actionName;
        bool rewrites;
        bool renames;
        std::function<void(VLFeed &)> apply;
    };
    // Docs is the one value not saved, since the writer puts its own docs into the file. Title and
    // name are the two that rename, because name() falls back to the title when the record has no
    // name of its own.
    const Case cases[] = {
        {"Set Title", true, true, [](VLFeed &f) { f.setTitle(QStringLiteral("Evening Show")); }},
        {"Set Link", true, false, [](VLFeed &f) { f.setLink(QUrl(QStringLiteral("https://example.org/"))); }},
        {"Set Description", true, false, [](VLFeed &f) { f.setDescriptionText(QStringLiteral("At dusk")); }},
        {"Set Language", true, false,
         [](VLFeed &f) { f.setLanguage(VLFeedLanguage::languageWithCode(QStringLiteral("de"))); }},
        {"Set Copyright", true, false, [](VLFeed &f) { f.setCopyright(QStringLiteral("© 2024")); }},
        {"Set Managing Editor", true, false,
         [](VLFeed &f) { f.setManagingEditor(QStringLiteral("ed@example.com (Ed)")); }},
        {"Set Webmaster", true, false, [](VLFeed &f) { f.setWebMaster(QStringLiteral("web@example.com")); }},
        {"Set Docs", false, false, [](VLFeed &f) { f.setDocs(QStringLiteral("https://example.com/docs")); }},
        {"Set Publication Date", true, false, [](VLFeed &f) { f.setPubDate(SomeDate); }},
        {"Set Last Build Date", true, false, [](VLFeed &f) { f.setLastBuildDate(SomeDate); }},
        {"Set Time To Live", true, false, [](VLFeed &f) { f.setTtl(60); }},
        {"Set Image", true, false, [](VLFeed &f) { f.setImage(std::make_shared<VLFeedImage>()); }},
        {"Set Cloud", true, false, [](VLFeed &f) { f.setCloud(std::make_shared<VLFeedCloud>()); }},
        {"Set Version", true, false, [](VLFeed &f) { f.setVersion(QStringLiteral("0.92")); }},
        {"Set Name", true, true, [](VLFeed &f) { f.setName(QStringLiteral("Show")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.actionName);
        const auto feed = placedFeed(*m_folderA, QStringLiteral("show.xml"), ChannelFile);
        const QVariantMap before = channelValues(*feed);
        int renamed = 0;
        // Bound to this feed, so others are not counted. The observer has to be removed within the
        // loop body, because its closure refers to the local counter.
        const VLNotificationCenter::Token token = VLNotificationCenter::defaultCenter().addObserver(
            VLFeedNameDidChangeNotification, feed.get(), [&](const VLNotification &) { ++renamed; });
        // With the file gone, its existence after the setter shows a write; comparing contents
        // would not notice a file rewritten with the same text.
        ASSERT_TRUE(QFile::remove(feed->absoluteFilename()));

        c.apply(*feed);
        VLNotificationCenter::defaultCenter().removeObserver(token);
        EXPECT_EQ(undoManager().undoActionName(), QString::fromUtf8(c.actionName));
        EXPECT_EQ(QFileInfo::exists(feed->absoluteFilename()), c.rewrites);
        EXPECT_EQ(renamed > 0, c.renames);
        EXPECT_NE(channelValues(*feed), before);

        undoManager().undo();
        EXPECT_EQ(channelValues(*feed), before);
        if (c.rewrites) {
            // Undoing saves as well: the file read here has to carry the restored title, not the
            // changed one.
            const auto reread = VLFeed::initWithData(fileBytes(feed->absoluteFilename()), nullptr);
            ASSERT_TRUE(reread);
            EXPECT_EQ(reread->title(), feed->title());
        }
        undoManager().removeAllActions();
        m_folderA->removeFeed(feed);
    }
}

// A setter ignores a value equal to the current one, but null counts as equal to nothing, not even
// to null. Setting a null title over a null title therefore still registers an undo, writes the
// file and tells observers.
TEST_F(VLFeedTests, ANoneValueIsNeverEqualButTheSameObjectIs)
{
    const auto feed = placedFeed(*m_folderA, QStringLiteral("untitled.xml"), UntitledChannelFile);
    ASSERT_TRUE(feed->title().isNull());
    ASSERT_TRUE(QFile::remove(feed->absoluteFilename()));
    const auto renamed = countNotifications(VLFeedNameDidChangeNotification);

    feed->setTitle(QString());
    EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Set Title"));
    EXPECT_TRUE(QFileInfo::exists(feed->absoluteFilename()));
    EXPECT_EQ(*renamed, 1);

    // An empty text is a value of its own, unlike none; equal values and the objects held change nothing.
    undoManager().removeAllActions();
    // The first call goes from null to an empty text and is a change; the second, after the
    // clearing, finds an empty text already there and registers nothing.
    feed->setCopyright(QStringLiteral(""));
    EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Set Copyright"));
    undoManager().removeAllActions();
    feed->setCopyright(QStringLiteral(""));
    feed->setTtl(feed->ttl());
    feed->setImage(feed->image());
    feed->setCloud(feed->cloud());
    feed->setLanguage(feed->language());
    EXPECT_FALSE(undoManager().canUndo());
}

// The value comes as a variant. Text is looked up as a language code without regard to letter
// case, and an unlisted code becomes a new language; an empty text or a number leaves the feed
// without a language.
TEST_F(VLFeedTests, SetLanguageTakesCodesAndNothingElse)
{
    const auto german = VLFeedLanguage::languageWithCode(QStringLiteral("de"));
    ASSERT_TRUE(german);
    ASSERT_EQ(german->name(), QStringLiteral("German"));
    struct Case
    {
        const char *name;
        QVariant value;
        QString code;
    };
    const Case cases[] = {
        {"listed code", QStringLiteral("de"), QStringLiteral("de")},
        {"other letter case", QStringLiteral("DE"), QStringLiteral("de")},
        {"unlisted code", QStringLiteral("x-velmor"), QStringLiteral("x-velmor")},
        {"empty string", QStringLiteral(""), QString()},
        {"number", 42, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto feed = placedFeed(*m_folderA, QStringLiteral("language.xml"), ChannelFile);
        ASSERT_TRUE(feed->language());
        feed->setLanguageValue(c.value);
        EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Set Language"));
        if (c.code.isNull()) {
            EXPECT_FALSE(feed->language());
        } else {
            ASSERT_TRUE(feed->language());
            EXPECT_EQ(feed->language()->code(), c.code);
            EXPECT_EQ(feed->language(), VLFeedLanguage::languageWithCode(c.code));
        }
        // Without a language the file has no language element.
        const QByteArray xml = fileBytes(feed->absoluteFilename());
        EXPECT_EQ(channelElementNames(xml).contains(QStringLiteral("language")), !c.code.isNull());
        if (!c.code.isNull()) {
            // Reading the file finds the language by its code, even the unlisted one added just
            // before.
            EXPECT_EQ(VLFeed::initWithData(xml, nullptr)->language(), feed->language());
        }
        m_folderA->removeFeed(feed);
    }
    EXPECT_EQ(VLFeedLanguage::allLanguages().last()->code(), QStringLiteral("x-velmor"));
    EXPECT_EQ(VLFeedLanguage::languageWithCode(QStringLiteral("DE")), german);
}

// Fills the channel with text that would break careless XML, then checks the file from outside
// with xmllint, the order of its elements, and the values after reading it back.
TEST_F(VLFeedTests, TheWrittenFileIsValidInRowOrderAndReadsBackEqual)
{
    const auto feed = placedFeed(*m_folderA, QStringLiteral("full.xml"), ChannelFile);
    feed->setTitle(QStringLiteral("Tom & Jerry <live> — «ünïcode»"));
    feed->setLink(QUrl(QStringLiteral("https://example.com/a?b=1&c=2")));
    // The closing mark of a CDATA section inside the text would end such a section early if
    // written as it stands, so the writer has to cope with it.
    feed->setDescriptionText(QStringLiteral("<p>HTML stays text</p>\n]]> and all"));
    feed->setLanguage(VLFeedLanguage::languageWithCode(QStringLiteral("en-us")));
    feed->setCopyright(QStringLiteral("© 2024"));
    feed->setManagingEditor(QStringLiteral("ed@example.com (Ed)"));
    feed->setWebMaster(QStringLiteral("web@example.com (Web)"));
    feed->setPubDate(SomeDate);
    feed->setLastBuildDate(SomeDate.addDays(1));
    feed->setTtl(90);

    const QString path = feed->absoluteFilename();
    EXPECT_EQ(QProcess::execute(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path}), 0);
    const QByteArray xml = fileBytes(path);
    // The generator and docs elements are there although no setter was called for them, and image
    // and cloud are left out while they hold nothing.
    EXPECT_EQ(channelElementNames(xml),
              QStringList({"title", "link", "description", "generator", "docs", "language", "copyright",
                           "managingEditor", "webMaster", "pubDate", "lastBuildDate", "ttl"}));

    const auto reread = VLFeed::initWithData(xml, nullptr);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->version(), QStringLiteral("2.0"));
    QVariantMap expected = channelValues(*feed);
    QVariantMap actual = channelValues(*reread);
    // The writer puts its own docs, and the element objects are each feed's own.
    for (const QString &key : {QStringLiteral("docs"), QStringLiteral("image"), QStringLiteral("cloud")}) {
        expected.remove(key);
        actual.remove(key);
    }
    EXPECT_EQ(actual, expected);
}

// Any one of three conditions keeps the file from being written: the feed is not loaded, it has no
// file manager, or saving is suspended on its manager. The setter still registers its undo action.
TEST_F(VLFeedTests, NothingIsWrittenForAnUnloadedFeedWithoutManagerOrWhileSuspended)
{
    struct Case
    {
        const char *name;
        std::function<void(VLFeed &)> prepare;
    };
    const Case cases[] = {
        {"unloaded", [](VLFeed &f) { f.setIsLoaded(false); }},
        {"no manager", [](VLFeed &f) { f.setFeedXMLFileManager(nullptr); }},
        {"suspended", [](VLFeed &f) { f.feedXMLFileManager()->setSuspendSaveOperations(true); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto feed = placedFeed(*m_folderA, QStringLiteral("quiet.xml"), ChannelFile);
        c.prepare(*feed);
        ASSERT_TRUE(QFile::remove(feed->absoluteFilename()));
        feed->setTitle(QStringLiteral("Changed"));
        EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Set Title"));
        EXPECT_FALSE(QFileInfo::exists(feed->absoluteFilename()));
        m_folderA->removeFeed(feed);
    }
}

// The name is looked for in turn: the name kept in the record, the title of the channel, then the
// fixed text "Untitled Feed". Asking an unloaded feed for its name may load it.
TEST_F(VLFeedTests, TheNameComesFromTheRecordTheTitleTheFileOrIsUntitled)
{
    const auto feed = placedFeed(*m_folderA, QStringLiteral("named.xml"), ChannelFile);
    EXPECT_EQ(feed->name(), QStringLiteral("Morning Show"));
    feed->setName(QStringLiteral("Mornings"));
    EXPECT_EQ(feed->name(), QStringLiteral("Mornings"));
    EXPECT_EQ(feed->feedAttributes()->name(), QStringLiteral("Mornings"));
    // A name equal to the title is not kept, so the name follows the title from then on.
    feed->setName(QStringLiteral("Morning Show"));
    EXPECT_TRUE(feed->feedAttributes()->name().isEmpty());
    feed->setTitle(QStringLiteral("Noon Show"));
    EXPECT_EQ(feed->name(), QStringLiteral("Noon Show"));

    // An unloaded feed without a title is loaded for its name.
    const auto unloaded = placedFeed(*m_folderA, QStringLiteral("unloaded.xml"), ChannelFile, false);
    ASSERT_FALSE(unloaded->isLoaded());
    EXPECT_EQ(unloaded->name(), QStringLiteral("Morning Show"));
    EXPECT_TRUE(unloaded->isLoaded());

    const auto missing = placedFeed(*m_folderA, QStringLiteral("missing.xml"), ChannelFile, false);
    ASSERT_TRUE(QFile::remove(missing->absoluteFilename()));
    VLLogCapture log;
    // There is no record name and no file to load a title from, so the last resort is used and the
    // failed load is logged once.
    EXPECT_EQ(missing->name(), QStringLiteral("Untitled Feed"));
    EXPECT_EQ(log.lines().filter(QStringLiteral("because the original file is missing")).size(), 1);
    VLError error;
    EXPECT_FALSE(missing->loadData(&error));
    EXPECT_EQ(error.domain(), QStringLiteral("Feed"));
    EXPECT_EQ(error.code(), 20008);
    EXPECT_EQ(error.localizedDescription(),
              QStringLiteral("The original file is missing: ") + missing->absoluteFilename());
}

// Date and time are edited apart but stored as one value. Setting one half takes that half from
// the argument and the other from the current value, while both half getters return the whole
// value.
TEST_F(VLFeedTests, TheDateAndTimeHalvesReplaceOnlyTheirHalf)
{
    const auto feed = placedFeed(*m_folderA, QStringLiteral("dates.xml"), ChannelFile);
    const QDateTime current(QDate(2024, 5, 17), QTime(14, 30, 15));
    const QDateTime other(QDate(2023, 1, 2), QTime(8, 5, 9));
    struct Case
    {
        const char *name;
        QDateTime start;
        std::function<void(VLFeed &)> apply;
        QDateTime expected;
    };
    // From 2024-05-17 14:30:15 and 2023-01-02 08:05:09, setting the date gives 2023-01-02 14:30:15
    // and setting the time gives 2024-05-17 08:05:09. An invalid time only resets the time to
    // midnight, an invalid date clears everything, and without a current value the argument is
    // taken whole.
    const Case cases[] = {
        {"date", current, [&](VLFeed &f) { f.setPubDateDate(other); },
         QDateTime(QDate(2023, 1, 2), QTime(14, 30, 15))},
        {"time", current, [&](VLFeed &f) { f.setPubDateTime(other); },
         QDateTime(QDate(2024, 5, 17), QTime(8, 5, 9))},
        {"no time is midnight", current, [](VLFeed &f) { f.setPubDateTime(QDateTime()); },
         QDateTime(QDate(2024, 5, 17), QTime(0, 0))},
        {"no date is none", current, [](VLFeed &f) { f.setPubDateDate(QDateTime()); }, QDateTime()},
        {"a half without a date is taken whole", QDateTime(), [&](VLFeed &f) { f.setPubDateTime(other); },
         other},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        feed->setPubDate(c.start);
        undoManager().removeAllActions();
        c.apply(*feed);
        EXPECT_EQ(feed->pubDate(), c.expected);
        EXPECT_EQ(feed->pubDateDate(), feed->pubDate());
        EXPECT_EQ(feed->pubDateTime(), feed->pubDate());
        EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Set Publication Date"));
    }
    // The last build date follows the same rule, in two steps: no time gives midnight, then a new
    // date keeps that midnight, so 08:05:09 from the other value is not taken over.
    feed->setLastBuildDate(current);
    feed->setLastBuildDateTime(QDateTime());
    EXPECT_EQ(feed->lastBuildDate(), QDateTime(QDate(2024, 5, 17), QTime(0, 0)));
    feed->setLastBuildDateDate(other);
    EXPECT_EQ(feed->lastBuildDateDate(), QDateTime(QDate(2023, 1, 2), QTime(0, 0)));
}

// A copy has its source's values and parent folder but its own identifiers, record, image, cloud,
// stylesheets and extension attributes, each of these objects pointing back to the copy. It is not
// yet in the folder's items and has no file name.
TEST_F(VLFeedTests, ACopyIsANewLoadedChannelBesideItsSourceAndWritesNothing)
{
    const auto source = placedFeed(*m_folderA, QStringLiteral("source.xml"), ChannelFile);
    source->feedAttributes()->setName(QStringLiteral("Source Name"));
    source->setCopyright(QStringLiteral("© Source"));
    source->image()->setUrl(QUrl(QStringLiteral("https://example.com/logo.png")));
    source->cloud()->setDomain(QStringLiteral("rpc.example.com"));
    auto stylesheet = std::make_shared<VLXMLStylesheet>();
    stylesheet->setURL(QUrl(QStringLiteral("https://example.com/feed.xsl")));
    auto css = std::make_shared<VLXMLStylesheet>();
    css->setURL(QUrl(QStringLiteral("https://example.com/feed.css")));
    source->setStylesheets({stylesheet, css});
    source->setUseFlattrExtension(true);
    source->flattrAttributes()->setUserName(QStringLiteral("flattrer"));
    source->setUseiTunesExtension(true);
    source->iTunesAttributes()->setAuthor(QStringLiteral("Host"));
    // Background work started by the setters above could still change files, so it has to end
    // before the snapshot.
    manager().operationQueue().waitUntilAllOperationsAreFinished();
    undoManager().removeAllActions();

    // Saves queued before the copy are posted first.
    VLTest::spinEventLoop(std::chrono::milliseconds(50));
    const QStringList before = folderSnapshot(m_folder);
    const auto saved = countNotifications(VLFeedDidSaveNotification);
    undoManager().disableUndoRegistration();
    const auto copy = source->copy();
    undoManager().enableUndoRegistration();
    // Gives saves and notifications that the copy might have queued the time to run; checking at
    // once would pass even if it had queued some.
    VLTest::spinEventLoop(std::chrono::milliseconds(50));
    manager().operationQueue().waitUntilAllOperationsAreFinished();
    EXPECT_EQ(folderSnapshot(m_folder), before);
    EXPECT_EQ(*saved, 0);

    EXPECT_NE(copy->libraryObjectIdentifier(), source->libraryObjectIdentifier());
    EXPECT_NE(copy->identifier(), source->identifier());
    EXPECT_EQ(copy->parentFolder(), m_folderA);
    EXPECT_FALSE(m_folderA->items().contains(copy));
    EXPECT_TRUE(copy->isLoaded());
    EXPECT_TRUE(copy->feedXMLFileManager());
    EXPECT_FALSE(copy->isBeingUpdated());

    QVariantMap expected = channelValues(*source);
    QVariantMap actual = channelValues(*copy);
    // These four cannot match: the copy has no docs and no record name, and its image and cloud
    // are other objects. They are checked one by one below.
    for (const QString &key : {QStringLiteral("docs"), QStringLiteral("image"), QStringLiteral("cloud"),
                               QStringLiteral("recordName")}) {
        expected.remove(key);
        actual.remove(key);
    }
    EXPECT_EQ(actual, expected);
    EXPECT_TRUE(copy->docs().isNull());
    EXPECT_NE(copy->image(), source->image());
    EXPECT_EQ(copy->image()->url(), source->image()->url());
    EXPECT_EQ(copy->image()->feed(), copy.get());
    EXPECT_NE(copy->cloud(), source->cloud());
    EXPECT_EQ(copy->cloud()->domain(), QStringLiteral("rpc.example.com"));
    EXPECT_EQ(copy->cloud()->feed(), copy.get());

    // The record is a copy without the source's name and file name.
    EXPECT_NE(copy->feedAttributes(), source->feedAttributes());
    EXPECT_EQ(copy->feedAttributes()->feed(), copy.get());
    EXPECT_TRUE(copy->feedAttributes()->name().isEmpty());
    EXPECT_TRUE(copy->filename().isEmpty());
    EXPECT_EQ(copy->name(), source->title());

    ASSERT_EQ(copy->stylesheets().size(), 2);
    for (qsizetype i = 0; i < 2; ++i) {
        EXPECT_NE(copy->stylesheets()[i], source->stylesheets()[i]);
        EXPECT_EQ(copy->stylesheets()[i]->URL(), source->stylesheets()[i]->URL());
        EXPECT_EQ(copy->stylesheets()[i]->feed(), copy.get());
        EXPECT_EQ(source->stylesheets()[i]->feed(), source.get());
    }
    EXPECT_TRUE(copy->useFlattrExtension());
    EXPECT_NE(copy->flattrAttributes(), source->flattrAttributes());
    EXPECT_EQ(copy->flattrAttributes()->userName(), QStringLiteral("flattrer"));
    EXPECT_EQ(copy->flattrAttributes()->feed(), copy.get());
    EXPECT_TRUE(copy->useiTunesExtension());
    EXPECT_NE(copy->iTunesAttributes(), source->iTunesAttributes());
    EXPECT_EQ(copy->iTunesAttributes()->author(), QStringLiteral("Host"));
    EXPECT_EQ(copy->iTunesAttributes()->feed(), copy.get());
}

// velmorAbsoluteFilename() is the path inside the folder, and absoluteFilename() is where it leads
// once a link is followed. The first is empty without a parent folder, and both are empty for
// anything but a plain file name.
TEST_F(VLFeedTests, FilePathsFollowTheFolderTheFileNameAndLinks)
{
    const QString directory = m_folderA->absoluteFilename();
    const QString outside = VLTest::makeTemporaryFolder() + QStringLiteral("/target.xml");
    writeFile(outside, ChannelFile);
    ASSERT_TRUE(QFile::link(outside, directory + QStringLiteral("/linked.xml")));
    ASSERT_TRUE(
        QFile::link(directory + QStringLiteral("/gone.xml"), directory + QStringLiteral("/dangling.xml")));
    writeFile(directory + QStringLiteral("/plain.xml"), ChannelFile);

    struct Case
    {
        const char *filename;
        bool inTree;
        bool alias;
        QString absolute;
        bool exists;
    };
    // For linked.xml the path in the folder ends in linked.xml while the absolute one is the
    // target in another directory. A name with a slash, an empty name and ".." give no path at
    // all, so such a feed neither exists nor loads.
    const Case cases[] = {
        {"plain.xml", true, false, directory + QStringLiteral("/plain.xml"), true},
        {"linked.xml", true, true, outside, true},
        // A link that leads nowhere stands for itself.
        {"dangling.xml", true, true, directory + QStringLiteral("/dangling.xml"), false},
        {"missing.xml", true, false, directory + QStringLiteral("/missing.xml"), false},
        // Names from another computer's data never lead out of the folder's directory.
        {"../plain.xml", false, false, QString(), false},
        {"", false, false, QString(), false},
        {"a/b.xml", false, false, QString(), false},
        {"..", false, false, QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filename);
        const auto feed = VLLibraryObject::create<VLFeed>();
        feed->setFilename(QString::fromUtf8(c.filename));
        EXPECT_TRUE(feed->velmorAbsoluteFilename().isEmpty());
        EXPECT_FALSE(feed->fileExists());
        m_folderA->insertObjectInItemsAtIndex(feed, 0);
        VLLogCapture log;
        EXPECT_EQ(feed->velmorAbsoluteFilename(),
                  c.inTree ? directory + u'/' + QString::fromUtf8(c.filename) : QString());
        EXPECT_EQ(feed->isAlias(), c.alias);
        EXPECT_EQ(feed->absoluteFilename(), c.absolute);
        EXPECT_EQ(feed->feedFileURL(), c.absolute.isEmpty() ? QUrl() : QUrl::fromLocalFile(c.absolute));
        EXPECT_EQ(feed->fileExists(), c.exists);
        EXPECT_EQ(feed->loadData(nullptr), c.exists);
        // Only the link that cannot be followed is logged; the condition is true for the other
        // names, which must leave the log without such a line.
        EXPECT_EQ(log.lines().filter(QStringLiteral("Error getting original path of ")).isEmpty(),
                  QByteArray(c.filename) != "dangling.xml");
    }
}

// Changing the parent folder moves the file on disk, and undo moves it back. For a linked feed it
// is the link that moves.
TEST_F(VLFeedTests, MovingAFeedMovesItsFileOrLinkAndIsUndone)
{
    const auto folderB = makeFolder(*m_library, QStringLiteral("B"));
    const auto feed = placedFeed(*m_folderA, QStringLiteral("move.xml"), ChannelFile);
    const QString inA = m_folderA->absoluteFilename() + QStringLiteral("/move.xml");
    const QString inB = folderB->absoluteFilename() + QStringLiteral("/move.xml");

    // Removing and adding make one step for the undo manager: the single undo() below returns both
    // the feed and its file to folder A.
    m_folderA->removeFeed(feed);
    folderB->addFeed(feed);
    EXPECT_EQ(feed->parentFolder(), folderB);
    EXPECT_FALSE(QFileInfo::exists(inA));
    EXPECT_TRUE(QFileInfo::exists(inB));
    undoManager().undo();
    EXPECT_EQ(feed->parentFolder(), m_folderA);
    EXPECT_TRUE(QFileInfo::exists(inA));
    EXPECT_FALSE(QFileInfo::exists(inB));

    // A linked feed takes its link along and leaves the target where it is.
    const QString outside = VLTest::makeTemporaryFolder() + QStringLiteral("/target.xml");
    writeFile(outside, ChannelFile);
    ASSERT_TRUE(QFile::link(outside, m_folderA->absoluteFilename() + QStringLiteral("/linked.xml")));
    const auto linked = VLLibraryObject::create<VLFeed>();
    linked->setFilename(QStringLiteral("linked.xml"));
    m_folderA->addFeed(linked);
    // Here the parent is set directly, without taking the feed from the one folder and adding it
    // to the other; the file side follows all the same.
    linked->setParentFolder(folderB);
    EXPECT_EQ(QFileInfo(folderB->absoluteFilename() + QStringLiteral("/linked.xml")).symLinkTarget(),
              outside);
    EXPECT_EQ(fileBytes(outside), ChannelFile);
    EXPECT_EQ(linked->absoluteFilename(), outside);
}

// A file already lying under that name in the new folder must not be overwritten. The move fails,
// the feed keeps its old parent and path, and the failure is logged.
TEST_F(VLFeedTests, AMoveOntoATakenNameLeavesTheFeedWhereItWas)
{
    const auto folderB = makeFolder(*m_library, QStringLiteral("B"));
    const auto taken = placedFeed(*m_folderA, QStringLiteral("taken.xml"), ChannelFile);
    writeFile(folderB->absoluteFilename() + QStringLiteral("/taken.xml"), UntitledChannelFile);

    VLLogCapture log;
    taken->setParentFolder(folderB);
    EXPECT_EQ(taken->parentFolder(), m_folderA);
    EXPECT_EQ(log.lines().filter(QStringLiteral("An error occurred moving the feed from ")).size(), 1);
    EXPECT_EQ(fileBytes(folderB->absoluteFilename() + QStringLiteral("/taken.xml")), UntitledChannelFile);
    EXPECT_TRUE(QFileInfo::exists(taken->absoluteFilename()));
    EXPECT_EQ(undoManager().undoActionName(), QString());
    EXPECT_TRUE(undoManager().canUndo());
}

// A link can lead to a file that is no feed. Saving goes through only after the target was read as
// RSS, so a change to a feed that failed to load leaves the target as it is.
TEST_F(VLFeedTests, ALinkedFeedIsWrittenOnlyWhenItsTargetWasReadAsRSS)
{
    const QString outsideFolder = VLTest::makeTemporaryFolder();
    const QString notAFeed = outsideFolder + QStringLiteral("/notes.txt");
    writeFile(notAFeed, "not a feed\n");
    ASSERT_TRUE(QFile::link(notAFeed, m_folderA->absoluteFilename() + QStringLiteral("/notes.xml")));
    const auto foreign = VLLibraryObject::create<VLFeed>();
    foreign->setFilename(QStringLiteral("notes.xml"));
    m_folderA->addFeed(foreign);
    EXPECT_FALSE(foreign->loadData(nullptr));
    foreign->setTitle(QStringLiteral("Overwrite?"));
    EXPECT_EQ(fileBytes(notAFeed), QByteArray("not a feed\n"));

    // A loaded linked feed rewrites its target in place; the link stays a link.
    const QString target = outsideFolder + QStringLiteral("/feed.xml");
    writeFile(target, ChannelFile);
    const QString link = m_folderA->absoluteFilename() + QStringLiteral("/feed.xml");
    ASSERT_TRUE(QFile::link(target, link));
    const auto linked = VLLibraryObject::create<VLFeed>();
    linked->setFilename(QStringLiteral("feed.xml"));
    m_folderA->addFeed(linked);
    ASSERT_TRUE(linked->loadData(nullptr));
    linked->setTitle(QStringLiteral("Rewritten"));
    // Replacing the file at the link's path would turn the link into a plain file and leave the
    // target with its old title; both are checked.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(VLFeed::initWithData(fileBytes(target), nullptr)->title(), QStringLiteral("Rewritten"));
}

// Writes a feed to a library folder, with one entry for the record and one for the iTunes values,
// and reads it back as a new feed. The file name comes back too.
TEST_F(VLFeedTests, TheLibraryFolderHoldsTheRecordAndTheITunesValues)
{
    const auto feed = placedFeed(*m_folderA, QStringLiteral("folder.xml"), ChannelFile);
    feed->feedAttributes()->setName(QStringLiteral("Kept Name"));
    const QString folder = VLTest::makeTemporaryFolder() + QStringLiteral("/feed.vlfeed");
    ASSERT_TRUE(feed->writeToURL(QUrl::fromLocalFile(folder), nullptr));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Feed Attributes")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/iTunes Attributes")));

    // Not yet placed, so its file does not exist and no file date is taken; it has a manager all the same.
    VLError error;
    const auto read = VLFeed::initWithFileAtURL(QUrl::fromLocalFile(folder), &error);
    EXPECT_TRUE(error.isNull()) << error.toString().toStdString();
    EXPECT_EQ(read->feedAttributes()->name(), QStringLiteral("Kept Name"));
    EXPECT_EQ(read->filename(), QStringLiteral("folder.xml"));
    // An equal identifier shows that the values came from the folder, since a newly made object
    // would have one of its own.
    EXPECT_EQ(read->iTunesAttributes()->libraryObjectIdentifier(),
              feed->iTunesAttributes()->libraryObjectIdentifier());
    EXPECT_EQ(read->iTunesAttributes()->feed(), read.get());
    EXPECT_FALSE(read->fileExists());
    EXPECT_FALSE(read->lastDateXMLFileChanged().isValid());
    EXPECT_TRUE(read->feedXMLFileManager());
    EXPECT_TRUE(read->dateLibraryFileLastChanged().isValid());

    // A folder that cannot be read still gives a feed, with the reason.
    VLError missingError;
    const auto missing =
        VLFeed::initWithFileAtURL(QUrl::fromLocalFile(folder + QStringLiteral("-gone")), &missingError);
    // A feed comes back even on failure, so callers have to look at the error and not at the
    // pointer.
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missingError.isNull());
}

// Data alone gives a loaded feed without a folder or a manager, so its setters have no file to
// write. Data the reader does not take gives null instead, unlike reading from a folder, which
// still returns a feed.
TEST_F(VLFeedTests, AFeedMadeFromDataIsLoadedOrNoneWithTheReadersError)
{
    const auto feed = VLFeed::initWithData(ChannelFile, nullptr);
    ASSERT_TRUE(feed);
    EXPECT_TRUE(feed->isLoaded());
    EXPECT_EQ(feed->title(), QStringLiteral("Morning Show"));
    EXPECT_FALSE(feed->parentFolder());
    EXPECT_FALSE(feed->feedXMLFileManager());
    // Filling the feed from the data must not register undo actions, although the same values do
    // so when set by a setter.
    EXPECT_FALSE(undoManager().canUndo());

    VLError error;
    EXPECT_FALSE(
        VLFeed::initWithData("<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/>", &error));
    EXPECT_EQ(error.code(), 10004);
}

// The folder name is built from the identifier, so one like "../../x" could lead to another place
// on disk. An identifier that is no UUID gives an empty URL for the feed and its record, and
// writing there fails.
TEST_F(VLFeedTests, AnIdentifierThatIsNoUUIDNamesNoLibraryFolder)
{
    const auto feed = VLLibraryObject::create<VLFeed>();
    EXPECT_EQ(feed->libraryFileURL().toLocalFile(), manager().feedDataFolderPath() + u'/' +
                                                        feed->libraryObjectIdentifier() +
                                                        QStringLiteral(".vlfeed"));
    EXPECT_EQ(feed->feedAttributes()->libraryFileURL().fileName(), QStringLiteral("Feed Attributes"));
    EXPECT_EQ(feed->iTunesAttributes()->libraryFileURL().fileName(), QStringLiteral("iTunes Attributes"));
    for (const QString &identifier : {QStringLiteral("../../x"), QStringLiteral("ABC"), QString()}) {
        feed->setLibraryObjectIdentifier(identifier);
        EXPECT_TRUE(feed->libraryFileURL().isEmpty()) << identifier.toStdString();
        EXPECT_TRUE(feed->feedAttributes()->libraryFileURL().isEmpty());
        EXPECT_FALSE(feed->writeToURL(feed->libraryFileURL(), nullptr));
    }
}

} // namespace
