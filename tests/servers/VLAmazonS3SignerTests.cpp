#include "VLTestSupport.h"

#include "servers/VLAmazonS3Connection.h"
#include "servers/VLAmazonS3ContentMD5.h"
#include "servers/VLAmazonS3Encoding.h"
#include "servers/VLAmazonS3ReplyParser.h"
#include "servers/VLAmazonS3Server.h"
#include "servers/VLAmazonS3Signer.h"

#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

const QString ExampleKeyID = QStringLiteral("AKIAIOSFODNN7EXAMPLE");
const QString ExampleSecret = QStringLiteral("wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY");
const QByteArray EmptySHA256 = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

QDateTime exampleInstant()
{
    return QDateTime(QDate(2013, 5, 24), QTime(0, 0), QTimeZone::utc());
}

// A URL whose path is given already encoded, as the connection builds them.
QUrl s3TestURL(const QString &host, const QString &encodedPath, const QString &encodedQuery = {})
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    url.setPath(encodedPath, QUrl::TolerantMode);
    if (!encodedQuery.isEmpty())
        url.setQuery(encodedQuery, QUrl::TolerantMode);
    return url;
}

} // namespace

// AWS's published Signature Version 4 examples for S3.
TEST(VLAmazonS3SignerTest, TheCoreSignsAWSsPublishedExamples)
{
    const QByteArray host = "examplebucket.s3.amazonaws.com";
    const QByteArray date = "20130524T000000Z";
    const QByteArray putBody = "Welcome to Amazon S3.";
    const QByteArray putHash = VLAmazonS3Signer::sha256Hex(putBody);
    const struct
    {
        QByteArray method;
        QString path;
        QString query;
        VLAmazonS3Headers extraHeaders;
        QByteArray payloadHash;
        QByteArray signature;
    } cases[] = {
        {"GET", QStringLiteral("/test.txt"), {}, {{"range", "bytes=0-9"}}, EmptySHA256,
         "f0e8bdb87c964420e857bd35b5d6ed310bd44f0170aba48dd91039c6036bdb41"},
        {"PUT", QStringLiteral("/test$file.text"), {},
         {{"date", "Fri, 24 May 2013 00:00:00 GMT"}, {"x-amz-storage-class", "REDUCED_REDUNDANCY"}}, putHash,
         "98ad721746da40c64f1a55b78f14c238d841ea1380cd77a1b5971af0ece108bd"},
        {"GET", QStringLiteral("/"), QStringLiteral("lifecycle"), {}, EmptySHA256,
         "fea454ca298b7da1c68078a5d1bdbfbbe0d65c699e0f91ac7a200a0136783543"},
        {"GET", QStringLiteral("/"), QStringLiteral("max-keys=2&prefix=J"), {}, EmptySHA256,
         "34b48302e7b5fa45bde8084f4b7868a86f0a534bc59db6670ed5711ef69dc6f7"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString() + "?" + c.query.toStdString());
        VLAmazonS3Headers headers = c.extraHeaders;
        headers << std::pair{QByteArray("host"), host} << std::pair{QByteArray("x-amz-content-sha256"), c.payloadHash}
                << std::pair{QByteArray("x-amz-date"), date};
        const VLAmazonS3Signature signature = VLAmazonS3Signer::sign(
            {c.method, s3TestURL(QString::fromLatin1(host), c.path, c.query), headers, c.payloadHash,
             exampleInstant(), QStringLiteral("us-east-1"), ExampleKeyID, ExampleSecret});
        EXPECT_EQ(signature.signature, c.signature) << signature.canonicalRequest.toStdString();
        EXPECT_TRUE(signature.authorization.startsWith(
            "AWS4-HMAC-SHA256 Credential=AKIAIOSFODNN7EXAMPLE/20130524/us-east-1/s3/aws4_request, SignedHeaders="));
    }
    EXPECT_EQ(putHash, "44ce7dd67c959e0d3524ffac1771dfbba87d2b6b4b4e99e42034a8b803f8b072");
}

