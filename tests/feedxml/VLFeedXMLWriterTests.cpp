/*
 * Writes feeds to RSS files and checks the bytes, partly as raw text and partly by parsing them
 * again. The fixture builds an empty or a full feed, its write helper puts the file into a
 * temporary folder, passes it through xmllint and returns the content, and small helpers pull
 * names, values and titles out of that. Other tests cover the publish form for uploads, which may
 * hold items back, and writes that must fail without harm to the old file. Undo history and user
 * defaults are shared between tests, so the fixture resets them. The last test reads a written
 * feed back and expects the same file again.
 */
#include "VLFileSizeLimit.h"
#include "VLTestSupport.h"

#include "feedxml/VLFeedXMLReader.h"
#include "feedxml/VLFeedXMLWriter.h"
#include "feedxml/VLXMLDateExtensions.h"
#include "model/VLApplicationInfo.h"
#include "model/VLCategory.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedCloud.h"
#include "model/VLFeedImage.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedLanguage.h"
#include "model/VLFeedSkipDay.h"
#include "model/VLFeedSkipHour.h"
#include "model/VLLibraryManager.h"
#include "platform/VLLog.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"
#include "platform/VLXML.h"
#include "servers/VLServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// TearDown removes both keys, so a test can set one without putting it back itself.
const QString SuppressGeneratorTagKey = QStringLiteral("SuppressGeneratorTag");
const QString FormatXMLFilesKey = QStringLiteral("VLFormatXMLFiles");
// Both dates are whole seconds, since the RFC 822 form in the file carries no fractions; with
// milliseconds the feed read back would not compare equal.
const QDateTime PubDate(QDate(2024, 5, 17), QTime(8, 30, 0), Qt::UTC);
const QDateTime LastBuildDate(QDate(2024, 5, 18), QTime(21, 0, 15), Qt::UTC);

