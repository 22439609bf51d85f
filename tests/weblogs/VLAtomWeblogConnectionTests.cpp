/*
 * Drives VLAtomWeblogConnection against a local Atom peer and checks both ends of the exchange. An
 * operation returns true once it is under way and its outcome comes later through the recording
 * delegate; a refusal returns false at once with an error. The tests therefore start an operation,
 * wait for the delegate's answer, and then compare the peer's request log with the exact requests
 * expected. The peer is shared by the suite and its modes are switched through control addresses,
 * so SetUp() resets it and notes where the log stands.
 */
#include "weblogs/VLAtomWeblogConnection.h"
#include "weblogs/VLWeblog.h"

#include "VLMemoryKeychain.h"
#include "VLRecordingWeblogDelegate.h"
#include "VLScriptedAlerts.h"
#include "VLScriptedCredentials.h"
#include "VLTestSupport.h"
#include "VLWeblogHTTPPeer.h"
#include "model/VLApplicationInfo.h"
#include "platform/VLURLError.h"
#include "platform/VLUserDefaults.h"
#include "publishing/VLPublishLogController.h"

#include <gtest/gtest.h>

namespace {

class VLAtomWeblogConnectionTest : public VLWeblogHTTPPeerSuite<VLWeblogHTTPPeer::Kind::Atom>
{
protected:
    // Some tests call this again for each table row or mode, so it must bring all shared state
    // back by itself: stored passwords, peer modes, a new delegate without answers, and the mark
    // in the request log.
    void SetUp() override
    {
        VLMemoryKeychain::installed().reset();
        ASSERT_TRUE(s_peer->control(QStringLiteral("reset=1")));
        // Points the account service at the peer, so that a Blogger sign-in stays on this machine.
        // The empty path gives an address of scheme, host and port to which the connection adds
        // its own path.
        VLUserDefaults::standardUserDefaults().setObject(s_peer->url(QString()).toString(),
                                                         QStringLiteral("VLGoogleAccountsURL"));
        m_delegate = std::make_shared<RecordingWeblogDelegate>();
        m_requestsBefore = s_peer->requests().size();
    }

    // An Atom weblog whose service document (or, without one, home page) is at the path.
    std::shared_ptr<VLWeblog> makeWeblog(const QString &endpointPath, const QString &sitePath = QString(),
                                         qint64 software = VLWeblog::GenericAtomSoftware)
    {
        // With an empty endpoint path the weblog has no endpoint address at all, which makes the
        // connection look for one from the site's home page. An empty site path stands for "/".
        const auto weblog = VLWeblog::weblog();
        weblog->setWeblogSoftware(software);
        weblog->setWeblogProtocol(VLWeblog::AtomProtocol);
        if (!endpointPath.isEmpty())
            weblog->setEndpointURL(s_peer->url(endpointPath));
        weblog->setSiteURL(s_peer->url(sitePath.isEmpty() ? QStringLiteral("/") : sitePath));
        weblog->setUserName(VLWeblogHTTPPeer::UserName);
        weblog->setPassword(VLWeblogHTTPPeer::Password);
        return weblog;
    }
    std::shared_ptr<VLWeblogConnection> connect(const std::shared_ptr<VLWeblog> &weblog)
    {
        return connectWeblog(weblog, m_delegate);
    }
    RecordingWeblogDelegate::Answer nextAnswer()
    {
        // Passes a way to get the peer's error output, so the logs are read when the delegate asks
        // for them and not before each wait.
        return m_delegate->nextAnswer([] { return s_peer->logs(); });
    }
    // The peer's log grows through the whole suite; the part after the mark belongs to the current
    // test or step.
    QList<QJsonObject> newRequests() const { return s_peer->requests().mid(m_requestsBefore); }
    QStringList newRequestLines() const
    {
        QStringList lines;
        for (const QJsonObject &request : newRequests())
            lines.append(request.value(QStringLiteral("method")).toString() + QLatin1Char(' ') +
                         request.value(QStringLiteral("path")).toString());
        return lines;
    }
    // A missing header gives an empty string, which the tests use to show that a header was not
    // sent.
    static QString header(const QJsonObject &request, const QString &name)
    {
        return request.value(QStringLiteral("headers")).toObject().value(name).toString();
    }
    // A post made on the peer through the connection.
    VLWeblogEntryPointer createPost(VLWeblogConnection &connection, const QString &title)
    {
        // Waits until the post has been made, so the returned entry already carries the ID and
        // addresses that came back. The answer stays in the delegate's list, and tests that count
        // answers must include it or clear the list.
        auto post = std::make_shared<VLWeblogEntry>();
        post->title = title;
        post->descriptionText = QStringLiteral("<p>Body</p>");
        EXPECT_TRUE(connection.newPost(post, nullptr));
        const auto answer = nextAnswer();
        EXPECT_EQ(answer.kind, QStringLiteral("post")) << answer.error.toString().toStdString();
        return post;
    }