// What the header preparation adds and how URLs, queries and header values become the canonical request.
TEST(VLAmazonS3SignerTest, ThePreparedRequestsSignWhatS3Expects)
{
    const auto prepare = [](const VLAmazonS3Headers &headers, const QUrl &url, const QByteArray &method,
                            bool signPayload, VLAmazonS3Signature *signature) {
        return VLAmazonS3Signer::authenticationDetails(headers, url, method, {}, QStringLiteral("us-east-1"), true,
                                                       signPayload, ExampleKeyID, ExampleSecret, exampleInstant(),
                                                       signature);
    };
    VLAmazonS3Signature signature;
    const VLAmazonS3Headers list = prepare({}, s3TestURL(QStringLiteral("s3.amazonaws.com"), QStringLiteral("/")),
                                           "GET", true, &signature);
    EXPECT_EQ(signature.credentialScope, "20130524/us-east-1/s3/aws4_request");
    EXPECT_EQ(signature.signedHeaders, "content-type;host;x-amz-content-sha256;x-amz-date");
    EXPECT_TRUE(signature.canonicalRequest.endsWith("\n" + EmptySHA256));
    EXPECT_EQ(VLAmazonS3Signer::headerValue(list, "Host"), "s3.amazonaws.com");
    EXPECT_EQ(VLAmazonS3Signer::headerValue(list, "Content-Type"), "binary/octet-stream");
    EXPECT_EQ(VLAmazonS3Signer::headerValue(list, "X-Amz-Date"), "20130524T000000Z");
    EXPECT_EQ(VLAmazonS3Signer::headerValue(list, "Authorization"), signature.authorization);

    const struct
    {
        QUrl url;
        QString canonicalURI;
        QString canonicalQuery;
    } urls[] = {
        {s3TestURL(QStringLiteral("b.s3.amazonaws.com"), QStringLiteral("/"), QStringLiteral("location")),
         QStringLiteral("/"), QStringLiteral("location=")},
        {s3TestURL(QStringLiteral("b.s3.amazonaws.com"), QStringLiteral("/"),
                   QStringLiteral("prefix=a%20b%2F&marker=k%2B1&delimiter=%2F")),
         QStringLiteral("/"), QStringLiteral("delimiter=%2F&marker=k%2B1&prefix=a%20b%2F")},
        {s3TestURL(QStringLiteral("b.s3.amazonaws.com"),
                   u'/' + VLAmazonS3Encoding::amazonS3PathEncodedString(QStringLiteral("My Show/Episode 1+2.mp3"))),
         QStringLiteral("/My%20Show/Episode%201%2B2.mp3"), {}},
        {s3TestURL(QStringLiteral("b.s3.amazonaws.com"), QStringLiteral("/media/new%2F")),
         QStringLiteral("/media/new/"), {}},
        {s3TestURL(QStringLiteral("s3.eu-west-1.amazonaws.com"), QStringLiteral("/my.bucket/caf%C3%A9%25.mp3")),
         QStringLiteral("/my.bucket/caf%C3%A9%25.mp3"), {}},
    };
    for (const auto &c : urls) {
        SCOPED_TRACE(c.url.toString().toStdString());
        EXPECT_EQ(VLAmazonS3Signer::canonicalURI(c.url), c.canonicalURI);
        EXPECT_EQ(VLAmazonS3Signer::canonicalQueryString(c.url), c.canonicalQuery);
    }

    prepare({{"x-amz-meta-title", "  two   words  "}}, s3TestURL(QStringLiteral("b.s3.amazonaws.com"), "/"), "GET",
            true, &signature);
    EXPECT_TRUE(signature.canonicalRequest.contains("\nx-amz-meta-title:two words\n"));

    const VLAmazonS3Headers upload =
        prepare({{"Content-Md5", "1B2M2Y8AsgTpgAmY7PhCfg=="},
                 {"Content-Type", "audio/mpeg"},
                 {"Content-Length", "0"},
                 {"x-amz-acl", "public-read"}},
                s3TestURL(QStringLiteral("b.s3.amazonaws.com"), QStringLiteral("/a.mp3")), "PUT", false, &signature);
    EXPECT_EQ(signature.signedHeaders,
              "content-length;content-md5;content-type;host;x-amz-acl;x-amz-content-sha256;x-amz-date");
    EXPECT_EQ(VLAmazonS3Signer::headerValue(upload, "x-amz-content-sha256"), "UNSIGNED-PAYLOAD");
    EXPECT_TRUE(signature.canonicalRequest.endsWith("\nUNSIGNED-PAYLOAD"));
}

