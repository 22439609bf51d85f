/*
 * Runs the weblog auto-detection against home pages and RSD documents served by a local HTTP
 * server. The tests build the markup with small helpers and hand it to detect(), which writes the
 * files, starts the detection and runs the event loop until the callback has delivered a weblog or
 * an error. An Atom link is settled from the home page alone, while an RSD link leads to a second
 * document on the same server. The server lives for the whole suite and its list of requests keeps
 * growing, so request counts are compared with a count taken beforehand.
 */
#include "weblogs/VLWeblog.h"
#include "weblogs/VLWeblogConnection.h"

#include "VLHTTPHelperServer.h"
#include "VLTestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The relative address makes the RSD document come from the same server as the home page. The Atom
// link is absolute, and its host is not contacted.
const char *const RSDLink = R"(<link rel="EditURI" type="application/rsd+xml" title="RSD" href="/rsd.xml">)";
const char *const AtomLink =
    R"(<link rel="service.post" type="application/atom+xml" title="Atom" href="https://atom.example.com/service">)";

// A null title leaves out the title element altogether, while an empty one that is not null would
// give an empty element. The bare ampersand and the unclosed paragraph make the page invalid as
// XML, so the detection has to cope with ordinary HTML.
QByteArray page(const QByteArray &headLinks, const QByteArray &title = "Field Notes")
{
    const QByteArray titleElement = title.isNull() ? QByteArray() : "<title>" + title + "</title>";
    return "<!DOCTYPE html><html><head><meta charset=utf-8>" + titleElement + headLinks +
           "</head><body><p>Hello & welcome</body></html>";
}

// Both arguments are inserted without escaping: apis has to be finished XML elements, and
// engineName must not contain markup characters.
QByteArray rsd(const QByteArray &engineName, const QByteArray &apis)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?><rsd version="1.0" xmlns="http://archipelago.phrasewise.com/rsd">)"
           "<service><engineName>" +
           engineName +
           "</engineName><homePageLink>http://blog.example.com/</homePageLink>"
           "<apis>" +
           apis + "</apis></service></rsd>";
}

class VLWeblogAutoDetectionTest : public ::testing::Test
{
protected:
    // Started once for the suite, since each test only replaces the files that the server hands
    // out.
    static void SetUpTestSuite()
    {
        s_server = new VLHTTPHelperServer;
        QString problem;
        if (!s_server->start(QStringLiteral("user"), QStringLiteral("pw"), &problem))
            FAIL() << problem.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }

