/*
 * Checks how dropped or pasted data becomes web links and local file paths. Raw bytes go straight
 * into the two parsers, one for address and title pairs and one for URI lists. A QMimeData object
 * then goes through the functions that choose between formats and filter by scheme.
 */
#include "model/VLPasteboardTypes.h"

#include <gtest/gtest.h>

#include <QMimeData>

using namespace VLPasteboardTypes;

namespace {

QByteArray utf16(const QString &text, bool byteOrderMark)
{
    // QString::utf16 gives code units in the host's byte order, two bytes each, so the FF FE mark
    // put in front matches them on a little-endian machine.
    QByteArray bytes(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return byteOrderMark ? QByteArray("\xff\xfe", 2) + bytes : bytes;
}

} // namespace

TEST(VLPasteboardTypes, LinksFromBrowsersPairAddressesAndTitles)
{
    // Lines alternate between address and title, with CR LF and LF mixed. A refused address takes
    // its title with it, so later pairs stay in step. The last address has no title line and
    // serves as its own title.
    const QString text = QStringLiteral("https://example.com/a\r\nAn A\njavascript:alert(1)\nScript\n"
                                        "x-velmor://feed\nOurs\nfile:///etc/passwd\nFile\n"
                                        "http://exa mple.com/\nBroken\nhttps://example.com/b\nB\nhttps://example.com/c\n");
    const QList<WebLink> expected{{QUrl(QStringLiteral("https://example.com/a")), QStringLiteral("An A")},
                                  {QUrl(QStringLiteral("https://example.com/b")), QStringLiteral("B")},
                                  {QUrl(QStringLiteral("https://example.com/c")), QStringLiteral("https://example.com/c")}};
    // UTF-16 as browsers write it, with or without a byte order mark, and UTF-8.
    EXPECT_EQ(mozURLLinks(utf16(text, true)), expected);
    EXPECT_EQ(mozURLLinks(utf16(text, false)), expected);
    EXPECT_EQ(mozURLLinks(text.toUtf8()), expected);
    EXPECT_TRUE(mozURLLinks({}).isEmpty());
}

TEST(VLPasteboardTypes, URIListsSplitIntoFilesAndWebLinks)
{
    // Comment and blank lines drop out here, but "%20" stays encoded; decoding happens later, in
    // localFilePaths.
    EXPECT_EQ(uriListEntries("# comment\r\nfile:///tmp/a%20b.mp3\r\n\r\nhttps://example.com/x\r\n"),
              (QStringList{QStringLiteral("file:///tmp/a%20b.mp3"), QStringLiteral("https://example.com/x")}));

    QMimeData data;
    // One list feeds both functions: files go to one, https to the other, and the javascript entry
    // to neither.
    data.setData(URIListMimeType, "file:///tmp/a%20b.mp3\r\nhttps://example.com/x\r\njavascript:void(0)\r\n"
                                  "file:///tmp/c.xml\r\n");
    EXPECT_EQ(localFilePaths(data), (QStringList{QStringLiteral("/tmp/a b.mp3"), QStringLiteral("/tmp/c.xml")}));
    EXPECT_EQ(webLinks(data), (QList<WebLink>{{QUrl(QStringLiteral("https://example.com/x")),
                                                QStringLiteral("https://example.com/x")}}));
    // Browser links are preferred over the URI list.
    data.setData(MozURLMimeType, "https://example.com/y\nY");
    EXPECT_EQ(webLinks(data), (QList<WebLink>{{QUrl(QStringLiteral("https://example.com/y")), QStringLiteral("Y")}}));
    EXPECT_TRUE(localFilePaths(QMimeData()).isEmpty());
}
