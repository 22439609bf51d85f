/*
 * Builds the text of an RSS podcast feed in memory by appending strings, without an XML writer.
 * Each item's texts, date and numbers are computed from its index and the item count, with no
 * clock or random source, so the same count gives the same bytes. Markup and entities are
 * therefore written out already escaped.
 */
#include "VLPodcastFeedData.h"

#include <QDate>

namespace VLPodcastFeedData {

QByteArray podcastFeed(int itemCount)
{
    static const char *const words[] = {"morning",  "studio", "guest",    "story",  "music",
                                        "city",     "river",  "question", "answer", "archive",
                                        "listener", "letter", "garden"};
    static const char *const weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    QByteArray data;
    // Room for about 1100 bytes an item and 2000 for the channel, to avoid repeated growing. The
    // cast comes before the multiplication, which would overflow an int from about two million
    // items.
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
        // Counts down, so the newest item has the highest number and the last one is 1: with 40
        // items, index 0 is episode 40.
        const int number = itemCount - index;
        // One item a day, backwards from 30 June 2024; names written by hand, as the writer does.
        const QDate date = QDate(2024, 6, 30).addDays(-index);
        // Qt numbers Monday 1 to Sunday 7, and % 7 moves Sunday to 0, the start of the table. For
        // 30 June 2024, 7 % 7 gives "Sun", and the month is cut at (6 - 1) * 3 = 15, "Jun".
        const QByteArray pubDate = QByteArray(weekdays[date.dayOfWeek() % 7]) + ", " +
                                   QByteArray::number(date.day()).rightJustified(2, '0') + ' ' +
                                   QByteArray(months).mid((date.month() - 1) * 3, 3) + ' ' +
                                   QByteArray::number(date.year()) + " 06:00:00 +0000";
        QByteArray description;
        // Steps of 7 through 13 words visit all of them before repeating: item 0 begins "morning
        // question studio answer". A full stop after each twelfth word makes five sentences.
        for (int word = 0; word < 60; ++word)
            description += QByteArray(words[(index + word * 7) % 13]) + (word % 12 == 11 ? ". " : " ");
        // The seconds of the duration are 10 + number % 50, so 10 to 59: two digits without
        // padding.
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

} // namespace VLPodcastFeedData
