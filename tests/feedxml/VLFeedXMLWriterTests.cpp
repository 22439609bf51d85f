#include "VLTestSupport.h"

#include "feedxml/VLFeedXMLReader.h"
#include "feedxml/VLFeedXMLWriter.h"
#include "feedxml/VLXMLDateExtensions.h"
#include "model/VLApplicationInfo.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedLanguage.h"
#include "model/VLLibraryManager.h"
#include "platform/VLLog.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"
#include "platform/VLXML.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const QString SuppressGeneratorTagKey = QStringLiteral("SuppressGeneratorTag");
const QString FormatXMLFilesKey = QStringLiteral("VLFormatXMLFiles");
const QDateTime PubDate(QDate(2024, 5, 17), QTime(8, 30, 0), Qt::UTC);
const QDateTime LastBuildDate(QDate(2024, 5, 18), QTime(21, 0, 15), Qt::UTC);

class VLFeedXMLWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = VLTest::makeTemporaryFolder();
        undoManager().removeAllActions();
    }

    void TearDown() override
    {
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
        feed->feedAttributes()->setAutoUpdatePubDate(false);
        feed->feedAttributes()->setAutoUpdateLastBuildDate(false);
        return feed;
    }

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
        feed->setDocs(QStringLiteral("https://example.com/my-own-docs"));
        feed->setPubDate(PubDate);
        feed->setLastBuildDate(LastBuildDate);
        feed->setTtl(60);
        feed->feedAttributes()->setSourceURL(QUrl(QStringLiteral("https://example.com/feed.xml")));
        return feed;
    }

    // Writes the library form; the file must pass xmllint.
    QByteArray write(VLFeed &feed, bool publish = false, const QUrl &uploadURL = {})
    {
        const QString path = m_folder + QStringLiteral("/feed.xml");
        VLError error;
        EXPECT_TRUE(VLFeedXMLWriter::writeToFile(feed, path, publish, uploadURL, &error))
            << error.toString().toStdString();
        EXPECT_EQ(VLTest::xmllintComplaint(path), QString());
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static VLXMLElement channelOf(const VLXMLDocument &document)
    {
        return document.firstChildForName(QStringLiteral("rss")).firstChildForName(QStringLiteral("channel"));
    }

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

    static QString channelValue(const QByteArray &data, const QString &name)
    {
        const std::optional<VLXMLDocument> document = VLXMLDocument::documentWithData(data, nullptr);
        return document ? channelOf(*document).firstChildForName(name).stringValue() : QString();
    }

    QString m_folder;
};

TEST_F(VLFeedXMLWriterTest, AnEmptyFeedWritesTheRootGeneratorAndDocsOnly)
{
    const auto feed = emptyFeed();
    const QByteArray data = write(*feed);
    EXPECT_TRUE(data.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss "));
    EXPECT_TRUE(data.contains("xmlns:atom=\"http://www.w3.org/2005/Atom\""));
    EXPECT_TRUE(data.contains("version=\"2.0\""));
    EXPECT_EQ(channelElementNames(data), QStringList({"generator", "docs"}));
    EXPECT_TRUE(channelValue(data, QStringLiteral("generator"))
                    .startsWith(VLApplicationInfo::versionString() + u' '));

    VLUserDefaults::standardUserDefaults().setObject(true, SuppressGeneratorTagKey);
    EXPECT_EQ(channelElementNames(write(*feed)), QStringList({"docs"}));
}

TEST_F(VLFeedXMLWriterTest, ChannelElementsStandInTheirFixedOrder)
{
    const auto feed = fullFeed();
    const QByteArray data = write(*feed);
    EXPECT_EQ(channelElementNames(data),
              QStringList({"title", "link", "description", "generator", "docs", "language", "copyright",
                           "managingEditor", "webMaster", "pubDate", "lastBuildDate", "ttl", "atom:link"}));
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
    EXPECT_TRUE(data.contains("<atom:link href=\"https://example.com/feed.xml\" rel=\"self\" "
                              "type=\"application/rss+xml\"/>"));
    EXPECT_FALSE(data.contains("CDATA"));

    // Pretty printing follows the user default.
    EXPECT_FALSE(data.contains("\n  <channel>"));
    VLUserDefaults::standardUserDefaults().setObject(true, FormatXMLFilesKey);
    const QByteArray pretty = write(*feed);
    EXPECT_TRUE(pretty.contains("\n  <channel>\n    <title>"));
    EXPECT_EQ(channelElementNames(pretty), channelElementNames(data));

    for (const qint64 ttl : {0, -5}) {
        feed->setTtl(ttl);
        EXPECT_FALSE(channelElementNames(write(*feed)).contains(QStringLiteral("ttl"))) << ttl;
    }
}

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
        EXPECT_EQ(link.attributeValue(QStringLiteral("href")), c.expected);
    }
}