// A file that can't be opened gives empty bytes, so a comparison with the expected content fails
// and the test goes on.
QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Holds the folder for the written files and the helpers for building feeds and looking into the
// result. The helpers that take bytes parse them anew on each call, so they also work on output
// kept from an earlier write.
class VLFeedXMLWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A new folder per test lets the test of failed writes compare the complete directory
        // listing.
        m_folder = VLTest::makeTemporaryFolder();
        undoManager().removeAllActions();
    }

    void TearDown() override
    {
        // User defaults outlive a test. A suppressed generator tag left behind would change the
        // list of channel elements in the tests that follow.
        VLUserDefaults::standardUserDefaults().removeObjectForKey(SuppressGeneratorTagKey);
        VLUserDefaults::standardUserDefaults().removeObjectForKey(FormatXMLFilesKey);
        undoManager().removeAllActions();
    }

    static VLUndoManager &undoManager() { return *VLLibraryManager::undoManager(); }

    // A new feed without the default language, so that only what a test sets is written.
    static std::shared_ptr<VLFeed> emptyFeed()
    {
        auto feed = VLLibraryObject::create<VLFeed>();
        feed->setLanguage(nullptr);
        // With automatic dates on, a write would set the current time on the feed and add two
        // elements that the tests do not expect.
        feed->feedAttributes()->setAutoUpdatePubDate(false);
        feed->feedAttributes()->setAutoUpdateLastBuildDate(false);
        return feed;
    }

    // Sets the fields behind all channel elements the writer knows in these tests. Titles and
    // links contain <, > and & so that escaping is exercised, and some values are in an order or
    // form the writer has to change.
    static std::shared_ptr<VLFeed> fullFeed()
    {
        auto feed = emptyFeed();
        feed->setTitle(QStringLiteral("Morning <Show> & more"));
        feed->setLink(QUrl(QStringLiteral("https://example.com/show?a=1&b=2")));
        feed->setDescriptionText(QStringLiteral("News at <b>eight</b>.\nEvery day."));
        feed->setLanguage(VLFeedLanguage::languageWithCode(QStringLiteral("de")));
        feed->setCopyright(QStringLiteral("© 2024 Someone"));
        feed->setManagingEditor(QStringLiteral("editor@example.com (Ed)"));
        feed->setWebMaster(QStringLiteral("web@example.com"));
        // This address must not turn up in the file, because the writer puts its own docs value
        // there.
        feed->setDocs(QStringLiteral("https://example.com/my-own-docs"));
        feed->setPubDate(PubDate);
        feed->setLastBuildDate(LastBuildDate);
        // One category without a domain and one with, because the domain attribute is written just
        // for the second.
        feed->addCategory(VLCategory::categoryWithName(QStringLiteral("News"), QString()));
        feed->addCategory(VLCategory::categoryWithName(QStringLiteral("Radio"), QStringLiteral("dmoz")));
        auto cloud = std::make_shared<VLFeedCloud>();
        cloud->setDomain(QStringLiteral("rpc.example.com"));
        cloud->setPort(80);
        cloud->setPath(QStringLiteral("/RPC2"));
        cloud->setRegisterProcedure(QStringLiteral("pleaseNotify"));
        cloud->setProtocol(QStringLiteral("xml-rpc"));
        feed->setCloud(cloud);
        feed->setTtl(60);
        auto image = std::make_shared<VLFeedImage>();
        image->setUrl(QUrl(QStringLiteral("https://example.com/logo.png")));
        image->setTitle(feed->title());
        image->setLink(feed->link());
        image->setWidth(88);
        image->setHeight(31);
        feed->setImage(image);
        // Out of order on purpose, as are the days below: the writer is expected to sort both
        // lists.
        feed->setSkipHours({VLFeedSkipHour::hourWithHourNumber(23), VLFeedSkipHour::hourWithHourNumber(0),
                            VLFeedSkipHour::hourWithHourNumber(7)});
        feed->setSkipDays({VLFeedSkipDay::dayWithValue(QStringLiteral("Saturday")),
                           VLFeedSkipDay::dayWithValue(QStringLiteral("Sunday"))});
        // With this address set, the channel ends with an atom:link to itself.
        feed->feedAttributes()->setSourceURL(QUrl(QStringLiteral("https://example.com/feed.xml")));
        return feed;
    }

    // A feed that holds items back in its publish form only while it has a server.
    static void giveServer(VLFeed &feed)
    {
        feed.feedAttributes()->setServer(VLServer::initWithPropertyListRepresentation(
            {{VLServer::ProtocolKey, qint64(VLServerProtocolFTP)},
             {QStringLiteral("name"), QStringLiteral("S")}}));
    }

    // Appends the item, so the order of the calls is the order of the titles in the file. An
    // invalid date makes an item without a publication date.
    static void addItem(VLFeed &feed, const QString &title, const QDateTime &pubDate)
    {
        const auto item = VLFeedItem::initWithFeed(feed.sharedFeed());
        item->setTitle(title);
        item->setPubDate(pubDate);
        feed.insertObjectInItemsAtIndex(item, feed.countOfItems());
    }

    // Writes the file; it must pass xmllint.
    QByteArray write(VLFeed &feed, bool publish = false, const QUrl &uploadURL = {})
    {
        // The name is the same for each call, so a second write in a test replaces the first file.
        // Tests that compare two results keep the returned bytes.
        const QString path = m_folder + QStringLiteral("/feed.xml");
        VLError error;
        EXPECT_TRUE(VLFeedXMLWriter::writeToFile(feed, path, publish, uploadURL, &error))
            << error.toString().toStdString();
        // An empty complaint means that xmllint accepted the file, which checks the output with a
        // parser outside the writer's own code.
        EXPECT_EQ(VLTest::xmllintComplaint(path), QString());
        return fileContents(path);
    }

    static VLXMLElement channelOf(const VLXMLDocument &document)
    {
        return document.firstChildForName(QStringLiteral("rss")).firstChildForName(QStringLiteral("channel"));
    }

    // Keeps document order, which is what the tests for sorted hours and days rely on.
    static QStringList childTexts(const VLXMLElement &parent)
    {
        QStringList texts;
        for (const VLXMLElement &element : parent.childElements())
            texts.append(element.stringValue());
        return texts;
    }

    // Names include their prefix, as in "atom:link", and repeated elements appear as often as they
    // stand in the file. Bytes that do not parse give an empty list, which fails the comparisons.
    static QStringList channelElementNames(const QByteArray &data)
    {
        const std::optional<VLXMLDocument> document = VLXMLDocument::documentWithData(data, nullptr);
        QStringList names;
        if (document) {
            for (const VLXMLElement &element : channelOf(*document).childElements())
                names.append(element.name());
        }
        return names;
    }

    // The value comes through the parser, so entities are already resolved and it can be compared
    // directly with the field of the feed.
    static QString channelValue(const QByteArray &data, const QString &name)
    {
        const std::optional<VLXMLDocument> document = VLXMLDocument::documentWithData(data, nullptr);
        return document ? channelOf(*document).firstChildForName(name).stringValue() : QString();
    }

    // Gives one entry per item, so comparing the list checks number, order and titles at once.
    static QStringList itemTitles(const QByteArray &data)
    {
        const std::optional<VLXMLDocument> document = VLXMLDocument::documentWithData(data, nullptr);
        QStringList titles;
        if (document) {
            for (const VLXMLElement &item : channelOf(*document).childElementsNamed(QStringLiteral("item")))
                titles.append(item.firstChildForName(QStringLiteral("title")).stringValue());
        }
        return titles;
    }

    QString m_folder;
};