    std::shared_ptr<RecordingWeblogDelegate> m_delegate;
    // Number of requests in the peer's log when the current step began. Tests move it forward to
    // look at a later operation alone.
    qsizetype m_requestsBefore = 0;
};

TEST_F(VLAtomWeblogConnectionTest, TheServiceAddressesAreDiscoveredFromEachKindOfDocument)
{
    // Each row gives the starting addresses, the full list of requests in order, and the outcome.
    // A list that is compared whole also catches requests that should not have been made.
    struct Case
    {
        const char *name;
        const char *endpoint;
        const char *site;
        qint64 software;
        QStringList requests;
        // The error's domain and code; none: the posts arrive.
        qint64 errorCode;
        // The button the scripted alert presses: 0 agrees and 1 refuses. The default of -1 means
        // that no alert may appear.
        int alertAnswer = -1;
    };
    const QString atomDomain = VLAtomWeblogConnection::ErrorDomain;
    // An endpoint path starts at the service document and a site path starts at the home page. The
    // RSD row walks the longest way: home page, RSD document, service document, then the feed. The
    // Blogger rows go from the home page directly to the feed, and the rows that fail stop at the
    // document that lacked what was needed.
    const Case cases[] = {
        {"image-only first collection",
         "/service/imagefirst",
         "",
         VLWeblog::GenericAtomSoftware,
         {"GET /service/imagefirst", "GET /blog/"},
         0},
        {"all collections image-only",
         "/service/images",
         "",
         VLWeblog::GenericAtomSoftware,
         {"GET /service/images"},
         VLAtomWeblogConnection::ConfigurationError},
        {"accept with a parameter",
         "/service/param",
         "",
         VLWeblog::GenericAtomSoftware,
         {"GET /service/param", "GET /blog/"},
         0},
        {"relative collection address",
         "/service/relative",
         "",
         VLWeblog::GenericAtomSoftware,
         {"GET /service/relative", "GET /blog/"},
         0},
        {"older feed's links only",
         "/service/feedlinks",
         "",
         VLWeblog::GenericAtomSoftware,
         {"GET /service/feedlinks", "GET /blog/"},
         0},
        {"RSD with two Atom apis",
         "",
         "/home/rsd",
         VLWeblog::GenericAtomSoftware,
         {"GET /home/rsd", "GET /rsd/two", "GET /service/standard", "GET /blog/"},
         0},
        {"no EditURI",
         "",
         "/home/none",
         VLWeblog::GenericAtomSoftware,
         {"GET /home/none"},
         VLAtomWeblogConnection::AtomServiceURLUndetectedError},
        {"no Atom api",
         "",
         "/home/noatom",
         VLWeblog::GenericAtomSoftware,
         {"GET /home/noatom", "GET /rsd/noatom"},
         VLAtomWeblogConnection::AtomServiceURLUndiscoveredError},
        {"endpoint on another host, refused",
         "",
         "/home/foreign",
         VLWeblog::GenericAtomSoftware,
         {"GET /home/foreign", "GET /rsd/foreign"},
         VLAtomWeblogConnection::AtomServiceURLUndiscoveredError,
         1},
        {"endpoint on another host, agreed",
         "",
         "/home/foreign",
         VLWeblog::GenericAtomSoftware,
         {"GET /home/foreign", "GET /rsd/foreign", "GET /service/standard", "GET /blog/"},
         0,
         0},
        {"Blogger page",
         "",
         "/home/blogger",
         VLWeblog::BloggerSoftware,
         {"GET /home/blogger", "GET /blog/"},
         0},
        {"Blogger page without service.post",
         "",
         "/home/bloggerplain",
         VLWeblog::BloggerSoftware,
         {"GET /home/bloggerplain"},
         VLAtomWeblogConnection::BloggerServiceURLError},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // Gives the row its own delegate and log mark, so answers and requests of the row before
        // are not counted.
        SetUp();
        ASSERT_TRUE(s_peer->control(QStringLiteral("reset=1")));
        const auto weblog =
            makeWeblog(QString::fromUtf8(test.endpoint), QString::fromUtf8(test.site), test.software);
        // With a token already present the Blogger rows do not sign in first, and their request
        // lists begin with the home page.
        weblog->setBloggerAuthToken(QStringLiteral("TOKEN-1"));
        VLScriptedAlerts alerts(test.alertAnswer);
        const auto connection = connect(weblog);
        VLError error;
        // True for the failing rows as well: the trouble is found only after a document has
        // arrived, so it is reported through the delegate.
        ASSERT_TRUE(connection->getRecentPosts(&error)) << error.toString().toStdString();
        const auto answer = nextAnswer();
        if (test.errorCode) {
            EXPECT_EQ(answer.kind, QStringLiteral("error"));
            EXPECT_EQ(answer.error.domain(), atomDomain);
            EXPECT_EQ(answer.error.code(), test.errorCode);
        } else {
            EXPECT_EQ(answer.kind, QStringLiteral("recent")) << answer.error.toString().toStdString();
        }
        EXPECT_EQ(newRequestLines(), test.requests);
        // The question about another host must come up once in the two rows that lead to one, and
        // in no other row.
        EXPECT_EQ(alerts.alerts.size(), test.alertAnswer >= 0 ? 1 : 0);
        for (const QJsonObject &request : newRequests()) {
            // Only the row that agreed to the other host may have requests there; for the rest,
            // including the refusal, one such request is a failure.
            if (test.alertAnswer != 0) {
                EXPECT_NE(request.value(QStringLiteral("server")).toString(), QStringLiteral("127.0.0.2"))
                    << "nothing reaches the other host";
            }
        }

        // The address found by discovery is kept in the weblog. A second connection therefore
        // starts at the service document and needs two requests where the first needed four.
        if (QByteArray(test.name) == "RSD with two Atom apis") {
            EXPECT_EQ(weblog->endpointURL(), s_peer->url(QStringLiteral("/service/standard")));
            m_requestsBefore = s_peer->requests().size();
            const auto second = connect(weblog);
            ASSERT_TRUE(second->getRecentPosts(nullptr));
            EXPECT_EQ(nextAnswer().kind, QStringLiteral("recent"));
            EXPECT_EQ(newRequestLines(), (QStringList{"GET /service/standard", "GET /blog/"}));
        }
    }
}

TEST_F(VLAtomWeblogConnectionTest, PostsAreCreatedUpdatedAndDeleted)
{
    // A server may confirm PUT and DELETE with 200 or with 204 and no body, and the whole sequence
    // must work the same with both.
    for (const bool noContent : {false, true}) {
        SCOPED_TRACE(noContent ? "PUT and DELETE answer 204" : "PUT and DELETE answer 200");
        SetUp();
        if (noContent) {
            ASSERT_TRUE(s_peer->control(QStringLiteral("nocontent=1")));
        }
        const auto weblog = makeWeblog(QStringLiteral("/service/standard"));
        const auto connection = connect(weblog);
        // The call is turned down at once and must leave no answer behind, because createPost()
        // expects the next answer to be the one for its own post.
        ASSERT_EQ(connection->getTags(nullptr), false);
        const auto post = createPost(*connection, QStringLiteral("First"));
        EXPECT_EQ(post->postID, QStringLiteral("tag:peer,2024:post-1"));
        EXPECT_EQ(post->editURL, s_peer->url(QStringLiteral("/blog/entry/1")));
        EXPECT_EQ(post->link, s_peer->url(QStringLiteral("/posts/1.html")));
        // The weblog holds the very object passed to newPost(), not a copy, so the caller's
        // pointer stays the one to use for updates.
        EXPECT_EQ(weblog->entryWithID(post->postID), post);
        const QJsonObject postRequest = newRequests().last();
        EXPECT_EQ(header(postRequest, QStringLiteral("Content-Type")),
                  QStringLiteral("application/atom+xml"));

        post->title = QStringLiteral("First, revised");
        m_requestsBefore = s_peer->requests().size();
        ASSERT_TRUE(connection->updatePost(post, nullptr));
        const auto updated = nextAnswer();
        ASSERT_EQ(updated.kind, QStringLiteral("updated")) << updated.error.toString().toStdString();
        EXPECT_EQ(updated.post, post);
        // An update first fetches the entry and then sends it back changed. Elements the post does
        // not model are kept this way.
        EXPECT_EQ(newRequestLines(), (QStringList{"GET /blog/entry/1", "PUT /blog/entry/1"}));
        const QString putBody = newRequests().last().value(QStringLiteral("body")).toString();
        EXPECT_TRUE(putBody.contains(QStringLiteral("<title>First, revised</title>")));
        EXPECT_TRUE(putBody.contains(QStringLiteral("<id>tag:peer,2024:post-1</id>")));

        m_requestsBefore = s_peer->requests().size();
        ASSERT_TRUE(connection->deletePost(post, nullptr));
        const auto deleted = nextAnswer();
        ASSERT_EQ(deleted.kind, QStringLiteral("deleted")) << deleted.error.toString().toStdString();
        // The answer names the deleted post by its ID, and by then the weblog has dropped the
        // entry.
        EXPECT_EQ(deleted.names, QStringList{post->postID});
        EXPECT_FALSE(weblog->entryWithID(post->postID));
        const QJsonObject deleteRequest = newRequests().last();
        EXPECT_EQ(deleteRequest.value(QStringLiteral("method")).toString(), QStringLiteral("DELETE"));
        // The content type is sent with DELETE too, although the body is empty.
        EXPECT_EQ(header(deleteRequest, QStringLiteral("Content-Type")),
                  QStringLiteral("application/atom+xml"));
        EXPECT_EQ(deleteRequest.value(QStringLiteral("body")).toString(), QString());
    }
}

TEST_F(VLAtomWeblogConnectionTest, OnePostComesWithTheRecentPostsAndAMissingOneIsAnError)
{
    // A single post is obtained by reading the recent posts and picking one by ID, so each call
    // below produces two answers: the list first, then the post or an error.
    const auto weblog = makeWeblog(QStringLiteral("/service/standard"));
    const auto connection = connect(weblog);
    const auto first = createPost(*connection, QStringLiteral("A"));
    createPost(*connection, QStringLiteral("B"));
    // Drops the two answers left by createPost(), so that positions 0 and 1 belong to the next
    // call.
    m_delegate->answers.clear();
    ASSERT_TRUE(connection->getPostWithID(first->postID, nullptr));
    ASSERT_TRUE(VLTest::waitUntil([&] { return m_delegate->answers.size() >= 2; }));
    EXPECT_EQ(m_delegate->answers.at(0).kind, QStringLiteral("recent"));
    EXPECT_EQ(m_delegate->answers.at(0).posts.size(), 2);
    EXPECT_EQ(m_delegate->answers.at(1).kind, QStringLiteral("post"));
    EXPECT_EQ(m_delegate->answers.at(1).post->title, QStringLiteral("A"));

    m_delegate->answers.clear();
    ASSERT_TRUE(connection->getPostWithID(QStringLiteral("no such post"), nullptr));
    ASSERT_TRUE(VLTest::waitUntil([&] { return m_delegate->answers.size() >= 2; }));
    EXPECT_EQ(m_delegate->answers.at(1).kind, QStringLiteral("error"));
    // The list was read without trouble but did not contain the ID, hence an error of the
    // connection itself and not of the network.
    EXPECT_EQ(m_delegate->answers.at(1).error.code(), VLWeblogConnection::PostUnavailableError);
}

TEST_F(VLAtomWeblogConnectionTest, OneTransferRunsAtATimeButANewPostIsSentAnyway)
{
    const auto weblog = makeWeblog(QStringLiteral("/service/standard"));
    const auto connection = connect(weblog);
    const auto known = createPost(*connection, QStringLiteral("Known"));
    // Slows the peer down so that the next request is still running while the other operations are
    // tried.
    ASSERT_TRUE(s_peer->control(QStringLiteral("delay=2")));
    ASSERT_TRUE(connection->getRecentPosts(nullptr));

    // These share the connection's one transfer. They must fail at the call, with the error in the
    // argument, and leave the running request untouched.
    const std::function<bool(VLError *)> refused[] = {
        [&](VLError *error) { return connection->getRecentPosts(error); },
        [&](VLError *error) { return connection->updatePost(known, error); },
        [&](VLError *error) { return connection->deletePost(known, error); },
    };
    for (const auto &operation : refused) {
        VLError error;
        EXPECT_FALSE(operation(&error));
        EXPECT_EQ(error.domain(), VLWeblogConnection::ErrorDomain);
        EXPECT_EQ(error.code(), VLWeblogConnection::RequestInProgressError);
    }
    // A Blogger weblog's sign-in waits as well.
    weblog->setWeblogSoftware(VLWeblog::BloggerSoftware);
    // The log-in is supplied again so that a missing one is not the reason getCategories() is
    // refused.
    weblog->setUserName(VLWeblogHTTPPeer::UserName);
    weblog->setPassword(VLWeblogHTTPPeer::Password);
    VLError signInError;
    EXPECT_FALSE(connection->getCategories(&signInError));
    EXPECT_EQ(signInError.code(), VLWeblogConnection::RequestInProgressError);
    // Back to the generic software before the new post, which would otherwise be sent as a Blogger
    // post.
    weblog->setWeblogSoftware(VLWeblog::GenericAtomSoftware);
    // A new post has a transfer of its own.
    auto extra = std::make_shared<VLWeblogEntry>();
    extra->title = QStringLiteral("Meanwhile");
    EXPECT_TRUE(connection->newPost(extra, nullptr));
    // Three answers are awaited because the one from createPost() is still in the list. The longer
    // limit leaves room for the delay.
    ASSERT_TRUE(VLTest::waitUntil([&] { return m_delegate->answers.size() >= 3; }, std::chrono::seconds(20)));
    QStringList kinds;
    for (const auto &answer : m_delegate->answers)
        kinds.append(answer.kind);
    // The first "post" is Known and the second is Meanwhile, which finishes before the recent
    // posts even though they were requested earlier.
    EXPECT_EQ(kinds, (QStringList{"post", "post", "recent"}));
}

TEST_F(VLAtomWeblogConnectionTest, ACancelledTransferEndsSilentlyAndAFailedDeleteKeepsThePost)
{
    const auto weblog = makeWeblog(QStringLiteral("/service/standard"));
    const auto connection = connect(weblog);
    const auto post = createPost(*connection, QStringLiteral("Kept"));
    // The delay keeps the request from finishing before cancel() is called.
    ASSERT_TRUE(s_peer->control(QStringLiteral("delay=1")));
    ASSERT_TRUE(connection->getRecentPosts(nullptr));
    connection->cancel();
    ASSERT_TRUE(s_peer->control(QStringLiteral("delay=")));
    // Accepted right after the cancel, which shows that cancel() frees the connection for the next
    // operation.
    ASSERT_TRUE(connection->getCategories(nullptr));
    const auto categories = nextAnswer();
    EXPECT_EQ(categories.kind, QStringLiteral("categories")) << categories.error.toString().toStdString();
    // The repeated x is kept, as in a categories document.
    EXPECT_EQ(categories.names, (QStringList{"x", "y", "x"}));
    // One answer is from createPost() and one is the categories; an answer from the cancelled
    // request would make three.
    EXPECT_EQ(m_delegate->answers.size(), 2) << "the cancelled transfer said nothing";

    // Nothing listens on port 1: the DELETE fails without a response.
    post->editURL = QUrl(QStringLiteral("http://127.0.0.1:1/blog/entry/1"));
    // Starting the request succeeds, and the failed connection is reported later as a URL error.
    ASSERT_TRUE(connection->deletePost(post, nullptr));
    const auto failed = nextAnswer();
    EXPECT_EQ(failed.kind, QStringLiteral("error"));
    EXPECT_EQ(failed.error.domain(), VLURLError::Domain);
    // The post leaves the weblog only when the delete has worked, so after a failure the same
    // object must still be found.
    EXPECT_EQ(weblog->entryWithID(post->postID), post);
}

TEST_F(VLAtomWeblogConnectionTest, WSSEIsSwitchedOnByTheFirstChallengeAndVerifiedByThePeer)
{
    ASSERT_TRUE(s_peer->control(QStringLiteral("wsse=1")));
    const auto weblog = makeWeblog(QStringLiteral("/service/standard"));
    const auto connection = connect(weblog);
    ASSERT_TRUE(connection->getRecentPosts(nullptr));
    const auto answer = nextAnswer();
    EXPECT_EQ(answer.kind, QStringLiteral("recent")) << answer.error.toString().toStdString();
    const QList<QJsonObject> requests = newRequests();
    // The service document is asked for without a log-in and challenged, asked for again with the
    // X-WSSE header, and then the feed follows. The feed carries the header from the start, so it
    // needs no challenge of its own.
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(header(requests.at(0), QStringLiteral("X-WSSE")), QString());
    for (int i = 1; i < 3; ++i) {
        const QString wsse = header(requests.at(i), QStringLiteral("X-WSSE"));
        EXPECT_TRUE(wsse.startsWith(
            QStringLiteral("UsernameToken Username=\"writer@example.com\", PasswordDigest=\"")));
        // The WSSE log-in takes the place of Basic, and the two are not sent together.
        EXPECT_EQ(header(requests.at(i), QStringLiteral("Authorization")), QString());
    }
    // The publish log is shared and shown to users of the log, so the password must not appear in
    // it in readable form.
    EXPECT_FALSE(VLPublishLogController::sharedLogController().text().contains(VLWeblogHTTPPeer::Password));

    // A wrong password: the second challenge is the answer.
    const auto wrong = makeWeblog(QStringLiteral("/service/standard"));
    wrong->setPassword(QStringLiteral("wrong"));
    const auto refused = connect(wrong);
    ASSERT_TRUE(refused->getRecentPosts(nullptr));
    const auto error = nextAnswer();
    EXPECT_EQ(error.kind, QStringLiteral("error"));
    EXPECT_EQ(error.error.domain(), VLURLError::Domain);
    // After one retry with the header the connection gives up and passes on the HTTP status,
    // instead of answering challenges without end.
    EXPECT_EQ(error.error.code(), 401);
}

TEST_F(VLAtomWeblogConnectionTest, LogInsGoToTheBlogsOwnHostOnly)
{
    {
        SCOPED_TRACE("a Basic log-in with a wrong stored password asks once");
        ASSERT_TRUE(s_peer->control(QStringLiteral("basic=1")));
        // Scripts a single reply that enters the correct log-in and continues.
        VLScriptedCredentials credentials(
            {{VLCredentialsRequest::Continue, VLWeblogHTTPPeer::UserName, VLWeblogHTTPPeer::Password}});
        const auto weblog = makeWeblog(QStringLiteral("/service/standard"));
        weblog->setPassword(QStringLiteral("outdated"));
        const auto connection = connect(weblog);
        ASSERT_TRUE(connection->getRecentPosts(nullptr));
        const auto answer = nextAnswer();
        EXPECT_EQ(answer.kind, QStringLiteral("recent")) << answer.error.toString().toStdString();
        // One question covers both the service document and the feed, because the log-in that
        // worked is used again for the second request.
        ASSERT_EQ(credentials.requests.size(), 1);
        EXPECT_EQ(credentials.requests.first().message,
                  QStringLiteral("Enter the user name and password to access this blog:"));
    }
    // Both log-in schemes are tried, since each uses a different header and either could reach the
    // wrong host.
    for (const char *mode : {"basic=1", "wsse=1"}) {
        SCOPED_TRACE(mode);
        SetUp();
        ASSERT_TRUE(s_peer->control(QString::fromLatin1(mode)));
        VLScriptedCredentials credentials;
        const auto weblog = makeWeblog(QStringLiteral("/away/service/standard"));
        const auto connection = connect(weblog);
        ASSERT_TRUE(connection->getRecentPosts(nullptr));
        EXPECT_EQ(nextAnswer().kind, QStringLiteral("error"));
        // A challenge from elsewhere must not bring up the question for this blog's log-in.
        EXPECT_TRUE(credentials.requests.isEmpty());
        // Requests recorded by the blog's own listener may carry a log-in and are skipped. Those
        // at the second listener must have neither header.
        for (const QJsonObject &request : newRequests()) {
            if (request.value(QStringLiteral("server")).toString() != QLatin1String("127.0.0.2"))
                continue;
            EXPECT_EQ(header(request, QStringLiteral("Authorization")), QString());
            EXPECT_EQ(header(request, QStringLiteral("X-WSSE")), QString());
        }
    }
}

TEST_F(VLAtomWeblogConnectionTest, BloggerWeblogsSignInOnceWithTheAccountService)
{
    ASSERT_TRUE(s_peer->control(QStringLiteral("clientlogin=ok")));
    // Turns on tracing so that the captured lines can be searched for the password and the token
    // at the end.
    VLUserDefaults::standardUserDefaults().setObject(true, QStringLiteral("WeblogLogging"));
    VLLogCapture trace;
    const auto weblog = makeWeblog(QString(), QStringLiteral("/home/blogger"), VLWeblog::BloggerSoftware);
    // Without a user name the connection has to ask its delegate, which answers with the details
    // set below.
    weblog->setUserName(QString());
    m_delegate->details = VLWeblogConnectionDelegate::AuthenticationDetails{VLWeblogHTTPPeer::UserName,
                                                                            VLWeblogHTTPPeer::Password};
    const auto connection = connect(weblog);
    ASSERT_TRUE(connection->getCategories(nullptr));
    const auto answer = nextAnswer();
    EXPECT_EQ(answer.kind, QStringLiteral("categories")) << answer.error.toString().toStdString();
    EXPECT_EQ(weblog->bloggerAuthToken(), QStringLiteral("TOKEN-1"));
    // The sign-in comes before anything else, because the home page and the feed are already
    // requested with the token.
    EXPECT_EQ(newRequestLines(),
              (QStringList{"POST /accounts/ClientLogin", "GET /home/blogger", "GET /blog/"}));
    const QList<QJsonObject> requests = newRequests();
    // The body is form-encoded, so "@" becomes %40 and "!" becomes %21. The version is encoded in
    // the same way, so the comparison holds for a version with special characters.
    EXPECT_EQ(
        requests.first().value(QStringLiteral("body")).toString(),
        QStringLiteral("Email=writer%40example.com&Passwd=pw-7Hq%21x2&service=blogger&accountType=GOOGLE&"
                       "source=Kestrevane%20Software-Velmor-") +
            QString::fromLatin1(QUrl::toPercentEncoding(VLApplicationInfo::versionString())));
    // The first request is the sign-in that obtains the token, so the token header is expected
    // from the second one on.
    for (const QJsonObject &request : requests.mid(1)) {
        EXPECT_EQ(header(request, QStringLiteral("GData-Version")), QStringLiteral("2"));
        EXPECT_EQ(header(request, QStringLiteral("Authorization")),
                  QStringLiteral("GoogleLogin auth=TOKEN-1"));
    }

    // The token stays with the weblog: a later connection does not sign in again.
    m_requestsBefore = s_peer->requests().size();
    const auto later = connect(weblog);
    ASSERT_TRUE(later->getRecentPosts(nullptr));
    EXPECT_EQ(nextAnswer().kind, QStringLiteral("recent"));
    // The home page is read again to find the feed, but no ClientLogin request comes before it.
    EXPECT_EQ(newRequestLines(), (QStringList{"GET /home/blogger", "GET /blog/"}));

    // Mode is the peer's way of answering the sign-in, and the rest is the error it must lead to.
    // The domains differ because the captcha error belongs to the Atom connection and the token
    // errors to the general weblog connection.
    struct Case
    {
        const char *mode;
        QString domain;
        qint64 code;
        const char *message;
    };
    const Case failures[] = {
        {"captcha", VLAtomWeblogConnection::ErrorDomain, VLAtomWeblogConnection::CaptchaRequiredError,
         "Visit the Blogger site to authenticate with Google."},
        {"notoken", VLWeblogConnection::ErrorDomain, VLWeblogConnection::BloggerTokenUnavailableError,
         "Unable to obtain authentication token from Blogger."},
        {"unterminated", VLWeblogConnection::ErrorDomain, VLWeblogConnection::BloggerTokenUnavailableError,
         "Unable to parse authentication token from Blogger."},
    };
    for (const Case &test : failures) {
        SCOPED_TRACE(test.mode);
        ASSERT_TRUE(s_peer->control(QStringLiteral("clientlogin=") + QString::fromLatin1(test.mode)));
        // A token left in the weblog would skip the sign-in and the peer's failing answer would
        // not be seen.
        weblog->setBloggerAuthToken(QString());
        const auto connection = connect(weblog);
        ASSERT_TRUE(connection->getRecentPosts(nullptr));
        const auto error = nextAnswer();
        EXPECT_EQ(error.error.domain(), test.domain);
        EXPECT_EQ(error.error.code(), test.code);
        EXPECT_EQ(error.error.localizedDescription(), QString::fromUtf8(test.message));
        EXPECT_TRUE(weblog->bloggerAuthToken().isEmpty());
        // The reply without a token is written to the log to help find the cause, with the values
        // of its SID and LSID fields masked.
        if (QByteArray(test.mode) == "notoken") {
            EXPECT_TRUE(VLPublishLogController::sharedLogController().text().contains(
                QStringLiteral("Authentication response:\n SID=********\nLSID=********")));
        }
    }
    // The password goes to the account service only over https, or to this machine.
    VLUserDefaults::standardUserDefaults().setObject(QStringLiteral("http://192.0.2.10:9"),
                                                     QStringLiteral("VLGoogleAccountsURL"));
    // The token is still empty here, so the next operation has to sign in and meets the plain http
    // address set above.
    m_requestsBefore = s_peer->requests().size();
    VLError refusal;
    // Refused at the call, before any request is made, so that the password does not leave the
    // machine.
    EXPECT_FALSE(connect(weblog)->getRecentPosts(&refusal));
    EXPECT_EQ(refusal.code(), VLWeblogConnection::BloggerTokenUnavailableError);
    EXPECT_TRUE(newRequests().isEmpty());

    // Removed again because the defaults are shared with the tests that run afterwards.
    VLUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("WeblogLogging"));
    const QString traced = trace.lines().join(u'\n');
    EXPECT_TRUE(traced.contains(QStringLiteral("Authorization: ********"))) << traced.toStdString();
    // Lets entries that are still queued reach the publish log before it is searched for secrets.
    VLTest::spinEventLoop(std::chrono::milliseconds(50));
    const QString published = VLPublishLogController::sharedLogController().text();
    EXPECT_TRUE(published.contains(QStringLiteral("Response 200 (OK) from http://127.0.0.1:")));
    // Both outputs were just shown to hold text from these requests, so finding no secret in them
    // is not due to an empty log.
    for (const QString &secret : {VLWeblogHTTPPeer::Password, QStringLiteral("TOKEN-1")}) {
        EXPECT_FALSE(traced.contains(secret));
        EXPECT_FALSE(published.contains(secret));
    }
}

