/*
 * Feeds FTP directory listings to the parser and compares the entries with short text
 * descriptions. The parser has two routes: a listing that begins with a digit goes to a scanner
 * for MS-DOS listings, any other to a parser that recognises the layout line by line. The two
 * differ in their results, for instance in time zone and in folder sizes, so the same MS-DOS lines
 * are tested on both. The clock is an argument, which keeps the guessed years of dates without one
 * repeatable. The last tests cover damaged numbers, cut-off lines and long listings.
 */
#include "servers/VLFTPListingParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The clock of most cases: dates listed without a year fall in the 350 days before it.
const QDateTime fakeNow(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC);

// One entry as "name|type|size|date" in UTC; "-" for a key the entry does not have.
QString describe(const QVariantMap &entry)
{
    // A type that is missing or is neither folder nor file comes out as "-".
    const QString type =
        entry.value(VLRemoteFile::FileTypeKey).toString() == VLRemoteFile::FileTypeDirectory ? u"folder"_s
        : entry.value(VLRemoteFile::FileTypeKey).toString() == VLRemoteFile::FileTypeRegular ? u"file"_s
                                                                                             : u"-"_s;
    // An invalid QVariant means that the key is absent. This keeps an unknown size, "-", apart
    // from a size of 0, a difference that the two routes of the parser show for folders.
    const QVariant size = entry.value(VLRemoteFile::FileSizeKey);
    const QVariant date = entry.value(VLRemoteFile::DateModifiedKey);
    return entry.value(VLRemoteFile::FilenameKey).toString() + u'|' + type + u'|' +
           (size.isValid() ? QString::number(size.toLongLong()) : u"-"_s) + u'|' +
           (date.isValid() ? date.toDateTime().toUTC().toString(Qt::ISODate) : u"-"_s);
}

// Keeps the order of the entries, so the tests check that as well.
QStringList describe(const VLRemoteFileList &entries)
{
    QStringList descriptions;
    for (const QVariantMap &entry : entries)
        descriptions.append(describe(entry));
    return descriptions;
}

// MS-DOS listings carry the server's wall-clock time, which is read as local time.
QString localTime(const QDate &date, const QTime &time)
{
    // Converts with the time zone of the machine, as the expected result must do, so the tests
    // pass in whatever zone they run.
    return QDateTime(date, time, Qt::LocalTime).toUTC().toString(Qt::ISODate);
}

// One listing with the entries expected from it. Cases that depend on another clock set now; the
// rest leave it at the default.
struct ListingCase
{
    const char *title;
    QByteArray listing;
    QStringList expected;
    QDateTime now = fakeNow;
};

// Compares whole listings as joined text, so one failure shows missing, extra and reordered
// entries together. A mismatch does not stop the cases after it.
void expectListings(const std::vector<ListingCase> &cases)
{
    for (const ListingCase &c : cases) {
        const QStringList entries = describe(VLFTPListingParser::parseDirectoryListing(c.listing, c.now));
        EXPECT_EQ(entries.join(u'\n').toStdString(), c.expected.join(u'\n').toStdString()) << c.title;
    }
}

// What vsftpd 3.0 answered to "LIST" for a folder holding a UTF-8 name, a Latin-1 name, a file from 1994, a
// folder with spaces in its name, a symbolic link and a named pipe, captured on 2026-12-17 at 18:4x UTC.
const QByteArray vsftpdListing =
    "-rw-r--r--    1 0        0               1 Dec 17 18:44 Caf\xc3\xa9 menu.txt\r\n"
    "-rw-r--r--    1 0        0               6 Nov 30 14:05 README\r\n"
    "-rw-r--r--    1 0        0             531 Apr 08  1994 data.bin\r\n"
    "drwxr-xr-x    2 0        0            4096 Dec 17 18:44 folder with spaces\r\n"
    "lrwxrwxrwx    1 0        0               6 Dec 17 18:44 link-to-readme -> README\r\n"
    "-rw-r--r--    1 0        0               1 Dec 17 18:44 na\xefve.txt\r\n"
    "prw-r--r--    1 0        0               0 Dec 17 18:44 pipe\r\n"
    "drwxr-xr-x    2 0        0            4096 Dec 17 18:44 sub\r\n"_ba;

// Contains years of two and of four digits, a folder, and a name with two spaces in a row that
// must survive.
const QByteArray dosListing = "04-27-00  09:09PM       <DIR>          licensed\r\n"
                              "04-14-00  03:47PM                  589 readme.htm\r\n"
                              "11-03-2022  10:15AM                 1024 my  notes.txt\r\n"_ba;

