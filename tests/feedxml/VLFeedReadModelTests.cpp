// The whole model that reading a file builds, compared with the model kept in data/models/ for it: every
// channel field, and every item as its keyed archive holds it (fields, enclosure, categories, extension
// objects and record). A difference names the field.
//
// The kept models were made by an earlier reader of this program; after a deliberate change of what reading
// builds, run the test program with VELMOR_WRITE_READ_MODELS=1 to write them anew, and read every changed
// line before keeping them.

#include "VLFeedModelDump.h"
#include "VLTestSupport.h"

#include "feedxml/VLFeedXMLReader.h"
#include "model/VLFeed.h"
#include "model/VLFeedItem.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLPropertyList.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// One line per value, nested keys joined by "/"; line breaks in values written as "\n".
void appendValueLines(QStringList &lines, const QString &path, const QVariant &value)
{
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        for (auto entry = map.constBegin(); entry != map.constEnd(); ++entry)
            appendValueLines(lines, path + u'/' + entry.key(), entry.value());
    } else if (value.typeId() == QMetaType::QVariantList) {
        const QVariantList list = value.toList();
        for (qsizetype i = 0; i < list.size(); ++i)
            appendValueLines(lines, path + u'/' + QString::number(i), list.at(i));
    } else if (value.typeId() == QMetaType::QDateTime) {
        lines.append(path + QStringLiteral(": ") + VLFeedModelDump::dateText(value.toDateTime()));
    } else if (value.canConvert<VLPropertyListUID>() && value.typeId() == qMetaTypeId<VLPropertyListUID>()) {
        lines.append(path + QStringLiteral(": UID ") +
                     QString::number(value.value<VLPropertyListUID>().value));
    } else if (value.typeId() == QMetaType::QByteArray) {
        lines.append(path + QStringLiteral(": ") + QString::fromLatin1(value.toByteArray().toHex()));
    } else {
        lines.append(path + QStringLiteral(": ") + value.toString());
    }
}

// The object's keyed archive, with every UUID (record identifiers, made-up GUIDs) replaced by one word:
// they are new on every read.
QStringList archiveLines(const VLCodingPointer &object)
{
    VLError error;
    const QByteArray archive = VLKeyedArchiver::archivedDataWithRootObject(object, &error);
    EXPECT_FALSE(archive.isEmpty()) << error.localizedDescription().toStdString() << " "
                                    << error.localizedFailureReason().toStdString();
    const QVariant plist =
        VLPropertyList::propertyListFromData(archive, &error, VLPropertyList::ReadOption::AllowUIDs);
    EXPECT_TRUE(plist.isValid()) << error.localizedDescription().toStdString();
    QStringList lines;
    appendValueLines(lines, QString(), plist);
    static const QRegularExpression uuid(
        QStringLiteral("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"));
    for (QString &line : lines)
        line = QStringLiteral("  ") + line.replace(uuid, QStringLiteral("UUID"));
    return lines;
}

// The channel as the golden files' tests see it, and what those leave out.
QStringList channelLines(const VLFeed &feed)
{
    QStringList lines = VLFeedModelDump::channelDump(feed);
    lines += {
        "version: " + feed.version(),
        "docs: " + feed.docs(),
        "item categories: " + VLFeedModelDump::categoriesText(feed.itemCategories()),
        QStringLiteral("Flattr: %1").arg(feed.useFlattrExtension()),
    };
    return lines;
}

QStringList itemLines(const std::shared_ptr<VLFeedItem> &item, qsizetype number)
{
    QStringList lines = {QStringLiteral("item %1:").arg(number)};
    lines += archiveLines(item);
    return lines;
}

// The whole model; with digests, each item is one line holding the digest of its lines, so that the kept
// model of a large feed stays small and still names the item that differs.
QStringList modelLines(const VLFeed &feed, bool itemDigests)
{
    QStringList lines = channelLines(feed);
    for (qsizetype i = 0; i < feed.items().size(); ++i) {
        const QStringList item = itemLines(feed.items().at(i), i + 1);
        if (!itemDigests) {
            lines += item;
            continue;
        }
        const QByteArray digest =
            QCryptographicHash::hash(item.join(u'\n').toUtf8(), QCryptographicHash::Sha1).toHex();
        lines.append(QStringLiteral("item %1: %2").arg(i + 1).arg(QString::fromLatin1(digest)));
    }
    return lines;
}