TEST(VLAmazonS3SignerTest, EncodersRegionsAndEndpoints)
{
    using namespace VLAmazonS3Encoding;
    EXPECT_EQ(amazonS3QueryEncodedString(QStringLiteral("a b+c/d~e_f.g-h")), QStringLiteral("a%20b%2Bc%2Fd~e_f.g-h"));
    EXPECT_EQ(amazonS3PathEncodedString(QStringLiteral("/Café 100%/x")), QStringLiteral("/Caf%C3%A9%20100%25/x"));

    EXPECT_EQ(VLAmazonS3Connection::regionForLocation(0), QStringLiteral("us-east-1"));
    EXPECT_EQ(VLAmazonS3Connection::regionForLocation(11), QStringLiteral("eu-central-1"));
    EXPECT_TRUE(VLAmazonS3Connection::regionForLocation(19).isNull());
    const struct
    {
        quint64 location;
        QString host;
    } endpoints[] = {
        {0, QStringLiteral("s3.amazonaws.com")},
        {12, QStringLiteral("s3.eu-west-1.amazonaws.com")},
        {16, QStringLiteral("s3.ap-east-1.amazonaws.com")},
        {17, QStringLiteral("s3.cn-north-1.amazonaws.com.cn")},
        {10, QStringLiteral("s3.cn-northwest-1.amazonaws.com.cn")},
    };
    for (const auto &c : endpoints)
        EXPECT_EQ(VLAmazonS3Connection::endpointForLocation(c.location), c.host) << c.location;
    // A region S3 reports that the table lacks gets its own host.
    EXPECT_EQ(VLAmazonS3Connection::endpointForRegion(QStringLiteral("me-south-1")),
              QStringLiteral("s3.me-south-1.amazonaws.com"));
}