// In EPLF, facts separated by commas come before a tab and the name after it: m is the time in
// seconds since 1970, / marks a folder, r a file, and s gives the size. So m824255902 becomes
// 1996-02-13T23:58:22Z.
const QByteArray eplfListing = "+i8388621.29609,m824255902,/,\tdev\r\n"
                               "+i8388621.44468,m839956783,r,s10376,\tRFCEPLF\r\n"_ba;

// The header, the blank line and the footer must not become entries. The version after the
// semicolon is removed, and .DIR marks a folder and is dropped too: CORE.DIR;1 becomes the folder
// CORE.
const QByteArray vmsListing = "Directory USR$DISK:[ANONYMOUS]\r\n"
                              "\r\n"
                              "CORE.DIR;1      1  8-SEP-1996 16:09 [SYSTEM] (RWE,RWE,RE,RE)\r\n"
                              "00README.TXT;1      2 30-DEC-1996 17:44 [SYSTEM] (RWED,RWED,RE,RE)\r\n"
                              "Total of 2 files, 3 blocks.\r\n"_ba;

// Mixes variants of the UNIX layout: a line without a group column, NetPresenz's "folder" in place
// of the link count, NetWare's bracketed rights, and a device whose "5,   1" stands where the size
// would be and is read as size 1.
const QByteArray unixListing = "total 14\r\n"
                               "-rw-r--r--   1 root     other        531 Jan 29 03:26 README\r\n"
                               "dr-xr-xr-x   2 root     512 Apr  8  1994 etc\r\n"
                               "lrwxrwxrwx   1 root     other          7 Jan 25 00:17 bin -> usr/bin\r\n"
                               "drwxrwxr-x               folder        2 May 10  1996 network\r\n"
                               "d [R----F--] supervisor            512       Jan 16 18:53    login\r\n"
                               "- [R----F--] rhesus             214059       Oct 20 15:27    cx.exe\r\n"
                               "crw-rw-rw-   1 root     root       5,   1 Feb  2  2023 tty\r\n"
                               "srwxrwxrwx   1 root     root          0 Feb 28 23:59 socket\r\n"_ba;

// Runs each layout through the line parser, alone and after lines of another kind, since the
// layout is recognised anew for each line.
TEST(VLFTPListingParserTests, ReadsEachLayout)
{
    // A link counts as a folder and loses its arrow and target. On this route MS-DOS times are
    // taken as UTC and folders get size 0. Years of two digits split between centuries, 03 giving
    // 2003 and 99 giving 1999, while 12:05AM is 00:05 and 12:05PM stays 12:05.
    expectListings({
        {"UNIX, NetPresenz and NetWare after a total line",
         unixListing,
         {u"README|file|531|2024-01-29T03:26:00Z"_s, u"etc|folder|512|1994-04-08T00:00:00Z"_s,
          u"bin|folder|7|2024-01-25T00:17:00Z"_s, u"network|folder|2|1996-05-10T00:00:00Z"_s,
          u"login|folder|512|2024-01-16T18:53:00Z"_s, u"cx.exe|file|214059|2023-10-20T15:27:00Z"_s,
          u"tty|file|1|2023-02-02T00:00:00Z"_s, u"socket|file|0|2024-02-28T23:59:00Z"_s}},
        {"a listing that begins with a named pipe",
         "prw-r--r--   1 root  root  0 Feb 29 10:00 fifo\r\n-rw-r--r--   1 root  root  3 Mar  1 09:00 a\r\n"_ba,
         {u"fifo|file|0|2024-02-29T10:00:00Z"_s, u"a|file|3|2024-03-01T09:00:00Z"_s}},
        {"a listing that begins with a socket",
         "srwxrwxrwx   1 root  root  0 Feb 29 10:00 sock\r\n"_ba,
         {u"sock|file|0|2024-02-29T10:00:00Z"_s}},
        {"EPLF first",
         eplfListing,
         {u"dev|folder|0|1996-02-13T23:58:22Z"_s, u"RFCEPLF|file|10376|1996-08-13T17:19:43Z"_s}},
        {"EPLF after a UNIX line",
         "-rw-r--r--   1 root  root  3 Mar  1 09:00 a\r\n"_ba + eplfListing,
         {u"a|file|3|2024-03-01T09:00:00Z"_s, u"dev|folder|0|1996-02-13T23:58:22Z"_s,
          u"RFCEPLF|file|10376|1996-08-13T17:19:43Z"_s}},
        {"VMS with its header and footer",
         vmsListing,
         {u"CORE|folder|0|1996-09-08T16:09:00Z"_s, u"00README.TXT|file|0|1996-12-30T17:44:00Z"_s}},
        {"MS-DOS lines after a line that is not an entry",
         "total 2\r\n"_ba + dosListing,
         {u"licensed|folder|0|2000-04-27T21:09:00Z"_s, u"readme.htm|file|589|2000-04-14T15:47:00Z"_s,
          u"my  notes.txt|file|1024|2022-11-03T10:15:00Z"_s}},
        {"MS-DOS noon and midnight",
         "total 2\r\n01-02-03  12:05AM  1 a\r\n01-02-03  12:05PM  1 b\r\n01-02-99  01:00PM  1 c\r\n"_ba,
         {u"a|file|1|2003-01-02T00:05:00Z"_s, u"b|file|1|2003-01-02T12:05:00Z"_s,
          u"c|file|1|1999-01-02T13:00:00Z"_s}},
    });
}

