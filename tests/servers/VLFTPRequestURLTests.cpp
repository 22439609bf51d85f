/*
 * Checks, table by table, the text work around an FTP transfer: turning a stored path into a
 * request URL, writing the transcript and finding the login folder in the replies. A path goes
 * through two calls, remotePath to settle it against the home folder and URLText to escape it onto
 * the server's URL. The inputs are literal text and the tests share no state, so their order does
 * not matter.
 */
#include "publishing/VLPublishingErrors.h"
#include "servers/VLFTPReplies.h"
#include "servers/VLFTPRequestURL.h"
#include "servers/VLFTPTranscript.h"

#include <gtest/gtest.h>

namespace {

struct URLCase
{
    const char *name;
    const char *server;
    const char *path;
    const char *home;
    bool namesFolder;
    const char *url;
};

TEST(VLFTPRequestURL, resolvesAndEncodesPaths)
{
    const URLCase cases[] = {
        {"relative to the login folder", "ftp://h", "public_html", "/home/web", true, "ftp://h/public_html/"},
        {"absolute from the root", "ftp://h", "/var/www", "/home/web", true, "ftp://h//var/www/"},
        {"empty is the login folder", "ftp://h", "", "/home/web", true, "ftp://h/"},
        {"empty file path", "ftp://h", "", "/", false, "ftp://h/"},
        {"home-prefixed absolute", "ftp://h", "/home/web/site", "/home/web", true, "ftp://h//home/web/site/"},
        {"relative home prefix dropped", "ftp://h", "web/site/a.xml", "web", false, "ftp://h/site/a.xml"},
        {"prefix only on a folder boundary", "ftp://h", "website/a.xml", "web", false,
         "ftp://h/website/a.xml"},
        {"trailing slash kept for a file", "ftp://h", "a/b/", "/", false, "ftp://h/a/b/"},
        {"port", "ftp://h:2121", "feeds/f.xml", "/", false, "ftp://h:2121/feeds/f.xml"},
        {"reserved characters escaped per segment", "ftp://h", "pod/ep#1 ?%.mp3", "/", false,
         "ftp://h/pod/ep%231%20%3F%25.mp3"},
        {"non-ASCII escaped as UTF-8", "ftp://h", "caf\u00e9/\u00fc.xml", "/", false,
         "ftp://h/caf%C3%A9/%C3%BC.xml"},
        {"IPv6 host bracketed", "ftp://[::1]:21", "a", "/", true, "ftp://[::1]:21/a/"},
    };
    for (const URLCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString remote =
            VLFTPRequestURL::remotePath(QString::fromUtf8(c.path), QString::fromUtf8(c.home), c.namesFolder);
        VLError error;
        EXPECT_EQ(VLFTPRequestURL::URLText(QUrl(QString::fromUtf8(c.server)), remote, &error),
                  QByteArray(c.url));
        EXPECT_TRUE(error.isNull());
    }
}

TEST(VLFTPRequestURL, refusesControlCharactersAndDotSegments)
{
    // A carriage return and line feed end an FTP command, so the first path would otherwise send
    // DELE as a command of its own. Dot segments are refused wherever they stand, first, middle or
    // last.
    const char *const refused[] = {"a/\r\nDELE x", "a\tb", "../etc/passwd", "a/./b", "a/..", ".", "x\x7f"};
    for (const char *path : refused) {
        SCOPED_TRACE(path);
        VLError error;
        EXPECT_FALSE(VLFTPRequestURL::checkPath(QString::fromUtf8(path), &error));
        EXPECT_EQ(error.domain(), VLPublishingErrorDomain);
        EXPECT_EQ(error.code(), VLPublishingErrorConnectionFailed);
        // URLText refuses the same paths itself, so a caller who skipped checkPath still gets
        // empty text.
        EXPECT_TRUE(
            VLFTPRequestURL::URLText(QUrl(QStringLiteral("ftp://h")), QString::fromUtf8(path), nullptr)
                .isEmpty());
    }
    for (const char *path : {"a/.hidden/b..c", "...", "/", ""})
        EXPECT_TRUE(VLFTPRequestURL::checkPath(QString::fromUtf8(path), nullptr)) << path;
}

TEST(VLFTPTranscript, marksPiecesAndMasksSecrets)
{
    using Kind = VLFTPTranscript::Kind;
    // The mask is a fixed eight stars and replaces the line ending too, so the length of the
    // secret does not show. In the last row the marker stands once, yet PASS on the second line is
    // masked.
    const struct
    {
        Kind kind;
        const char *piece;
        const char *line;
    } cases[] = {
        {Kind::Outgoing, "PASS s3cr:et\r\n", "> PASS ********\n"},
        {Kind::Outgoing, "pass s3cret\r\n", "> PASS ********\n"},
        {Kind::Outgoing, "ACCT acc0unt\r\n", "> ACCT ********\n"},
        {Kind::Outgoing, "acct x", "> ACCT ********\n"},
        {Kind::Outgoing, "PASV\r\n", "> PASV\r\n"},
        {Kind::Outgoing, "USER anonymous\r\n", "> USER anonymous\r\n"},
        {Kind::Incoming, "230 Login successful.\r\n", "< 230 Login successful.\r\n"},
        {Kind::Text, "Connected to 127.0.0.1\n", "* Connected to 127.0.0.1\n"},
        {Kind::Outgoing, "NOOP\r\nPASS two\r\n", "> NOOP\r\nPASS ********\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VLFTPTranscript::lineForPiece(c.kind, c.piece), QString::fromUtf8(c.line)) << c.piece;
}

TEST(VLFTPReplies, currentDirectoryComesFromTheLast257Line)
{
    // Of two 257 lines the later counts, "/new" over "/old". The continued form "257-" and a
    // missing or unpaired quote give empty text, and a lone carriage return also ends a line.
    const struct
    {
        const char *replies;
        const char *directory;
    } cases[] = {
        {"230 Login successful.\r\n257 \"/home/web\" is the current directory\r\n", "/home/web"},
        {"257 \"/old\"\r\n250 ok\r\n257 \"/new\" created\r\n226 done\r\n", "/new"},
        {"257-\"/continued\"\r\n", ""},
        {"257 no quotes here\r\n", ""},
        {"257 \"only one quote\r\n", ""},
        {"226 Transfer complete.\r\n", ""},
        {"257 \"/cr\"\r226 x\r", "/cr"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VLFTPReplies::currentDirectory(c.replies), QString::fromUtf8(c.directory)) << c.replies;
}

} // namespace
