/*
 * Feeds hand-built WebDAV multi-status answers to the listing parser and checks the entries or the
 * error it returns, with no server involved. One helper builds a single response using the
 * placeholder prefix P, and the other wraps responses in a document and swaps P for the prefix
 * under test. The same properties can therefore be read under several namespace spellings. The
 * parser also receives the address that was listed, against which it judges each href.
 */
#include "publishing/VLPublishingErrors.h"
#include "servers/VLWebDAVListingParser.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// A multi-status answer with the given responses, its prefix for "DAV:" chosen by the caller.
QByteArray multistatus(const QByteArray &prefix, const QByteArray &responses)
{
    // An empty prefix declares "DAV:" as the default namespace. With "lp1" the declaration becomes
    // xmlns:lp1="DAV:" and a placeholder tag such as P:href turns into lp1:href.
    const QByteArray declaration = prefix.isEmpty() ? "xmlns=\"DAV:\"" : "xmlns:" + prefix + "=\"DAV:\"";
    QByteArray body = "<?xml version=\"1.0\"?><" + (prefix.isEmpty() ? "" : prefix + ":") + "multistatus " +
                      declaration + ">" + responses + "</" + (prefix.isEmpty() ? "" : prefix + ":") +
                      "multistatus>";
    // Only tags written with P are rewritten. Properties spelled with another prefix pass through
    // unchanged, so they must already match the prefix given here.
    if (!prefix.isEmpty())
        body.replace("<P:", "<" + prefix + ":").replace("</P:", "</" + prefix + ":");
    else
        body.replace("<P:", "<").replace("</P:", "</");
    return body;
}

// The href goes in as it stands, so callers escape it themselves. The status belongs to the
// property group, not to the whole response.
QByteArray davResponse(const QByteArray &href, const QByteArray &properties,
                       const QByteArray &status = "HTTP/1.1 200 OK")
{
    return "<P:response><P:href>" + href + "</P:href><P:propstat><P:prop>" + properties +
           "</P:prop><P:status>" + status + "</P:status></P:propstat></P:response>";
}

// The two dates use different formats, an HTTP date for the modification and ISO 8601 for the
// creation. The empty resource type marks a plain file.
const QByteArray FileProperties = "<P:getcontentlength>1234</P:getcontentlength>"
                                  "<P:getlastmodified>Tue, 15 Dec 2026 10:20:30 GMT</P:getlastmodified>"
                                  "<P:creationdate>2026-12-14T09:00:00Z</P:creationdate>"
                                  "<P:resourcetype/><P:getcontenttype>audio/mpeg</P:getcontenttype>";

} // namespace

TEST(VLWebDAVListingParserTest, ReadsEntriesWhateverPrefixAndHrefFormTheServerUses)
{
    const QUrl listed(QStringLiteral("http://dav.example.com/site/My%20Folder/"));
    const QByteArray folder = davResponse("/site/My%20Folder/", "<P:resourcetype><P:collection/></P:resourcetype>");
    const struct
    {
        const char *name;
        QByteArray body;
    } cases[] = {
        {"D: prefix, path hrefs",
         multistatus("D", folder + davResponse("/site/My%20Folder/ep%231%20%3F%25.mp3", FileProperties))},
        {"lp1-style prefix, full-address hrefs",
         multistatus("lp1", davResponse("http://dav.example.com/site/My%20Folder/", "") +
                                davResponse("http://dav.example.com/site/My%20Folder/ep%231%20%3F%25.mp3",
                                            FileProperties))},
        {"default namespace", multistatus({}, folder + davResponse("/site/My%20Folder/ep%231%20%3F%25.mp3",
                                                                   FileProperties))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        VLRemoteFileList entries;
        VLError error;
        ASSERT_TRUE(VLWebDAVListingParser::parseDirectoryListing(c.body, listed, &entries, &error))
            << error.toString().toStdString();
        // Two responses go in and one entry comes out, because the response for the listed folder
        // itself is dropped, whether its href is a path or a full address.
        ASSERT_EQ(entries.size(), 1);
        const QVariantMap &entry = entries.first();
        // The name is the last segment of the href, decoded once: ep%231%20%3F%25.mp3 becomes
        // "ep#1 ?%.mp3".
        EXPECT_EQ(entry.value(VLRemoteFile::FilenameKey), QStringLiteral("ep#1 ?%.mp3"));
        EXPECT_EQ(entry.value(VLRemoteFile::FileSizeKey).toLongLong(), 1234);
        EXPECT_EQ(entry.value(VLRemoteFile::FileTypeKey), VLRemoteFile::FileTypeRegular);
        EXPECT_EQ(entry.value(VLRemoteFile::DateModifiedKey).toDateTime(),
                  QDateTime(QDate(2026, 12, 15), QTime(10, 20, 30), Qt::UTC));
        EXPECT_EQ(entry.value(VLRemoteFile::DateCreatedKey).toDateTime(),
                  QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC));
    }
}