// The same MS-DOS lines as above, now without a first line before them, so that the scanner reads
// them.
TEST(VLFTPListingParserTests, ScansMSDOSListingsOfWindowsServers)
{
    // Here folders have no size at all. Month 13 leaves the date out and "1,024" the size, but the
    // entry itself stays; a line that ends before its name gives no entry. A name that is not
    // valid UTF-8 is read as Latin-1.
    expectListings({
        {"the DOS scanner",
         dosListing,
         {u"licensed|folder|-|"_s + localTime({2000, 4, 27}, {21, 9}),
          u"readme.htm|file|589|"_s + localTime({2000, 4, 14}, {15, 47}),
          u"my  notes.txt|file|1024|"_s + localTime({2022, 11, 3}, {10, 15})}},
        {"blank lines, leading spaces, an unreadable date and size, lines that end early",
         "\r\n  04-27-00  09:09PM  <dir>  Program Files\r\n"
         "13-45-00  09:09PM  1,024  odd.txt\r\n"
         "04-27-00  09:09PM  <DIR>\r\n"
         "04-27-00\r\n"_ba,
         {u"Program Files|folder|-|"_s + localTime({2000, 4, 27}, {21, 9}), u"odd.txt|file|-|-"_s}},
        {"UTF-8 and Latin-1 names",
         "04-14-00  03:47PM  1 Caf\xc3\xa9.txt\r\n04-14-00  03:47PM  2 na\xefve.txt\r\n"_ba,
         {u"Café.txt|file|1|"_s + localTime({2000, 4, 14}, {15, 47}),
          u"naïve.txt|file|2|"_s + localTime({2000, 4, 14}, {15, 47})}},
    });
}

TEST(VLFTPListingParserTests, ReadsACapturedVsftpdListing)
{
    // Six minutes after the newest entries, so that their dates fall in 2026.
    const QDateTime captured(QDate(2026, 12, 17), QTime(18, 50), Qt::UTC);
    expectListings(
        {{"vsftpd",
          vsftpdListing,
          {u"Café menu.txt|file|1|2026-12-17T18:44:00Z"_s, u"README|file|6|2026-11-30T14:05:00Z"_s,
           u"data.bin|file|531|1994-04-08T00:00:00Z"_s,
           u"folder with spaces|folder|4096|2026-12-17T18:44:00Z"_s,
           u"link-to-readme|folder|6|2026-12-17T18:44:00Z"_s, u"naïve.txt|file|1|2026-12-17T18:44:00Z"_s,
           u"pipe|file|0|2026-12-17T18:44:00Z"_s, u"sub|folder|4096|2026-12-17T18:44:00Z"_s},
          captured}});
}