TEST(VLAmazonS3SignerTest, ContentMD5OfFiles)
{
    const QString folder = VLTest::makeTemporaryFolder();
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(folder + u'/' + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const auto empty = VLAmazonS3ContentMD5::generateMD5SumForFile(write(QStringLiteral("empty"), {}));
    EXPECT_EQ(empty.contentMD5, "1B2M2Y8AsgTpgAmY7PhCfg==");
    EXPECT_EQ(empty.length, 0);
    const QByteArray large(9 << 20, 'v');
    const auto big = VLAmazonS3ContentMD5::generateMD5SumForFile(write(QStringLiteral("big"), large));
    EXPECT_EQ(big.contentMD5, VLAmazonS3Signer::md5Base64(large));
    EXPECT_EQ(big.length, large.size());
    EXPECT_TRUE(VLAmazonS3ContentMD5::generateMD5SumForFile(folder + QStringLiteral("/missing")).contentMD5.isEmpty());
    EXPECT_TRUE(VLAmazonS3ContentMD5::generateMD5SumForFile(folder + QStringLiteral("/big"), [] { return true; })
                    .contentMD5.isEmpty());
}

// S3 and s3rver answer in two different default namespaces; elements are found alike.
TEST(VLAmazonS3ReplyParserTest, RepliesInEitherNamespace)
{
    for (const QString &ns : {QStringLiteral("http://s3.amazonaws.com/doc/2006-03-01/"),
                             QStringLiteral("http://s3.amazonaws.com/doc/2006-03-01")}) {
        SCOPED_TRACE(ns.toStdString());
        const QByteArray xmlns = "xmlns=\"" + ns.toUtf8() + "\"";
        QList<QVariantMap> buckets;
        VLError error;
        ASSERT_TRUE(VLAmazonS3ReplyParser::bucketsFromData(
            "<ListAllMyBucketsResult " + xmlns +
                "><Buckets><Bucket><Name>a</Name><CreationDate>2024-02-03T04:05:06.789Z</CreationDate></Bucket>"
                "<Bucket><Name>B</Name><CreationDate>yesterday</CreationDate></Bucket></Buckets></ListAllMyBucketsResult>",
            &buckets, &error));
        ASSERT_EQ(buckets.size(), 2);
        EXPECT_EQ(buckets[0].value(QStringLiteral("name")), QStringLiteral("a"));
        EXPECT_EQ(buckets[0].value(QStringLiteral("dateCreated")).toDateTime(),
                  QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6, 789), QTimeZone::utc()));
        EXPECT_FALSE(buckets[1].contains(QStringLiteral("dateCreated")));

        EXPECT_EQ(VLAmazonS3ReplyParser::locationConstraintInData("<LocationConstraint " + xmlns + "/>"), QString());
        EXPECT_EQ(VLAmazonS3ReplyParser::locationConstraintInData("<LocationConstraint " + xmlns +
                                                                  ">eu-west-1</LocationConstraint>"),
                  QStringLiteral("eu-west-1"));

        VLAmazonS3ListingPage page;
        ASSERT_TRUE(VLAmazonS3ReplyParser::listingPageFromData(
            "<ListBucketResult " + xmlns +
                "><Prefix>media</Prefix><IsTruncated>true</IsTruncated>"
                "<Contents><Key>media/</Key><Size>0</Size></Contents>"
                "<Contents><Key>media/a b+c.mp3</Key><Size>12</Size>"
                "<LastModified>2024-02-03T04:05:06.000Z</LastModified></Contents>"
                "<Contents><Key>media/old/</Key><Size>0</Size></Contents>"
                "<CommonPrefixes><Prefix>media/sub/</Prefix></CommonPrefixes></ListBucketResult>",
            &page, &error));
        QStringList names;
        for (const QVariantMap &entry : page.entries)
            names << entry.value(VLRemoteFile::FileTypeKey).toString() + u':' +
                         entry.value(VLRemoteFile::FilenameKey).toString();
        EXPECT_EQ(names, (QStringList{VLRemoteFile::FileTypeRegular + QStringLiteral(":a b+c.mp3"),
                                      VLRemoteFile::FileTypeDirectory + QStringLiteral(":old"),
                                      VLRemoteFile::FileTypeDirectory + QStringLiteral(":sub")}));
        EXPECT_EQ(page.entries[0].value(VLRemoteFile::FileSizeKey).toLongLong(), 12);
        EXPECT_TRUE(page.isTruncated);
        EXPECT_EQ(page.nextMarker, QStringLiteral("media/sub/"));
    }
}

TEST(VLAmazonS3ReplyParserTest, HostileRepliesGiveTheParsersError)
{
    const QByteArray deep = QByteArray("<a>").repeated(5000) + QByteArray("</a>").repeated(5000);
    for (const QByteArray &reply : {QByteArray("<html>Service Unavailable"), deep, QByteArray()}) {
        QList<QVariantMap> buckets;
        VLAmazonS3ListingPage page;
        VLError error;
        EXPECT_FALSE(VLAmazonS3ReplyParser::bucketsFromData(reply, &buckets, &error));
        EXPECT_FALSE(error.isNull());
        EXPECT_FALSE(VLAmazonS3ReplyParser::listingPageFromData(reply, &page, &error));
        EXPECT_TRUE(VLAmazonS3ReplyParser::errorMessageInData(reply).isEmpty());
    }
    EXPECT_EQ(VLAmazonS3ReplyParser::errorMessageInData(
                  "<Error><Code>NoSuchBucket</Code><Message>The specified bucket does not exist</Message></Error>"),
              QStringLiteral("The specified bucket does not exist"));
}