TEST_F(VLFeedXMLWriterTest, AutomaticDatesAreSetWithoutAnUndoStep)
{
    const auto feed = emptyFeed();
    feed->feedAttributes()->setAutoUpdatePubDate(true);
    feed->feedAttributes()->setAutoUpdateLastBuildDate(true);
    undoManager().removeAllActions();
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);

    const QByteArray data = write(*feed);
    ASSERT_TRUE(feed->pubDate().isValid());
    EXPECT_GE(feed->pubDate(), before);
    EXPECT_LE(feed->pubDate(), QDateTime::currentDateTimeUtc());
    EXPECT_EQ(feed->lastBuildDate(), feed->pubDate());
    EXPECT_EQ(VLXMLDateExtensions::dateFromRFC822String(channelValue(data, QStringLiteral("pubDate"))),
              feed->pubDate());
    EXPECT_EQ(channelValue(data, QStringLiteral("lastBuildDate")),
              channelValue(data, QStringLiteral("pubDate")));
    EXPECT_FALSE(undoManager().canUndo());
    EXPECT_TRUE(undoManager().isUndoRegistrationEnabled());
}

TEST_F(VLFeedXMLWriterTest, AFailedWriteKeepsTheFileLogsAndLeavesUndoWorking)
{
    const auto feed = fullFeed();
    // A directory where the file should go, and a file below a missing folder.
    const QString directory = m_folder + QStringLiteral("/feed.xml");
    ASSERT_TRUE(QDir().mkpath(directory));
    for (const QString &path : {directory, m_folder + QStringLiteral("/missing/feed.xml")}) {
        SCOPED_TRACE(path.toStdString());
        VLLogCapture log;
        VLError error;
        EXPECT_FALSE(VLFeedXMLWriter::writeXMLToFile(*feed, path, &error));
        EXPECT_FALSE(error.isNull());
        EXPECT_TRUE(log.contains(VLLog::format(QStringLiteral("Error writing XML data for feed %@: %@"),
                                               {path, error.toString()})))
            << log.lines().join(u'\n').toStdString();
        EXPECT_TRUE(undoManager().isUndoRegistrationEnabled());
    }
    EXPECT_TRUE(QFileInfo(directory).isDir());
    EXPECT_EQ(QDir(m_folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList({"feed.xml"}));
}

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
    ASSERT_TRUE(read->language());
    EXPECT_EQ(read->language(), feed->language());
    EXPECT_EQ(read->copyright(), feed->copyright());
    EXPECT_EQ(read->managingEditor(), feed->managingEditor());
    EXPECT_EQ(read->webMaster(), feed->webMaster());
    EXPECT_EQ(read->pubDate(), feed->pubDate());
    EXPECT_EQ(read->lastBuildDate(), feed->lastBuildDate());
    EXPECT_EQ(read->ttl(), feed->ttl());

    // Writing what was read gives the same file; the self link comes from the record.
    read->feedAttributes()->setSourceURL(feed->feedAttributes()->sourceURL());
    read->feedAttributes()->setAutoUpdatePubDate(false);
    read->feedAttributes()->setAutoUpdateLastBuildDate(false);
    EXPECT_EQ(write(*read), data);
}

} // namespace