// A date without a year gets the clock's year or a neighbouring one, whichever puts it less than
// 350 days back.
TEST(VLFTPListingParserTests, GuessesTheYearAgainstTheGivenClock)
{
    const auto at = [](int year, int month, int day) {
        return QDateTime(QDate(year, month, day), QTime(0, 0), Qt::UTC);
    };
    // Ends just before the date, which each case supplies together with the name.
    const QByteArray line = "-rw-r--r--   1 root  root  3 "_ba;
    // The limit is tried from both sides with the clock at 2024-12-16: Jan 2 is 349 days back and
    // stays in 2024, Jan 1 is 350 days back and moves to 2025. A date slightly ahead is accepted
    // too: on Jan 10, Jan 15 keeps the current year.
    expectListings({
        {"a date of this year", line + "Jan 29 03:26 a", {u"a|file|3|2024-01-29T03:26:00Z"_s}, fakeNow},
        {"a date of last year",
         line + "Dec 20 10:00 a",
         {u"a|file|3|2023-12-20T10:00:00Z"_s},
         at(2024, 1, 10)},
        {"a date days ahead", line + "Jan 15  8:00 a", {u"a|file|3|2024-01-15T08:00:00Z"_s}, at(2024, 1, 10)},
        {"349 days back", line + "Jan  2  3:26 a", {u"a|file|3|2024-01-02T03:26:00Z"_s}, at(2024, 12, 16)},
        {"350 days back is next year",
         line + "Jan  1 00:00 a",
         {u"a|file|3|2025-01-01T00:00:00Z"_s},
         at(2024, 12, 16)},
        {"the same line under another clock",
         line + "Jan 29 03:26 a",
         {u"a|file|3|2030-01-29T03:26:00Z"_s},
         at(2030, 6, 1)},
    });
}

TEST(VLFTPListingParserTests, ReadsNamesAndLineEndsAsServersSendThem)
{
    // CR alone ends a line, as LF and CRLF do. Exactly one space separates the time from the name,
    // so further spaces belong to the name. The encoding is decided name by name, so one Latin-1
    // name leaves its UTF-8 neighbours intact. An arrow is cut off for links only.
    expectListings({
        {"empty data", ""_ba, {}},
        {"only line ends and spaces", "\r\n\n\r  \r\n"_ba, {}},
        {"nothing but a total line", "total 0\r\n"_ba, {}},
        {"LF, CR-only and missing last line end",
         "-rw-r--r--   1 root  root  1 Jan 29 03:26 a\n-rw-r--r--   1 root  root  2 Jan 29 03:26 b\r"
         "-rw-r--r--   1 root  root  3 Jan 29 03:26 c"_ba,
         {u"a|file|1|2024-01-29T03:26:00Z"_s, u"b|file|2|2024-01-29T03:26:00Z"_s,
          u"c|file|3|2024-01-29T03:26:00Z"_s}},
        {"a Latin-1 name among UTF-8 ones",
         "-rw-r--r--   1 root  root  1 Jan 29 03:26 \xe6\x97\xa5\xe6\x9c\xac.txt\r\n"
         "-rw-r--r--   1 root  root  2 Jan 29 03:26 \xc5land \xe9t\xe9\r\n"
         "-rw-r--r--   1 root  root  3 Jan 29 03:26 Caf\xc3\xa9\r\n"_ba,
         {u"日本.txt|file|1|2024-01-29T03:26:00Z"_s, u"Åland été|file|2|2024-01-29T03:26:00Z"_s,
          u"Café|file|3|2024-01-29T03:26:00Z"_s}},
        {"names with leading and inner spaces, a link arrow in a plain file's name",
         "-rw-r--r--   1 root  root  1 Jan 29 03:26  two  spaces \r\n"
         "-rw-r--r--   1 root  root  2 Jan 29 03:26 a -> b\r\n"_ba,
         {u" two  spaces |file|1|2024-01-29T03:26:00Z"_s, u"a -> b|file|2|2024-01-29T03:26:00Z"_s}},
    });
}

TEST(VLFTPListingParserTests, KeepsUntrustedNumbersAndBytesInBounds)
{
    // Ends just before the size, which the cases supply.
    const QByteArray line = "-rw-r--r--   1 root  root  "_ba;
    // An unusable size becomes 0 and an unusable date 1970-01-01 on this route.
    // 9223372036854775807 is the largest signed 64-bit number and still fits. Feb 30 of 2023 runs
    // two days past the 28th and gives Mar 2. The last second accepted is 253402300799, the end of
    // the year 9999. The _ba literals keep their NUL bytes, where a plain string would end at the
    // first one.
    expectListings({
        {"sizes past 64 bits are unknown, the largest fits",
         line + "99999999999999999999 Jan 29 03:26 big\r\n" + line +
             "9223372036854775807 Jan 29 03:26 max\r\n" +
             "+s18446744073709551616,m99999999999999999999,\teplf\r\n",
         {u"big|file|0|2024-01-29T03:26:00Z"_s, u"max|file|9223372036854775807|2024-01-29T03:26:00Z"_s,
          u"eplf|file|0|1970-01-01T00:00:00Z"_s}},
        {"dates that cannot be are left out, a day past the month's end runs on",
         line + "1 Apr  8 99999999999999999999 a\r\n" + line + "2 Jan 29 25:00 b\r\n" + line +
             "3 Jan 99999999999999999999 2020 c\r\n" + line + "4 Feb 30  2023 d\r\n" +
             "+m253402300800,\te\r\n" + "+m253402300799,\tf\r\n",
         {u"a|file|1|1970-01-01T00:00:00Z"_s, u"b|file|2|1970-01-01T00:00:00Z"_s,
          u"c|file|3|1970-01-01T00:00:00Z"_s, u"d|file|4|2023-03-02T00:00:00Z"_s,
          u"e|file|0|1970-01-01T00:00:00Z"_s, u"f|file|0|9999-12-31T23:59:59Z"_s}},
        {"a NUL byte in a name drops that entry only, one in a field spoils that field",
         line + "1 Jan 29 03:26 a\0b\r\n"_ba + line + "2\0 Jan 29 03:26 c\r\n"_ba + "\0\r\n"_ba + line +
             "3 Jan 29 03:26 d\r\n",
         {u"c|file|0|2024-01-29T03:26:00Z"_s, u"d|file|3|2024-01-29T03:26:00Z"_s}},
        {"a NUL byte in a DOS listing",
         "04-14-00  03:47PM  1 a\0b\r\n04-14-00  03:47PM  2 c\r\n"_ba,
         {u"c|file|2|"_s + localTime({2000, 4, 14}, {15, 47})}},
    });
}