// Elements with no value are left out, not written empty. Generator and docs come from the writer
// itself and therefore appear even for a feed without a title.
TEST_F(VLFeedXMLWriterTest, AnEmptyFeedWritesTheRootGeneratorAndDocsOnly)
{
    const auto feed = emptyFeed();
    const QByteArray data = write(*feed);
    EXPECT_TRUE(data.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss "));
    // The atom prefix is declared although this feed has no source address and so no atom:link.
    EXPECT_TRUE(data.contains("xmlns:atom=\"http://www.w3.org/2005/Atom\""));
    EXPECT_TRUE(data.contains("version=\"2.0\""));
    EXPECT_EQ(channelElementNames(data), QStringList({"generator", "docs"}));
    EXPECT_EQ(channelValue(data, QStringLiteral("generator")),
              VLApplicationInfo::versionString() + QStringLiteral(" https://velmor.app/"));

    // The default takes away the generator and nothing else. It is read at each write, so it
    // applies to the same feed without further steps.
    VLUserDefaults::standardUserDefaults().setObject(true, SuppressGeneratorTagKey);
    EXPECT_EQ(channelElementNames(write(*feed)), QStringList({"docs"}));
}

TEST_F(VLFeedXMLWriterTest, ChannelElementsStandInTheirFixedOrder)
{
    const auto feed = fullFeed();
    const QByteArray data = write(*feed);
    // The list is compared as a whole, so an element added to the writer has to be added here at
    // its place. The order does not depend on the order in which the setters were called.
    EXPECT_EQ(channelElementNames(data),
              QStringList({"title", "link", "description", "generator", "docs", "language", "copyright",
                           "managingEditor", "webMaster", "pubDate", "lastBuildDate", "category", "category",
                           "cloud", "ttl", "image", "skipHours", "skipDays", "atom:link"}));
    EXPECT_EQ(channelValue(data, QStringLiteral("title")), feed->title());
    EXPECT_EQ(channelValue(data, QStringLiteral("link")), QStringLiteral("https://example.com/show?a=1&b=2"));
    EXPECT_EQ(channelValue(data, QStringLiteral("description")), feed->descriptionText());
    // The feed's own docs field never reaches the file.
    EXPECT_EQ(channelValue(data, QStringLiteral("docs")),
              QStringLiteral("https://www.rssboard.org/rss-specification"));
    EXPECT_EQ(channelValue(data, QStringLiteral("language")), QStringLiteral("de"));
    EXPECT_EQ(channelValue(data, QStringLiteral("pubDate")),
              VLXMLDateExtensions::stringInRFC822Format(PubDate));
    EXPECT_EQ(channelValue(data, QStringLiteral("ttl")), QStringLiteral("60"));
    // Checked on the raw bytes: the categories keep the order in which they were added, with no
    // space between them while formatting is off.
    EXPECT_TRUE(data.contains("<category>News</category><category domain=\"dmoz\">Radio</category>"));
    EXPECT_TRUE(data.contains("<atom:link href=\"https://example.com/feed.xml\" rel=\"self\" "
                              "type=\"application/rss+xml\"/>"));
    // Markup in the description is written with entities, not wrapped in CDATA.
    EXPECT_FALSE(data.contains("CDATA"));

    // Hours and days are written sorted, whatever order the feed holds them in.
    const std::optional<VLXMLDocument> document = VLXMLDocument::documentWithData(data, nullptr);
    ASSERT_TRUE(document);
    // Sorted as numbers; sorted as text, 23 would come before 7.
    EXPECT_EQ(childTexts(channelOf(*document).firstChildForName(QStringLiteral("skipHours"))),
              QStringList({"0", "7", "23"}));
    // Sorted by weekday with Sunday first; by the alphabet, Saturday would lead.
    EXPECT_EQ(childTexts(channelOf(*document).firstChildForName(QStringLiteral("skipDays"))),
              QStringList({"Sunday", "Saturday"}));

    // Pretty printing follows the user default.
    EXPECT_FALSE(data.contains("\n  <channel>"));
    VLUserDefaults::standardUserDefaults().setObject(true, FormatXMLFilesKey);
    const QByteArray pretty = write(*feed);
    EXPECT_TRUE(pretty.contains("\n  <channel>\n    <title>"));
    // Indentation may add blanks between elements but must not add, drop or move an element.
    EXPECT_EQ(channelElementNames(pretty), channelElementNames(data));
}

// A part that is set but lacks a required value must vanish as a whole, since half a cloud or
// image would be invalid RSS. The test first breaks the parts of a full feed and then takes the
// objects away altogether.
TEST_F(VLFeedXMLWriterTest, ChannelElementsWithNothingValidToSayAreLeftOut)
{
    const auto feed = fullFeed();
    feed->removeAllCategories();
    // A category needs a name; a cloud and an image that are set need their required values.
    feed->addCategory(VLCategory::categoryWithName(QString(), QStringLiteral("dmoz")));
    feed->addCategory(VLCategory::categoryWithName(QStringLiteral("Kept"), QString()));
    // The cloud object stays, with port, path and procedure; the empty domain alone is reason to
    // leave it out. The same goes for the image without its URL.
    feed->cloud()->setDomain(QString());
    feed->image()->setUrl(QUrl());
    feed->setSkipHours({});
    feed->setSkipDays({});
    const QStringList names = channelElementNames(write(*feed));
    // Two categories were added, and the one that has a domain but no name is dropped.
    EXPECT_EQ(names.count(QStringLiteral("category")), 1);
    for (const char *absent : {"cloud", "image", "skipHours", "skipDays"})
        EXPECT_FALSE(names.contains(QString::fromUtf8(absent))) << absent;

    // Null must be accepted as well as an incomplete object, because both can be set on a feed.
    feed->setCloud(nullptr);
    feed->setImage(nullptr);
    // A ttl of zero means that none is set, and a negative one, which the reader does keep when a
    // file contains it, is not written out.
    for (const qint64 ttl : {0, -5}) {
        feed->setTtl(ttl);
        const QStringList written = channelElementNames(write(*feed));
        EXPECT_FALSE(written.contains(QStringLiteral("ttl"))) << ttl;
        EXPECT_FALSE(written.contains(QStringLiteral("cloud")) || written.contains(QStringLiteral("image")));
    }
}

// The root declares the namespaces of the extensions that are switched on, in an order that does
// not depend on which ones they are. The iTunes switch brings the content prefix along, because
// episode notes use it.
TEST_F(VLFeedXMLWriterTest, NamespacesAreDeclaredPerSwitchInTheirFixedOrder)
{
    const struct
    {
        bool iTunes, sparkle, dublinCore, media;
        QStringList prefixes;
    } cases[] = {
        {false, false, false, false, {"atom"}},
        {true, false, false, false, {"atom", "itunes", "content"}},
        {true, true, true, true, {"atom", "itunes", "content", "sparkle", "dc", "media"}},
        {false, true, false, true, {"atom", "sparkle", "media"}},
        {false, false, true, false, {"atom", "dc"}},
    };
    // The first group captures the prefix, which is all the comparison needs; the second skips
    // over the URI.
    const QRegularExpression declaration(QStringLiteral("xmlns:(\\w+)=\"([^\"]*)\""));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.prefixes.join(u' ').toStdString());
        const auto feed = emptyFeed();
        feed->setUseiTunesExtension(c.iTunes);
        feed->setUseSparkleExtension(c.sparkle);
        feed->setUseDublinCoreExtension(c.dublinCore);
        feed->setUseMediaExtension(c.media);
        const QByteArray data = write(*feed);
        // Cuts out the opening rss tag, up to the first closing bracket, so that prefixes are
        // collected from the root alone.
        const qsizetype rssStart = data.indexOf("<rss ");
        const QString rssTag = QString::fromUtf8(data.mid(rssStart, data.indexOf('>', rssStart) - rssStart));
        QStringList prefixes;
        for (const QRegularExpressionMatch &match : declaration.globalMatch(rssTag))
            prefixes.append(match.captured(1));
        EXPECT_EQ(prefixes, c.prefixes);
        // Declared once, on the root: nothing below repeats them.
        EXPECT_EQ(data.count("xmlns:"), c.prefixes.size());
    }
}

