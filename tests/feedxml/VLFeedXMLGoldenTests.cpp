// Whole feed files compared byte for byte with the files in data/. Each file is also checked by outside
// readers (xmllint, Python's feedparser) and read back by our reader to the model it was written from.
//
// The files hold "@GENERATOR@" where the generator text goes, since it names the system the tests run on.
// After a deliberate change of the file format, run the test program with VELMOR_WRITE_GOLDEN_FILES=1 to
// write the files anew, and read every changed line before keeping them.

#include "VLFeedModelDump.h"
#include "VLTestSupport.h"

#include "feedxml/VLDublinCoreItemAttributes.h"
#include "feedxml/VLFeedXMLReader.h"
#include "feedxml/VLFeedXMLWriter.h"
#include "feedxml/VLMediaItemAttributes.h"
#include "feedxml/VLiTunesCategory.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "feedxml/VLiTunesDuration.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "feedxml/VLiTunesOwner.h"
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
#include "model/VLItemEnclosure.h"
#include "model/VLLibraryManager.h"
#include "model/VLXMLStylesheet.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"
#include "weblogs/VLWeblog.h"
#include "weblogs/VLWeblogItemAttributes.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <ctime>

namespace {

const QString GoldenFormatXMLFilesKey = QStringLiteral("VLFormatXMLFiles");
const QByteArray GeneratorPlaceholder = "@GENERATOR@";

QDateTime utc(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

// Written as plain categories; a feed whose weblog knows them reads them back as tags.
const QStringList WeblogTags = {QStringLiteral("mornings"), QStringLiteral("rain & sun")};

std::shared_ptr<VLXMLStylesheet> stylesheet(const QString &url, qint32 media)
{
    auto stylesheet = std::make_shared<VLXMLStylesheet>();
    stylesheet->setURL(QUrl(url));
    stylesheet->setMedia(media);
    return stylesheet;
}

std::shared_ptr<VLFeedItem> addItem(VLFeed &feed, const QString &title)
{
    const auto item = VLFeedItem::initWithFeed(feed.sharedFeed());
    item->setTitle(title);
    feed.insertObjectInItemsAtIndex(item, feed.countOfItems());
    return item;
}

void setEnclosure(VLFeedItem &item, const QString &url, quint64 length, const QString &type)
{
    item.enclosure()->setURL(QUrl(url));
    item.enclosure()->setLength(length);
    item.enclosure()->setType(type);
}

std::shared_ptr<VLiTunesCategory> chosenCategory(const QString &text, const QStringList &subcategories)
{
    const auto category = VLiTunesCategory::categoryWithText(text)->copy();
    for (const QString &subcategory : subcategories)
        category->insertObjectInSubcategoriesAtIndex(
            VLiTunesCategory::subcategoryWithText(subcategory, *category)->copy(),
            category->countOfSubcategories());
    return category;
}

// Every podcast value of the channel: a local artwork file that goes up with the feed, the owner, two
// categories with subcategories, a new address, a finished serial.
void setPodcastValues(VLFeed &feed)
{
    VLiTunesChannelAttributes &podcast = *feed.iTunesAttributes();
    podcast.setAuthor(QStringLiteral("Tom & Jerry"));
    podcast.setSubtitle(QStringLiteral("Weather <and> news"));
    podcast.setSummary(QStringLiteral("Every morning:\nthe weather & the news."));
    podcast.setKeywords(QStringLiteral("news, weather, radio"));
    podcast.setImageURL(QUrl::fromLocalFile(QStringLiteral("/home/someone/Pictures/Show Cover.jpg")));
    podcast.setExplicitFlag(VLiTunesAttributes::Clean);
    podcast.owner()->setName(QStringLiteral("Eda Editor"));
    podcast.owner()->setEmail(QStringLiteral("eda@example.com"));
    podcast.insertObjectInCategoriesAtIndex(
        chosenCategory(QStringLiteral("Society & Culture"), {QStringLiteral("Documentary")}), 0);
    podcast.insertObjectInCategoriesAtIndex(
        chosenCategory(QStringLiteral("News"), {QStringLiteral("Daily News"), QStringLiteral("Tech News")}),
        1);
    podcast.setStoreNewFeedURL(QUrl(QStringLiteral("https://example.com/new/feed.xml")));
    podcast.setComplete(true);
    podcast.setPodcastType(VLiTunesChannelAttributes::SerialPodcastType);
}

// Every podcast value of an episode on the first item; on the second a local picture, a trailer without a
// season and minutes past the hour kept as read.
void setEpisodeValues(VLiTunesItemAttributes &firstEpisode, VLiTunesItemAttributes &secondEpisode)
{
    firstEpisode.setAuthor(QStringLiteral("Eda & Wes"));
    firstEpisode.setSubtitle(QStringLiteral("Rain in the north"));
    firstEpisode.setSummary(QStringLiteral("Rain, then sun."));
    firstEpisode.setKeywords(QStringLiteral("rain, sun"));
    firstEpisode.setImageURL(QUrl(QStringLiteral("https://example.com/show/2-art.png?v=1&s=2")));
    firstEpisode.setExplicitFlag(VLiTunesAttributes::Explicit);
    firstEpisode.setBlockFlag(true);
    firstEpisode.setDuration(VLiTunesDuration::durationWithValueString(QStringLiteral("1:02:03")));
    firstEpisode.setIsCloseCaptioned(true);
    firstEpisode.setSeason(2);
    firstEpisode.setEpisode(5);
    firstEpisode.setTitle(QStringLiteral("Rain & Sun"));
    secondEpisode.setImageURL(QUrl::fromLocalFile(QStringLiteral("/home/someone/Pictures/Episode 1.png")));
    secondEpisode.setDuration(VLiTunesDuration::durationWithValueString(QStringLiteral("0:75:30")));
    secondEpisode.setEpisode(1);
    secondEpisode.setEpisodeType(VLiTunesItemAttributes::TrailerEpisode);
}

// Every channel row but the Flattr link, the podcast values when the feed is a podcast, every extension
// switch as asked, two stylesheets, and items that use every RSS and podcast row between them.
std::shared_ptr<VLFeed> fullFeed(bool useiTunesExtension)
{
    auto feed = VLLibraryObject::create<VLFeed>();
    feed->feedAttributes()->setAutoUpdatePubDate(false);
    feed->feedAttributes()->setAutoUpdateLastBuildDate(false);
    feed->setUseiTunesExtension(useiTunesExtension);
    feed->setUseSparkleExtension(true);
    feed->setUseDublinCoreExtension(true);
    feed->setUseMediaExtension(true);
    feed->setStylesheets({stylesheet(QStringLiteral("https://example.com/styles/feed.xsl"), 0),
                          stylesheet(QStringLiteral("https://example.com/styles/feed.css?v=1"), 1)});

    feed->setTitle(QStringLiteral("Tom & Jerry's <Morning> Show"));
    feed->setLink(QUrl(QStringLiteral("https://example.com/show/")));
    feed->setDescriptionText(QStringLiteral("Morning news, weather & music.\nMonday to Friday."));
    feed->setLanguage(VLFeedLanguage::languageWithCode(QStringLiteral("en-us")));
    feed->setCopyright(QStringLiteral("© 2024 Example Radio"));
    feed->setManagingEditor(QStringLiteral("editor@example.com (Eda Editor)"));
    feed->setWebMaster(QStringLiteral("webmaster@example.com (Wes Master)"));
    // A summer and a winter date: the file shows both offsets of the test zone.
    feed->setPubDate(utc(2024, 7, 1, 6, 0, 0));
    feed->setLastBuildDate(utc(2024, 1, 15, 12, 30, 5));
    feed->addCategory(VLCategory::categoryWithName(QStringLiteral("News"), QString()));
    feed->addCategory(VLCategory::categoryWithName(QStringLiteral("Radio/Morning"), QStringLiteral("dmoz")));
    auto cloud = std::make_shared<VLFeedCloud>();
    cloud->setDomain(QStringLiteral("rpc.example.com"));
    cloud->setPort(8080);
    cloud->setPath(QStringLiteral("/RPC2"));
    cloud->setRegisterProcedure(QStringLiteral("myCloud.rssPleaseNotify"));
    cloud->setProtocol(QStringLiteral("xml-rpc"));
    feed->setCloud(cloud);
    feed->setTtl(60);
    auto image = std::make_shared<VLFeedImage>();
    image->setUrl(QUrl(QStringLiteral("https://example.com/show/logo.png")));
    image->setTitle(feed->title());
    image->setLink(feed->link());
    image->setWidth(144);
    image->setHeight(100);
    image->setDescriptionText(QStringLiteral("The show's logo"));
    feed->setImage(image);
    // In the order the file has them, so that the feed read back holds the same list.
    feed->setSkipHours({VLFeedSkipHour::hourWithHourNumber(0), VLFeedSkipHour::hourWithHourNumber(7),
                        VLFeedSkipHour::hourWithHourNumber(23)});
    feed->setSkipDays({VLFeedSkipDay::dayWithValue(QStringLiteral("Sunday")),
                       VLFeedSkipDay::dayWithValue(QStringLiteral("Saturday"))});
    feed->feedAttributes()->setSourceURL(QUrl(QStringLiteral("https://example.com/show/feed.xml")));
    feed->feedAttributes()->setImagesPath(QStringLiteral("images"));
    if (useiTunesExtension)
        setPodcastValues(*feed);

    const auto topic = VLCategory::categoryWithName(QStringLiteral("Weather"), QString());
    const auto tagged =
        VLCategory::categoryWithName(QStringLiteral("Music"), QStringLiteral("https://example.com/tags"));

    const auto first = addItem(*feed, QStringLiteral("Episode 2: Rain & <Sun>"));
    first->setLink(QUrl(QStringLiteral("https://example.com/show/2?ref=feed&x=1")));
    first->setDescriptionText(QStringLiteral("<p>Rain in the <b>north</b> &amp; sun in the south.</p>"));
    first->setAuthor(QStringLiteral("eda@example.com (Eda Editor)"));
    first->setPubDate(utc(2024, 6, 28, 5, 45, 0));
    first->setCategories({topic, tagged});
    first->setComments(QUrl(QStringLiteral("https://example.com/show/2#comments")));
    setEnclosure(*first, QStringLiteral("https://media.example.com/show/2.mp3"), 24986239,
                 QStringLiteral("audio/mpeg"));
    first->setGuid(QStringLiteral("https://example.com/show/2"));
    first->setIsPermaLink(true);
    first->setSource(QStringLiteral("Example Weather"));
    first->setSourceURL(QUrl(QStringLiteral("https://weather.example.com/rss.xml")));
    first->dublinCoreAttributes()->setCreator(QStringLiteral("Eda Editor & Wes"));
    first->mediaAttributes()->setThumbnailURL(
        QUrl(QStringLiteral("https://example.com/show/2.jpg?size=s&v=2")));
    first->weblogAttributes()->setTags(WeblogTags);

    // A description holding the end marker of a CDATA section.
    const auto second = addItem(*feed, QStringLiteral("Episode 1"));
    second->setDescriptionText(QStringLiteral("Code: if (a[b[0]]>1) { return; } – naïve café"));
    second->setPubDate(utc(2024, 1, 5, 23, 0, 0));
    second->setCategories({topic});
    setEnclosure(*second, QStringLiteral("https://media.example.com/show/1.m4a"), 1200,
                 QStringLiteral("audio/x-m4a"));
    second->setGuid(QStringLiteral("5A1F0C3E-9B7D-4E2A-8C61-0D2F4B6A8E90"));
    second->setIsPermaLink(false);
    // A local picture: the file names the address its upload record gives it.
    second->mediaAttributes()->setThumbnailURL(
        QUrl::fromLocalFile(QStringLiteral("/home/someone/Pictures/Episode 1 thumb.png")));
    if (useiTunesExtension)
        setEpisodeValues(*first->iTunesAttributes(), *second->iTunesAttributes());
    return feed;
}

QString goldenFilePath(const QString &name)
{
    return QStringLiteral(VELMOR_FEEDXML_TEST_DATA) + u'/' + name;
}

QByteArray goldenFileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct GoldenFile
{
    const char *name;
    bool useiTunesExtension;
    bool formatXMLFiles;
};

// feedparser (6.0.10) reads the podcast values as podcast apps show them. It knows only the older explicit
// values ("yes", "clean") and gives None for the directory's "true" and "false", so the advisory is read
// with ElementTree.
void expectPodcastValuesAsPodcastAppsReadThem(const QString &path)
{
    const QByteArray script =
        "import feedparser, json, sys\n"
        "import xml.etree.ElementTree as ET\n"
        "d = feedparser.parse(sys.argv[1])\n"
        "ns = {'itunes': 'http://www.itunes.com/dtds/podcast-1.0.dtd'}\n"
        "root = ET.parse(sys.argv[1]).getroot()\n"
        "print(json.dumps({'owner': d.feed.get('publisher_detail'), 'type': d.feed.get('itunes_type'),\n"
        "  'categories': [t.term for t in d.feed.get('tags', [])],\n"
        "  'explicit': [e.findtext('itunes:explicit', None, ns) for e in root.iter('item')],\n"
        "  'channelExplicit': root.find('channel').findtext('itunes:explicit', None, ns),\n"
        "  'episodes': [[e.get('itunes_duration'), e.get('itunes_season'), e.get('itunes_episode'),\n"
        "                e.get('itunes_episodetype')] for e in d.entries]}))";
    const QJsonObject parsed =
        QJsonDocument::fromJson(VLTest::runPython(QString::fromUtf8(script), {path})).object();
    const QJsonObject owner = parsed.value("owner").toObject();
    EXPECT_EQ(owner.value("name").toString(), QStringLiteral("Eda Editor"));
    EXPECT_EQ(owner.value("email").toString(), QStringLiteral("eda@example.com"));
    EXPECT_EQ(parsed.value("type").toString(), QStringLiteral("serial"));
    const auto compact = [&parsed](const char *key) {
        return QJsonDocument(parsed.value(QLatin1String(key)).toArray())
            .toJson(QJsonDocument::Compact)
            .toStdString();
    };
    // feedparser lists the RSS categories, the podcast keywords and the podcast categories as one.
    EXPECT_EQ(compact("categories"),
              R"(["News","Radio/Morning","news","weather","radio","Society & Culture",)"
              R"("Documentary","News","Daily News","Tech News"])");
    EXPECT_EQ(parsed.value("channelExplicit").toString(), QStringLiteral("false"));
    EXPECT_EQ(compact("explicit"), R"(["true",null])");
    EXPECT_EQ(compact("episodes"), R"([["3723","2","5","full"],["4530",null,"1","trailer"]])");
}

class VLFeedXMLGoldenTest : public ::testing::TestWithParam<GoldenFile>
{
protected:
    // RFC 822 dates are written in local time: a zone with summer time fixes what they say.
    static void SetUpTestSuite()
    {
        s_savedZone = qgetenv("TZ");
        s_hadZone = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }
    static void TearDownTestSuite()
    {
        if (s_hadZone)
            qputenv("TZ", s_savedZone);
        else
            qunsetenv("TZ");
        tzset();
    }

    void TearDown() override
    {
        VLUserDefaults::standardUserDefaults().removeObjectForKey(GoldenFormatXMLFilesKey);
        VLLibraryManager::undoManager()->removeAllActions();
    }

    static QByteArray generatorText()
    {
        return (VLApplicationInfo::versionString() + QStringLiteral(" https://velmor.app/"))
            .toHtmlEscaped()
            .toUtf8();
    }

    static inline QByteArray s_savedZone;
    static inline bool s_hadZone = false;
};

TEST_P(VLFeedXMLGoldenTest, TheWrittenFileMatchesAndReadsBack)
{
    const GoldenFile &golden = GetParam();
    VLUserDefaults::standardUserDefaults().setObject(golden.formatXMLFiles, GoldenFormatXMLFilesKey);
    const auto feed = fullFeed(golden.useiTunesExtension);
    const QString path = VLTest::makeTemporaryFolder() + QStringLiteral("/feed.xml");
    VLError error;
    ASSERT_TRUE(VLFeedXMLWriter::writeXMLToFile(*feed, path, &error)) << error.toString().toStdString();
    const QByteArray written = goldenFileContents(path);

    const QString goldenPath = goldenFilePath(QString::fromUtf8(golden.name));
    if (qEnvironmentVariableIntValue("VELMOR_WRITE_GOLDEN_FILES") == 1) {
        QFile file(goldenPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(written).replace(generatorText(), GeneratorPlaceholder));
    }
    const QByteArray expected = goldenFileContents(goldenPath);
    ASSERT_FALSE(expected.isEmpty()) << goldenPath.toStdString();
    EXPECT_EQ(written.toStdString(),
              QByteArray(expected).replace(GeneratorPlaceholder, generatorText()).toStdString());

    EXPECT_EQ(VLTest::xmllintComplaint(path), QString());

    const auto read = VLLibraryObject::create<VLFeed>();
    const auto weblog = VLLibraryObject::create<VLWeblog>();
    weblog->setTags(WeblogTags);
    read->feedAttributes()->setWeblog(weblog);
    ASSERT_TRUE(VLFeedXMLReader::readFromData(*read, written, &error)) << error.toString().toStdString();
    EXPECT_EQ(VLFeedModelDump::modelDump(*read).join(u'\n').toStdString(),
              VLFeedModelDump::modelDump(*feed).join(u'\n').toStdString());

    // An outside reader takes the file without complaint. feedparser (6.0.10) reads the plain description
    // as the item's summary. The podcast form's description nested in content:encoded it reads unevenly:
    // an HTML description becomes a summary of that HTML escaped as text (markup shown, no content), a
    // description without markup an empty summary with the text as the item's content.
    const QJsonObject parsed =
        QJsonDocument::fromJson(VLTest::runPython(QStringLiteral("import feedparser, json, sys\n"
                                                                 "d = feedparser.parse(sys.argv[1])\n"
                                                                 "print(json.dumps({'bozo': int(d.bozo), "
                                                                 "'title': d.feed.get('title'), "
                                                                 "'summaries': [e.get('summary') for e in "
                                                                 "d.entries]}))"),
                                                  {path}))
            .object();
    EXPECT_EQ(parsed.value("bozo").toInt(-1), 0) << QJsonDocument(parsed).toJson().toStdString();
    EXPECT_EQ(parsed.value("title").toString(), feed->title());
    const QJsonArray summaries = parsed.value("summaries").toArray();
    ASSERT_EQ(summaries.size(), feed->countOfItems());
    if (!golden.useiTunesExtension) {
        for (qsizetype i = 0; i < summaries.size(); ++i)
            EXPECT_EQ(summaries.at(i).toString(), feed->items().at(i)->descriptionText()) << i;
    } else {
        expectPodcastValuesAsPodcastAppsReadThem(path);
    }
}

INSTANTIATE_TEST_SUITE_P(Feeds, VLFeedXMLGoldenTest,
                         ::testing::Values(GoldenFile{"podcast.xml", true, false},
                                           GoldenFile{"podcast-formatted.xml", true, true},
                                           GoldenFile{"plain.xml", false, false},
                                           GoldenFile{"plain-formatted.xml", false, true}),
                         [](const ::testing::TestParamInfo<GoldenFile> &info) {
                             return QString::fromUtf8(info.param.name)
                                 .remove(QStringLiteral(".xml"))
                                 .replace(u'-', u'_')
                                 .toStdString();
                         });

} // namespace