// Every prefix of every line ends its own heap block of exactly its size, so that AddressSanitizer reports
// any read past the line's last byte. Each prefix is read alone (lines that begin with a digit then go to the
// DOS scanner) and after a first line that sends every line to the line parser.
TEST(VLFTPListingParserTests, ParsesEveryPrefixOfEveryLineWithinIt)
{
    const QByteArray listings = unixListing + vsftpdListing + dosListing + eplfListing + vmsListing;
    // Splitting at LF leaves the CR on the line, so prefixes with and without it are both tried.
    for (const QByteArray &line : listings.split('\n')) {
        for (qsizetype length = 0; length <= line.size(); ++length) {
            for (const QByteArray &firstLine : {QByteArray(), "total 1\n"_ba}) {
                const QByteArray listing = firstLine + line.left(length);
                const auto bytes = std::make_unique<char[]>(size_t(std::max<qsizetype>(listing.size(), 1)));
                std::copy_n(listing.constData(), listing.size(), bytes.get());
                // Refers to the heap block without copying it. An ordinary QByteArray has a
                // terminating NUL after its data, and a read one byte too far would land on that
                // unnoticed.
                const QByteArray exact = QByteArray::fromRawData(bytes.get(), listing.size());
                // Calls the MS-DOS scanner directly as well, so it also meets lines of the layouts
                // that would not normally be sent to it.
                for (const VLRemoteFileList &entries :
                     {VLFTPListingParser::parseDirectoryListing(exact, fakeNow),
                      VLFTPListingParser::parseDOSListing(exact)}) {
                    // One line can give one entry at most, and the total line before it gives
                    // none.
                    ASSERT_LE(entries.size(), 1) << listing.toStdString();
                    for (const QVariantMap &entry : entries)
                        EXPECT_FALSE(entry.value(VLRemoteFile::FilenameKey).toString().isEmpty());
                }
            }
        }
    }
}

TEST(VLFTPListingParserTests, ReadsTenThousandLinesInOrder)
{
    // This listing begins with a total line and the other with a digit, so the two cover both
    // routes.
    QByteArray unix = "total 40000\r\n";
    QByteArray dos;
    for (int i = 0; i < 10000; ++i) {
        unix += "-rw-r--r--   1 web  web  " + QByteArray::number(i) + " Jan 29 03:26 file" +
                QByteArray::number(i) + "\r\n";
        dos += "04-14-00  03:47PM  " + QByteArray::number(i) + " file" + QByteArray::number(i) + "\r\n";
    }
    for (const QByteArray &listing : {unix, dos}) {
        const VLRemoteFileList entries = VLFTPListingParser::parseDirectoryListing(listing, fakeNow);
        // Fatal, because the loop below indexes the entries up to 9999.
        ASSERT_EQ(entries.size(), 10000);
        // Name and size both hold the line's number, so a lost or shifted line shows at the middle
        // or the last sample.
        for (int i : {0, 4711, 9999}) {
            EXPECT_EQ(entries[i].value(VLRemoteFile::FilenameKey).toString(), u"file"_s + QString::number(i));
            EXPECT_EQ(entries[i].value(VLRemoteFile::FileSizeKey).toLongLong(), i);
        }
    }
}

} // namespace