// A podcast feed with many items whose values differ from item to item: markup, entities, CDATA, missing
// and repeated elements, shared and own categories, extension values.
QByteArray generatedFeed(int itemCount)
{
    QByteArray data = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<rss version=\"2.0\" xmlns:itunes=\"http://www.itunes.com/dtds/podcast-1.0.dtd\" "
                      "xmlns:content=\"http://purl.org/rss/1.0/modules/content/\" "
                      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                      "xmlns:media=\"http://search.yahoo.com/mrss/\">\n<channel>\n"
                      "<title>Generated &amp; long</title><link>https://example.com/</link>\n"
                      "<description>Many episodes</description><language>en-us</language>\n"
                      "<itunes:author>Someone</itunes:author><itunes:explicit>false</itunes:explicit>\n"
                      "<itunes:category text=\"Technology\"/>\n";
    for (int i = 1; i <= itemCount; ++i) {
        const QByteArray n = QByteArray::number(i);
        data += "<item>\n<title>Episode " + n + (i % 7 == 0 ? " &lt;special&gt;" : "") + "</title>\n";
        if (i % 5 != 0)
            data += "<link>https://example.com/episodes/" + n + "?a=1&amp;b=2</link>\n";
        if (i % 3 == 0)
            data += "<description><![CDATA[<p>Notes for <b>" + n + "</b></p>]]></description>\n";
        else if (i % 3 == 1)
            data += "<description>&lt;p&gt;Escaped notes " + n + "&lt;/p&gt;</description>\n";
        else
            data += "<content:encoded><![CDATA[<p>Encoded " + n + "</p>]]></content:encoded>\n";
        data += "<pubDate>" +
                QDateTime(QDate(2020, 1, 1).addDays(i % 1500), QTime(i % 24, i % 60, 0), Qt::UTC)
                    .toString(QStringLiteral("ddd, dd MMM yyyy HH:mm:ss +0000"))
                    .toLatin1() +
                "</pubDate>\n";
        if (i % 11 != 0)
            data += "<guid isPermaLink=\"false\">episode-" + n + "</guid>\n";
        data += "<category>Topic " + QByteArray::number(i % 13) + "</category>\n";
        if (i % 4 == 0)
            data += "<category domain=\"https://example.com/tags\">Tag " + QByteArray::number(i % 9) +
                    "</category>\n";
        data += "<enclosure url=\"https://cdn.example.com/" + n + ".mp3\" length=\"" +
                QByteArray::number(1000 + i) + "\" type=\"audio/mpeg\"/>\n";
        data += "<itunes:duration>" + QByteArray::number(i % 3600) + "</itunes:duration>\n";
        data += "<itunes:episode>" + n + "</itunes:episode><itunes:season>" +
                QByteArray::number(1 + i / 500) + "</itunes:season>\n";
        if (i % 6 == 0)
            data +=
                "<itunes:summary>Summary " + n + "</itunes:summary><itunes:explicit>true</itunes:explicit>\n";
        if (i % 8 == 0)
            data += "<dc:creator>Creator " + n + "</dc:creator>\n";
        if (i % 10 == 0)
            data += "<media:thumbnail url=\"https://cdn.example.com/" + n + ".jpg\"/>\n";
        if (i % 17 == 0)
            data += "<unknown>Kept in memory " + n + "</unknown>\n";
        data += "</item>\n";
    }
    data += "</channel>\n</rss>\n";
    return data;
}

QString keptModelPath(const QString &name)
{
    return QStringLiteral(VELMOR_FEEDXML_TEST_DATA "/models/") + name + QStringLiteral(".txt");
}

void expectKeptModel(const QString &name, const QByteArray &data, bool itemDigests)
{
    SCOPED_TRACE(name.toStdString());
    VLFeedItem::registerArchivedClasses();
    auto feed = VLLibraryObject::create<VLFeed>();
    VLError error;
    ASSERT_TRUE(VLFeedXMLReader::readFromData(*feed, data, &error))
        << error.localizedDescription().toStdString();
    QStringList lines = modelLines(*feed, itemDigests);
    for (QString &line : lines)
        line.replace(u'\\', QStringLiteral("\\\\")).replace(u'\n', QStringLiteral("\\n"));
    QFile kept(keptModelPath(name));
    if (qEnvironmentVariableIsSet("VELMOR_WRITE_READ_MODELS")) {
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly | QIODevice::Truncate));
        kept.write(lines.join(u'\n').toUtf8() + '\n');
        return;
    }
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << kept.fileName().toStdString();
    const QStringList expected = QString::fromUtf8(kept.readAll()).split(u'\n', Qt::SkipEmptyParts);
    const qsizetype common = std::min(lines.size(), expected.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (lines.at(i) != expected.at(i)) {
            ADD_FAILURE() << "line " << i + 1 << ": read\n  " << lines.at(i).toStdString() << "\nkept\n  "
                          << expected.at(i).toStdString();
            return;
        }
    }
    EXPECT_EQ(lines.size(), expected.size());
}

TEST(VLFeedReadModelTest, EveryTestFileReadsToTheKeptModel)
{
    const QDir data(QStringLiteral(VELMOR_FEEDXML_TEST_DATA));
    const QStringList files = data.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 10);
    for (const QString &file : files) {
        QFile input(data.filePath(file));
        ASSERT_TRUE(input.open(QIODevice::ReadOnly));
        expectKeptModel(QFileInfo(file).completeBaseName(), input.readAll(), false);
    }
}

TEST(VLFeedReadModelTest, AGeneratedLargeFeedReadsToTheKeptModel)
{
    expectKeptModel(QStringLiteral("generated-2000"), generatedFeed(2000), true);
}

} // namespace