TEST(VLWebDAVListingParserTest, FoldersStatusesAndStrayHrefs)
{
    // The listed address has no final slash while the server's href for the same folder has one.
    // The two must still count as the same folder, or "site" would turn up as its own entry.
    const QUrl listed(QStringLiteral("http://dav.example.com/site"));
    // These fragments are written with the D prefix directly, which works because the document
    // below is built with "D" too.
    const QByteArray collection = "<D:resourcetype><D:collection/></D:resourcetype>";
    const QByteArray otherType = "<D:getcontenttype>text/html</D:getcontenttype>";
    // The href with ".." resolves to /site2/y. It begins with the same letters as /site but lies
    // outside it, so comparing plain text prefixes would wrongly let it in.
    const QByteArray body = multistatus(
        "D", davResponse("/site/", collection) +
                 // A collection is a folder whichever order its content type comes in.
                 davResponse("/site/a/", collection + otherType) + davResponse("/site/b/", otherType + collection) +
                 davResponse("/site/unix", "<D:getcontenttype>httpd/unix-directory</D:getcontenttype>") +
                 // Outside the folder, or deeper down: left out.
                 davResponse("/elsewhere/x", otherType) + davResponse("/site/a/deep", otherType) +
                 davResponse("/site/../site2/y", otherType) +
                 // Properties of a failed propstat do not count.
                 davResponse("/site/missing", "<D:getcontentlength>9</D:getcontentlength>",
                             "HTTP/1.1 404 Not Found"));
    VLRemoteFileList entries;
    VLError error;
    ASSERT_TRUE(VLWebDAVListingParser::parseDirectoryListing(body, listed, &entries, &error));
    QStringList described;
    for (const QVariantMap &entry : std::as_const(entries))
        described << entry.value(VLRemoteFile::FilenameKey).toString() + u' ' +
                         entry.value(VLRemoteFile::FileTypeKey).toString() + u' ' +
                         entry.value(VLRemoteFile::FileSizeKey).toString();
    // A value that is absent prints as an empty string, so folders end in one space and "missing"
    // in two. That last entry keeps its name, but the size of 9 from its failed property group is
    // gone. The unix folder is recognised by its content type alone.
    EXPECT_EQ(described, (QStringList{"a NSFileTypeDirectory ", "b NSFileTypeDirectory ",
                                      "unix NSFileTypeDirectory ", "missing  "}));
}

TEST(VLWebDAVListingParserTest, RefusesWhatIsNotAListing)
{
    const QUrl listed(QStringLiteral("http://dav.example.com/site/"));
    VLRemoteFileList entries;
    VLError error;
    // This body is not well-formed XML, and the error must come from a domain other than the
    // publishing one used for the next case.
    EXPECT_FALSE(VLWebDAVListingParser::parseDirectoryListing("<html><p>not closed", listed, &entries, &error));
    EXPECT_FALSE(error.isNull());
    EXPECT_NE(error.domain(), VLPublishingErrorDomain);

    // A fresh error keeps the result of the first call from passing for that of the second.
    error = VLError();
    // This is well-formed XML with the right root, but its response has an href and no property
    // group. That is refused, unlike the group with a 404 status in the test above, which still
    // yields an entry.
    EXPECT_FALSE(VLWebDAVListingParser::parseDirectoryListing(
        "<D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>/site/x</D:href></D:response></D:multistatus>", listed,
        &entries, &error));
    EXPECT_EQ(error.code(), VLPublishingErrorConnectionFailed);
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("The server's folder listing could not be read."));
}