    void serve(const QString &name, const QByteArray &content)
    {
        // Truncating removes what an earlier test wrote under the same name. The file is flushed
        // and closed when the function ends, so its content is complete before a request can ask
        // for it.
        QFile file(s_server->documentFolder() + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    struct Result
    {
        std::shared_ptr<VLWeblog> weblog;
        VLError error;
        int calls = 0;
    };
    // Without a second argument rsd.xml is written empty, which keeps the document of an earlier
    // detection from being found.
    Result detect(const QByteArray &home, const QByteArray &rsdDocument = {})
    {
        serve(QStringLiteral("home.html"), home);
        serve(QStringLiteral("rsd.xml"), rsdDocument);
        // Shared with the callback, so that a call arriving after this function has returned would
        // still write to living memory.
        auto result = std::make_shared<Result>();
        VLWeblogConnection::autoDetectWeblogForURL(
            s_server->url(QStringLiteral("/home.html")),
            [result](const std::shared_ptr<VLWeblog> &weblog, const VLError &error) {
                ++result->calls;
                result->weblog = weblog;
                result->error = error;
            });
        EXPECT_TRUE(VLTest::waitUntil([&] { return result->calls > 0; }));
        // A little more time after the first call, so that a second one would be counted by the
        // next check.
        VLTest::spinEventLoop(std::chrono::milliseconds(50));
        EXPECT_EQ(result->calls, 1);
        // The two sides are "has a weblog" and "has an error". They must differ, so a callback
        // with neither fails as well.
        EXPECT_NE(bool(result->weblog), !result->error.isNull()) << "a record or an error, never both";
        return *result;
    }
    bool fetchedRSD() const
    {
        for (const QJsonObject &request : s_server->requests()) {
            if (request.value(QStringLiteral("path")).toString() == QLatin1String("/rsd.xml"))
                return true;
        }
        return false;
    }

    inline static VLHTTPHelperServer *s_server = nullptr;
};

// Both orders are tried, because a detection that took the first usable link would pass with one
// of them and fail with the other.
TEST_F(VLWeblogAutoDetectionTest, TheAtomLinkWinsInEitherOrderWithoutFetchingTheRSD)
{
    for (const QByteArray &links : {QByteArray(AtomLink) + RSDLink, QByteArray(RSDLink) + AtomLink}) {
        const qsizetype before = s_server->requests().size();
        const Result result = detect(page(links));
        ASSERT_TRUE(result.weblog) << result.error.toString().toStdString();
        EXPECT_EQ(result.weblog->weblogSoftware(), VLWeblog::GenericAtomSoftware);
        EXPECT_EQ(result.weblog->weblogProtocol(), VLWeblog::AtomProtocol);
        EXPECT_EQ(result.weblog->endpointURL(), QUrl(QStringLiteral("https://atom.example.com/service")));
        EXPECT_EQ(result.weblog->name(), QStringLiteral("Field Notes"));
        EXPECT_EQ(s_server->requests().size(), before + 1) << "only the home page";
    }
}

// The link has the same rel and type as a plain Atom one, so it is the address that makes the
// weblog a Blogger one.
TEST_F(VLWeblogAutoDetectionTest, BloggerAddressesGiveTheBlogIDBelowTheFeedsFolder)
{
    struct Case
    {
        const char *href;
        const char *blogID;
    };
    // The identifier is the folder below feeds: /feeds/4471/posts/default gives 4471. With nothing
    // after the number, or with a path shorter than the feeds folder, it stays empty and the
    // weblog is still returned.
    const Case cases[] = {{"https://www.blogger.com/feeds/4471/posts/default", "4471"},
                          {"https://www.blogger.com/feeds/4471", ""},
                          {"https://www.blogger.com/fe", ""}};
    for (const Case &test : cases) {
        SCOPED_TRACE(test.href);
        const Result result =
            detect(page(QByteArray(R"(<link rel="service.post" type="application/atom+xml" href=")") +
                        test.href + "\">"));
        ASSERT_TRUE(result.weblog);
        EXPECT_EQ(result.weblog->weblogSoftware(), VLWeblog::BloggerSoftware);
        EXPECT_EQ(result.weblog->weblogProtocol(), VLWeblog::BloggerProtocol);
        EXPECT_EQ(result.weblog->blogID(), QString::fromLatin1(test.blogID));
    }
}

// The engine name selects the weblog software, and the preferred api element supplies the rest.
// Three documents show a known engine, one with a special rule and an unknown one.
TEST_F(VLWeblogAutoDetectionTest, TheRSDDocumentGivesThePreferredAPI)
{
    const QByteArray wordPressAPIs =
        R"(<api name="WordPress" blogID="3" preferred="true" apiLink="/xmlrpc.php"/>)"
        R"(<api name="MovableType" blogID="3" preferred="false" apiLink="/xmlrpc.php"/>)";
    const Result wordPress = detect(page(RSDLink), rsd("WordPress", wordPressAPIs));
    ASSERT_TRUE(wordPress.weblog) << wordPress.error.toString().toStdString();
    EXPECT_EQ(wordPress.weblog->weblogSoftware(), VLWeblog::WordPressSoftware);
    EXPECT_EQ(wordPress.weblog->blogID(), QStringLiteral("3"));
    EXPECT_EQ(wordPress.weblog->endpointURL(), s_server->url(QStringLiteral("/xmlrpc.php")))
        << "a relative apiLink is resolved against the document's address";
    EXPECT_EQ(wordPress.weblog->name(), QStringLiteral("Field Notes"));

    const Result drupal = detect(
        page(RSDLink, QByteArray()),
        rsd("Drupal",
            R"(<api name="MetaWeblog" blogID="9" preferred="true" apiLink="http://d.example.com/xmlrpc.php"/>)"));
    ASSERT_TRUE(drupal.weblog);
    EXPECT_EQ(drupal.weblog->weblogSoftware(), VLWeblog::DrupalSoftware);
    // For Drupal the identifier in the document, here 9, is not taken over; the result is the
    // fixed word blog.
    EXPECT_EQ(drupal.weblog->blogID(), QStringLiteral("blog"));
    EXPECT_TRUE(drupal.weblog->name().isEmpty()) << "no title, no name";

    // An engine name that is not known falls back on the preferred API, here MetaWeblog. The
    // missing blogID attribute does not stop the detection.
    const Result unknownEngine = detect(
        page(RSDLink),
        rsd("Homegrown", R"(<api name="MetaWeblog" preferred="true" apiLink="https://h.example.com/rpc"/>)"));
    ASSERT_TRUE(unknownEngine.weblog);
    EXPECT_EQ(unknownEngine.weblog->weblogSoftware(), VLWeblog::GenericMetaWeblogSoftware);
}

TEST_F(VLWeblogAutoDetectionTest, NearMissesEndInTheDetectionError)
{
    struct Case
    {
        const char *name;
        QByteArray home;
        QByteArray rsdDocument;
    };
    // The rel and type values have to match exactly, so a charset parameter or a different letter
    // case makes a link count as absent. Script and file addresses are refused although rel and
    // type fit. In the Blogger case the MetaWeblog entry is not used in place of the preferred
    // one.
    const Case cases[] = {
        {"Atom type with a charset parameter",
         page(
             R"(<link rel="service.post" type="application/atom+xml; charset=utf-8" href="https://a.example.com/">)"),
         {}},
        {"rel in other letter case",
         page(R"(<link rel="edituri" type="application/rsd+xml" href="/rsd.xml">)"),
         {}},
        {"a script address",
         page(R"(<link rel="service.post" type="application/atom+xml" href="javascript:void%200">)"),
         {}},
        {"a file address",
         page(R"(<link rel="EditURI" type="application/rsd+xml" href="file:///etc/passwd">)"),
         {}},
        {"preferred Blogger, non-preferred MetaWeblog", page(RSDLink),
         rsd("Blogger", R"(<api name="Blogger" preferred="true" apiLink="https://b.example.com/api"/>)"
                        R"(<api name="MetaWeblog" preferred="false" apiLink="https://b.example.com/api"/>)")},
        {"no links at all", page(""), {}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const Result result = detect(test.home, test.rsdDocument);
        EXPECT_EQ(result.error.domain(), QStringLiteral("WeblogConnection"));
        EXPECT_EQ(result.error.code(), 10006);
        EXPECT_EQ(result.error.localizedDescription(),
                  QStringLiteral("Cannot auto-detect the weblog's settings."));
    }
}

// A failed connection must keep its URL error instead of being turned into the general detection
// error 10006. Nothing is expected to listen on port 1 of the loopback address, so the request
// fails without leaving the machine.
TEST_F(VLWeblogAutoDetectionTest, TransportErrorsComeAsTheyAre)
{
    serve(QStringLiteral("home.html"), page(""));
    bool called = false;
    VLError received;
    VLWeblogConnection::autoDetectWeblogForURL(
        QUrl(QStringLiteral("http://127.0.0.1:1/")),
        [&](const std::shared_ptr<VLWeblog> &weblog, const VLError &error) {
            called = true;
            received = error;
            EXPECT_FALSE(weblog);
        });
    ASSERT_TRUE(VLTest::waitUntil([&] { return called; }));
    EXPECT_EQ(received.domain(), QStringLiteral("VLURLErrorDomain"));
}

} // namespace