TEST_F(VLAtomWeblogConnectionTest, ATokenSentInTheClearToAnotherHostIsSaidOncePerConnection)
{
    VLPublishLogController &log = VLPublishLogController::sharedLogController();
    // The log is shared by all tests, and text left in it would spoil the counts below.
    log.clear();
    const auto weblog = makeWeblog(QString(), QString(), VLWeblog::BloggerSoftware);
    weblog->setBloggerAuthToken(QStringLiteral("TOKEN-1"));
    // An address of the documentation range: nothing answers there, and the request is cancelled at once.
    weblog->setSiteURL(QUrl(QStringLiteral("http://192.0.2.10:9/")));
    const auto connection = connect(weblog);
    // Two requests on one connection are needed to tell a warning per connection from a warning
    // per request.
    for (int request = 0; request < 2; ++request) {
        ASSERT_TRUE(connection->getRecentPosts(nullptr));
        connection->cancel();
    }
    // The log appends on the main queue.
    EXPECT_TRUE(
        VLTest::waitUntil([&] { return log.text().count(QStringLiteral("GET http://192.0.2.10")) == 2; }));
    // Counted after both requests have been logged, so a second warning could not still be on its
    // way from the first of them.
    EXPECT_EQ(log.text().count(
                  QStringLiteral("Warning: the blog's sign-in token is sent unencrypted to 192.0.2.10")),
              1);
    EXPECT_FALSE(log.text().contains(QStringLiteral("TOKEN-1")));
}

TEST_F(VLAtomWeblogConnectionTest, AnOperationWithoutAnAddressAfterDiscoveryStillEnds)
{
    // Categories come from the feed, which this service document does not name.
    const auto connection = connect(makeWeblog(QStringLiteral("/service/nocategories")));
    // Runs discovery on this connection beforehand, so the categories call starts with the service
    // document already read.
    ASSERT_TRUE(connection->getRecentPosts(nullptr));
    ASSERT_EQ(nextAnswer().kind, QStringLiteral("recent"));
    // The call is accepted even though no address is known for it. The error has to arrive through
    // the delegate, or the caller would wait forever.
    ASSERT_TRUE(connection->getCategories(nullptr));
    const auto answer = nextAnswer();
    EXPECT_EQ(answer.error.domain(), VLAtomWeblogConnection::ErrorDomain);
    EXPECT_EQ(answer.error.code(), VLAtomWeblogConnection::ConfigurationError);
    // Both requests belong to the recent posts; the categories call ended without sending one.
    EXPECT_EQ(newRequestLines(), (QStringList{"GET /service/nocategories", "GET /blog/"}));
}

} // namespace
