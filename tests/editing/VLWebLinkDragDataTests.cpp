/*
 * Feeds literal input to two helpers and compares the answers. Link addresses run through a table
 * of expected verdicts, while drag payloads go into a QMimeData and come back as address and title
 * pairs.
 */
#include "editing/VLLinkAddressSafety.h"
#include "editing/VLWebLinkDragData.h"

#include <QMimeData>

#include <gtest/gtest.h>

TEST(VLLinkAddressSafety, AllowsWebMailAndRelativeAddressesOnly)
{
    // A leading space, mixed case or a tab inside the word must not hide a refused scheme. A colon
    // makes a scheme only at the start of an address: in "?q=a:b" and "folder/a:b.html" a ? or /
    // comes first, so both count as relative.
    const std::vector<std::pair<const char *, bool>> cases = {
        {"http://example.com/", true},
        {"HTTPS://example.com/a?b#c", true},
        {"mailto:jane@example.com", true},
        {"ftp://files.example.com/x", true},
        {"page.html", true},
        {"/images/a.png", true},
        {"?q=a:b", true},
        {"folder/a:b.html", true},
        {"javascript:alert(1)", false},
        {" JavaScript:alert(1)", false},
        {"java\tscript:alert(1)", false},
        {"data:text/html;base64,PHA+", false},
        {"vbscript:msgbox", false},
        {"file:///etc/passwd", false},
    };
    for (const auto &[address, allowed] : cases)
        EXPECT_EQ(VLLinkAddressSafety::isPublishableLinkAddress(QString::fromUtf8(address)), allowed) << address;
}

TEST(VLWebLinkDragData, ReadsLinkPairsInUTF16AndNamedURLsInUTF8)
{
    QMimeData data;
    const QString pairs = QStringLiteral("https://a.example/\nFirst\r\nhttps://b.example/\nSecond");
    // utf16() points at two-byte units, hence size() * 2 bytes. The text mixes \n and \r\n, and
    // both must end a line.
    data.setData(VLWebLinkDragData::WebLinkType,
                 QByteArray(reinterpret_cast<const char *>(pairs.utf16()), pairs.size() * 2));
    EXPECT_EQ(VLWebLinkDragData::webLinks(data),
              (QVector<VLWebLinkDragData::WebLink>{{QStringLiteral("https://a.example/"), QStringLiteral("First")},
                                                  {QStringLiteral("https://b.example/"), QStringLiteral("Second")}}));
    EXPECT_FALSE(VLWebLinkDragData::namedURL(data));

    QMimeData named;
    // The é takes two bytes in UTF-8, so decoding with one byte per character would give another
    // title.
    named.setData(VLWebLinkDragData::NamedURLType, QByteArrayLiteral("http://c.example/\nCé"));
    EXPECT_EQ(VLWebLinkDragData::namedURL(named),
              (VLWebLinkDragData::WebLink{QStringLiteral("http://c.example/"), QStringLiteral("Cé")}));
    EXPECT_TRUE(VLWebLinkDragData::webLinks(named).isEmpty());

    // A lone address without its title line still counts.
    QMimeData single;
    // This is 8-bit text under the type that held UTF-16 above. Its 18 bytes are an even count, so
    // the length alone can't tell the two encodings apart.
    single.setData(VLWebLinkDragData::WebLinkType, QByteArrayLiteral("https://d.example/"));
    EXPECT_EQ(VLWebLinkDragData::webLinks(single).value(0).url, QStringLiteral("https://d.example/"));
}
