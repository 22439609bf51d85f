// Reading and writing one large podcast feed file, each beside libxml2 doing the bare part of the same work
// in the same run: parsing the data with the options the reader uses, and serialising the parsed document
// with the writer's format option and writing it atomically, as the writer does.
//
// Goals (reported, not enforced): readFromData within twice the bare parse, the writer within twice the
// bare serialisation. Results and the command line: bench/RESULTS.md. CI runs only the tiny case, once:
// velmor_bench --benchmark_filter=Tiny
#include "VLBenchmarkHome.h"

#include "feedxml/VLFeedXMLReader.h"
#include "feedxml/VLFeedXMLWriter.h"
#include "model/VLFeed.h"
#include "model/VLLibraryObject.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QSaveFile>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int TinyItemCount = 200;

// A deterministic podcast feed of the given number of items, newest first: a channel with an iTunes
// author, an image and a category; items with a title holding an entity, a link, a GUID, a date, a CDATA
// description of about 60 words, an enclosure and the usual iTunes episode elements.
QByteArray podcastFeed(int itemCount)
{
    static const char *const words[] = {"morning",  "studio", "guest",    "story",  "music",
                                        "city",     "river",  "question", "answer", "archive",
                                        "listener", "letter", "garden"};
    static const char *const weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    QByteArray data;
    data.reserve(qsizetype(itemCount) * 1100 + 2000);
    data += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<rss version=\"2.0\" xmlns:atom=\"http://www.w3.org/2005/Atom\" "
            "xmlns:itunes=\"http://www.itunes.com/dtds/podcast-1.0.dtd\" "
            "xmlns:content=\"http://purl.org/rss/1.0/modules/content/\">\n<channel>\n"
            "<title>The Long Show</title>\n<link>https://podcast.example.com/</link>\n"
            "<description>Conversations, every day.</description>\n<language>en-us</language>\n"
            "<category>Society</category>\n"
            "<image><url>https://podcast.example.com/art.png</url><title>The Long Show</title>"
            "<link>https://podcast.example.com/</link><width>144</width><height>144</height></image>\n"
            "<itunes:author>Long Show Productions</itunes:author>\n";
    for (int index = 0; index < itemCount; ++index) {
        const int number = itemCount - index;
        // One item a day, backwards from 30 June 2024; names written by hand, as the writer does.
        const QDate date = QDate(2024, 6, 30).addDays(-index);
        const QByteArray pubDate = QByteArray(weekdays[date.dayOfWeek() % 7]) + ", " +
                                   QByteArray::number(date.day()).rightJustified(2, '0') + ' ' +
                                   QByteArray(months).mid((date.month() - 1) * 3, 3) + ' ' +
                                   QByteArray::number(date.year()) + " 06:00:00 +0000";
        QByteArray description;
        for (int word = 0; word < 60; ++word)
            description += QByteArray(words[(index + word * 7) % 13]) + (word % 12 == 11 ? ". " : " ");
        data += "<item>\n<title>Episode " + QByteArray::number(number) +
                ": Rock &amp; Roll</title>\n"
                "<link>https://podcast.example.com/episodes/" +
                QByteArray::number(number) +
                "</link>\n"
                "<description><![CDATA[<p>" +
                description +
                "</p>]]></description>\n"
                "<pubDate>" +
                pubDate +
                "</pubDate>\n"
                "<enclosure url=\"https://media.example.com/long-show/" +
                QByteArray::number(number) + ".mp3\" length=\"" + QByteArray::number(30000000 + number) +
                "\" type=\"audio/mpeg\"/>\n"
                "<guid isPermaLink=\"false\">long-show-" +
                QByteArray::number(number) +
                "</guid>\n"
                "<itunes:duration>00:52:" +
                QByteArray::number(10 + number % 50) +
                "</itunes:duration>\n"
                "<itunes:episode>" +
                QByteArray::number(number) +
                "</itunes:episode>\n"
                "<itunes:episodeType>full</itunes:episodeType>\n<itunes:explicit>false</itunes:explicit>\n"
                "</item>\n";
    }
    data += "</channel>\n</rss>\n";
    return data;
}

double elapsedSeconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// The four steps of one round, each timed on its own; the iteration's time is our read and write.
void BM_FeedXMLReadWrite(benchmark::State &state)
{
    const QByteArray data = podcastFeed(int(state.range(0)));
    const QString folder =
        QDir(VLBenchmarkHome::sharedHome().librariesFolder()).filePath(QStringLiteral("FeedXML"));
    if (!QDir().mkpath(folder)) {
        state.SkipWithError("The folder for the written files could not be made.");
        return;
    }
    const QString barePath = folder + QStringLiteral("/bare.xml");
    const QString ourPath = folder + QStringLiteral("/ours.xml");
    // The reader's strict parse: no network, libxml2's messages off.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    double bareParse = 0, read = 0, bareWrite = 0, write = 0;

    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        xmlParserCtxtPtr context = xmlNewParserCtxt();
        xmlDocPtr document =
            xmlCtxtReadMemory(context, data.constData(), int(data.size()), nullptr, nullptr, options);
        xmlFreeParserCtxt(context);
        const double bareParseTime = elapsedSeconds(timer);
        if (!document) {
            state.SkipWithError("libxml2 could not parse the feed.");
            break;
        }

        timer.restart();
        xmlChar *bytes = nullptr;
        int size = 0;
        xmlDocDumpFormatMemoryEnc(document, &bytes, &size, "utf-8", 0);
        QSaveFile bareFile(barePath);
        const bool bareWritten = bytes && bareFile.open(QIODevice::WriteOnly) &&
                                 bareFile.write(reinterpret_cast<const char *>(bytes), size) == size &&
                                 bareFile.commit();
        const double bareWriteTime = elapsedSeconds(timer);
        xmlFree(bytes);
        xmlFreeDoc(document);
        if (!bareWritten) {
            state.SkipWithError("libxml2's serialisation could not be written.");
            break;
        }

        const std::shared_ptr<VLFeed> feed = VLLibraryObject::create<VLFeed>();
        VLError error;
        timer.restart();
        const bool wasRead = VLFeedXMLReader::readFromData(*feed, data, &error);
        const double readTime = elapsedSeconds(timer);
        if (!wasRead || feed->countOfItems() != state.range(0)) {
            state.SkipWithError(("The feed was not read: " + error.toString()).toUtf8().constData());
            break;
        }

        timer.restart();
        const bool written = VLFeedXMLWriter::writeXMLToFile(*feed, ourPath, &error);
        const double writeTime = elapsedSeconds(timer);
        if (!written) {
            state.SkipWithError(("The feed was not written: " + error.toString()).toUtf8().constData());
            break;
        }

        state.SetIterationTime(readTime + writeTime);
        bareParse += bareParseTime;
        read += readTime;
        bareWrite += bareWriteTime;
        write += writeTime;
    }

    const double rounds = double(state.iterations());
    if (rounds == 0 || bareParse == 0 || bareWrite == 0)
        return;
    state.counters["bare_parse_ms"] = 1000 * bareParse / rounds;
    state.counters["read_ms"] = 1000 * read / rounds;
    state.counters["read_ratio"] = read / bareParse;
    state.counters["bare_write_ms"] = 1000 * bareWrite / rounds;
    state.counters["write_ms"] = 1000 * write / rounds;
    state.counters["write_ratio"] = write / bareWrite;
    QFile::remove(barePath);
    QFile::remove(ourPath);
}

BENCHMARK(BM_FeedXMLReadWrite)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FeedXMLReadWriteTiny(benchmark::State &state)
{
    BM_FeedXMLReadWrite(state);
}

BENCHMARK(BM_FeedXMLReadWriteTiny)->Arg(TinyItemCount)->UseManualTime()->Iterations(1);

} // namespace