// Writing with publish set leaves out items that are not due yet, depending on the action stored
// in the record. Action 0 publishes everything; 1 and 2 give the same file here.
TEST_F(VLFeedXMLWriterTest, ThePublishFormHoldsBackFutureItemsUnderActionsOneAndTwo)
{
    const auto feed = emptyFeed();
    giveServer(*feed);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    addItem(*feed, QStringLiteral("past"), now.addDays(-1));
    // An item 30 seconds ahead still counts as due while one 120 seconds ahead does not, so the
    // limit lies somewhere between. The distances leave room for the time the test itself takes.
    addItem(*feed, QStringLiteral("in 30 s"), now.addSecs(30));
    addItem(*feed, QStringLiteral("in 120 s"), now.addSecs(120));
    // Without a date an item can't be shown to be due, so actions 1 and 2 hold it back.
    addItem(*feed, QStringLiteral("undated"), QDateTime());
    const QStringList all = {"past", "in 30 s", "in 120 s", "undated"};
    const struct
    {
        qint32 action;
        QStringList published;
    } cases[] = {{0, all}, {1, {"past", "in 30 s"}}, {2, {"past", "in 30 s"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        feed->feedAttributes()->setPublishFutureItemsAction(c.action);
        EXPECT_EQ(itemTitles(write(*feed, true)), c.published);
        // The library file written at the same moment keeps every item.
        EXPECT_EQ(itemTitles(write(*feed)), all);
    }
}

// The upload address is used if there is one and the record asks for it. Otherwise the source
// address of the record stands, and without that there is no link. The fourth row shows that an
// upload address without the flag is not a substitute for an empty source.
TEST_F(VLFeedXMLWriterTest, TheSelfLinkIsTheUploadAddressOnlyWhenTheRecordAsksForIt)
{
    const QUrl uploadURL(QStringLiteral("https://upload.example.com/feed.xml"));
    const QUrl sourceURL(QStringLiteral("https://example.com/feed.xml"));
    const struct
    {
        QUrl upload;
        bool updateSource;
        QUrl source;
        QString expected;
    } cases[] = {
        {uploadURL, true, sourceURL, uploadURL.toString()},
        {uploadURL, false, sourceURL, sourceURL.toString()},
        {QUrl(), true, sourceURL, sourceURL.toString()},
        {uploadURL, false, QUrl(), QString()},
        {QUrl(), true, QUrl(), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.upload.toString().toStdString() + " " + c.source.toString().toStdString());
        const auto feed = emptyFeed();
        feed->feedAttributes()->setUpdateSourceURLWhenPublishing(c.updateSource);
        feed->feedAttributes()->setSourceURL(c.source);
        const QByteArray data = write(*feed, true, c.upload);
        const std::optional<VLXMLDocument> document = VLXMLDocument::documentWithData(data, nullptr);
        ASSERT_TRUE(document);
        const VLXMLElement link = channelOf(*document).firstChildForName(QStringLiteral("atom:link"));
        // For the rows without a link, the lookup finds no element and its href reads as empty, so
        // the same line covers both outcomes.
        EXPECT_EQ(link.attributeValue(QStringLiteral("href")), c.expected);
    }
}

// With both switches on, the write itself changes the feed. That is not an edit by the user, so it
// must leave no undo step, and registration must be on again afterwards.
TEST_F(VLFeedXMLWriterTest, AutomaticDatesAreSetWithoutAnUndoStep)
{
    const auto feed = emptyFeed();
    feed->feedAttributes()->setAutoUpdatePubDate(true);
    feed->feedAttributes()->setAutoUpdateLastBuildDate(true);
    // Changing the switches may have left steps of its own, which would hide what the write does.
    undoManager().removeAllActions();
    // The date set by the writer has no fraction of a second, so it can lie just before the moment
    // of the call: 10:00:00.900 becomes 10:00:00. The extra second allows for that.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);

    const QByteArray data = write(*feed);
    ASSERT_TRUE(feed->pubDate().isValid());
    EXPECT_GE(feed->pubDate(), before);
    EXPECT_LE(feed->pubDate(), QDateTime::currentDateTimeUtc());
    // Both dates come from one reading of the clock, so they are equal and not merely close.
    EXPECT_EQ(feed->lastBuildDate(), feed->pubDate());
    // Reading the text back gives exactly the date on the feed, so what is kept in memory matches
    // what stands in the file.
    EXPECT_EQ(VLXMLDateExtensions::dateFromRFC822String(channelValue(data, QStringLiteral("pubDate"))),
              feed->pubDate());
    EXPECT_EQ(channelValue(data, QStringLiteral("lastBuildDate")),
              channelValue(data, QStringLiteral("pubDate")));
    EXPECT_FALSE(undoManager().canUndo());
    EXPECT_TRUE(undoManager().isUndoRegistrationEnabled());
}

// A write that fails must return false with an error, log it, leave the file from before untouched
// and drop no partial file beside it. Undo must work afterwards, since the writer switches
// registration off for a while.
TEST_F(VLFeedXMLWriterTest, AFailedWriteKeepsTheOldFileLogsAndLeavesUndoWorking)
{
    const auto feed = fullFeed();
    const QString path = m_folder + QStringLiteral("/feed.xml");
    // Kept in memory as the reference for each case below, which must find the file with exactly
    // these bytes.
    const QByteArray old = write(*feed);
    // The new file is larger than the old one, and larger than the file-size limit below.
    feed->setDescriptionText(QString(40000, u'x'));

    // As root, permission bits stop no write: a path below a regular file, a folder in the file's place
    // and a file-size limit (a full disk) do.
    const QString underAFile = path + QStringLiteral("/feed.xml");
    const QString directory = m_folder + QStringLiteral("/folder.xml");
    ASSERT_TRUE(QDir().mkpath(directory));
    const struct
    {
        QString path;
        // RLIM_INFINITY means no limit, so the first two cases fail because of their path. In the
        // third, 4096 bytes are far too few for a description of 40,000 characters.
        rlim_t fileSizeLimit;
    } cases[] = {{underAFile, RLIM_INFINITY}, {directory, RLIM_INFINITY}, {path, 4096}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        VLLogCapture log;
        VLError error;
        {
            // The limit lasts as long as this object. The inner block ends it before the checks,
            // so the later cases and the test's own output are not held by it.
            const VLFileSizeLimit limit(c.fileSizeLimit);
            EXPECT_FALSE(VLFeedXMLWriter::writeXMLToFile(*feed, c.path, &error));
        }
        EXPECT_FALSE(error.isNull());
        EXPECT_TRUE(log.contains(VLLog::format(QStringLiteral("Error writing XML data for feed %@: %@"),
                                               {c.path, error.toString()})))
            << log.lines().join(u'\n').toStdString();
        EXPECT_EQ(fileContents(path), old);
        EXPECT_TRUE(QFileInfo(directory).isDir());
        // Listing the whole folder would also reveal a temporary file left behind by the failed
        // write.
        EXPECT_EQ(QDir(m_folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                  QStringList({"feed.xml", "folder.xml"}));

        // Clears the history so that the change of the title is the one step undo can take back.
        undoManager().removeAllActions();
        feed->setTitle(QStringLiteral("Edited"));
        ASSERT_TRUE(undoManager().canUndo());
        undoManager().undo();
        // The undo also restores the title for the next case.
        EXPECT_EQ(feed->title(), QStringLiteral("Morning <Show> & more"));
    }
}

// The form for uploading is written apart from the library, into a folder that just the current
// user can enter. It carries the file name of the feed, holds back future items and links to the
// upload address.
TEST_F(VLFeedXMLWriterTest, ThePublishFormGoesToAPrivateFolderUnderAFreeName)
{
    const auto feed = emptyFeed();
    giveServer(*feed);
    feed->feedAttributes()->setPublishFutureItemsAction(1);
    feed->feedAttributes()->setSourceURL(QUrl(QStringLiteral("https://example.com/library.xml")));
    feed->setFilename(QStringLiteral("show.rss"));
    addItem(*feed, QStringLiteral("published"), PubDate);
    addItem(*feed, QStringLiteral("held back"), QDateTime::currentDateTimeUtc().addDays(1));
    const QUrl uploadURL(QStringLiteral("https://upload.example.com/show.rss"));

    VLError error;
    const QString first = VLFeedXMLWriter::generateUploadFilenameWithUploadURL(*feed, uploadURL, &error);
    ASSERT_FALSE(first.isEmpty()) << error.toString().toStdString();
    const QFileInfo firstInfo(first);
    EXPECT_EQ(firstInfo.fileName(), QStringLiteral("show.rss"));
    EXPECT_TRUE(firstInfo.absolutePath().startsWith(QDir::tempPath() + u'/'));
    struct stat folderStatus;
    ASSERT_EQ(stat(QFile::encodeName(firstInfo.absolutePath()).constData(), &folderStatus), 0);
    // The mask includes the special bits, so the mode has to be 0700 exactly: no access for group
    // or others.
    EXPECT_EQ(folderStatus.st_mode & 07777, 0700u);
    // Together with the mode this makes sure that the folder belongs to the user who runs the
    // test.
    EXPECT_EQ(folderStatus.st_uid, geteuid());

    const QByteArray data = fileContents(first);
    // The second item is dated a day ahead and the action is 1, so it is missing from the upload.
    EXPECT_EQ(itemTitles(data), QStringList({"published"}));
    // The test does not set the flag that asks for the upload address, so this also relies on a
    // new feed having it on.
    EXPECT_TRUE(data.contains("<atom:link href=\"https://upload.example.com/show.rss\" rel=\"self\""));

    // While the first file waits for its upload, the next one goes beside it.
    const QString second = VLFeedXMLWriter::generateUploadFilenameWithUploadURL(*feed, uploadURL, &error);
    // The number goes before the extension, so the file keeps its type.
    EXPECT_EQ(second, firstInfo.absolutePath() + QStringLiteral("/show 1.rss"));
    // The second write must not touch a file that may still be waiting to be sent.
    EXPECT_EQ(fileContents(first), data);
}

// The caller uploads whatever path it gets back, so a failure has to give an empty path together
// with an error and not point to some other file.
TEST_F(VLFeedXMLWriterTest, AFailedPublishFormAnswersNoPathNeverTheLibraryFile)
{
    const auto feed = fullFeed();
    feed->setFilename(QStringLiteral("failing.xml"));
    feed->setDescriptionText(QString(40000, u'x'));
    const QUrl uploadURL(QStringLiteral("https://upload.example.com/failing.xml"));
    VLError error;
    QString path;
    {
        // The description alone has 40,000 characters, so the file can't be completed within 4096
        // bytes.
        const VLFileSizeLimit limit(4096);
        path = VLFeedXMLWriter::generateUploadFilenameWithUploadURL(*feed, uploadURL, &error);
    }
    EXPECT_EQ(path, QString());
    EXPECT_FALSE(error.isNull());
    // Nothing is left behind under the name, so the next publish takes it again.
    error = VLError();
    path = VLFeedXMLWriter::generateUploadFilenameWithUploadURL(*feed, uploadURL, &error);
    // Getting the plain name and not "failing 1.xml" shows that the failed attempt left no file to
    // avoid. It also shows that the size limit has ended.
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("failing.xml")) << error.toString().toStdString();

    // Without a filename there is no name to give the upload, which must be reported in the same
    // way: empty path, error set.
    feed->setFilenameWithoutRename(QString());
    // Reset, so that an error found below must come from this call.
    error = VLError();
    EXPECT_EQ(VLFeedXMLWriter::generateUploadFilenameWithUploadURL(*feed, uploadURL, &error), QString());
    EXPECT_FALSE(error.isNull());
}

// Joins writer and reader. The fields are compared one by one first, which names the field in a
// failure, and then the feed that was read is written again and compared byte by byte.
TEST_F(VLFeedXMLWriterTest, AWrittenFeedReadsBackEqual)
{
    const auto feed = fullFeed();
    const QByteArray data = write(*feed);
    const auto read = VLLibraryObject::create<VLFeed>();
    VLError error;
    ASSERT_TRUE(VLFeedXMLReader::readFromData(*read, data, &error)) << error.toString().toStdString();
    EXPECT_TRUE(read->isLoaded());
    EXPECT_EQ(read->version(), QStringLiteral("2.0"));
    EXPECT_EQ(read->title(), feed->title());
    EXPECT_EQ(read->link(), feed->link());
    EXPECT_EQ(read->descriptionText(), feed->descriptionText());
    // Stops before two null languages could compare equal.
    ASSERT_TRUE(read->language());
    EXPECT_EQ(read->language(), feed->language());
    EXPECT_EQ(read->copyright(), feed->copyright());
    EXPECT_EQ(read->managingEditor(), feed->managingEditor());
    EXPECT_EQ(read->webMaster(), feed->webMaster());
    // Equal although the file holds text, because the dates were chosen without fractions of a
    // second.
    EXPECT_EQ(read->pubDate(), feed->pubDate());
    EXPECT_EQ(read->lastBuildDate(), feed->lastBuildDate());
    EXPECT_EQ(read->ttl(), feed->ttl());

    // Writing what was read gives the same file; the self link comes from the record.
    read->feedAttributes()->setSourceURL(feed->feedAttributes()->sourceURL());
    // Automatic dates would put the current time into the second file, and the bytes would differ.
    read->feedAttributes()->setAutoUpdatePubDate(false);
    read->feedAttributes()->setAutoUpdateLastBuildDate(false);
    // This comparison also covers what has no line of its own above: categories, cloud, image,
    // hours and days. The original holds the hours as 23, 0, 7 and the copy as 0, 7, 23, yet the
    // files agree because the writer sorts them.
    EXPECT_EQ(write(*read), data);
}

} // namespace
