/*
 * Exercises the weblog connection end to end: a weblog record is pointed at a local peer, a
 * connection is made from it, and the test reads both what the delegate is told and what the peer
 * received. A request method returns true when the request was started, and its outcome comes
 * later through the delegate, so a test waits for the answer before it looks at the requests. A
 * refusal is reported at once through the return value and the error argument. The peer is shared
 * between tests, so request counts are taken from a mark set in SetUp.
 */
#include "weblogs/VLMetaWeblogConnection.h"
#include "weblogs/VLWeblog.h"

#include "VLMemoryKeychain.h"
#include "VLRecordingWeblogDelegate.h"
#include "VLTestSupport.h"
#include "VLWeblogPeer.h"
#include "platform/VLLog.h"
#include "platform/VLURLError.h"
#include "platform/VLUserDefaults.h"
#include "publishing/VLPublishLogController.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

class VLMetaWeblogConnectionTest : public VLWeblogPeerSuite<>
{
protected:
    // Empties the stored secrets and notes how many requests the shared peer has already recorded.
    // A test that runs several cases can call this again to start each case with a fresh mark.
    void SetUp() override
    {
        VLMemoryKeychain::installed().reset();
        m_requestsBefore = s_peer->requests().size();
    }

    // The mode is encoded in the endpoint URL, so the way the peer behaves is chosen per weblog,
    // not per peer. An empty site means the peer's own site URL, which ends in "/"; a test passes
    // another one to check how the URL is joined.
    std::shared_ptr<VLWeblog> makeWeblog(qint64 software, VLWeblogPeer::Mode mode = VLWeblogPeer::Mode::Blog,
                                         const QUrl &site = {})
    {
        const auto weblog = VLWeblog::weblog();
        weblog->setWeblogSoftware(software);
        weblog->setEndpointURL(s_peer->endpointURL(mode));
        weblog->setSiteURL(site.isEmpty() ? s_peer->siteURL() : site);
        weblog->setUserName(VLWeblogPeer::UserName);
        weblog->setPassword(VLWeblogPeer::Password);
        return weblog;
    }
    std::shared_ptr<VLWeblogConnection> connect(const std::shared_ptr<VLWeblog> &weblog)
    {
        return connectWeblog(weblog, m_delegate);
    }
    // Waits for the next report to the shared delegate and hands over the peer's logs through a
    // callback. Connections made with connect() all report to this one delegate, so answers have
    // to be taken in the order the requests were made.
    RecordingWeblogDelegate::Answer nextAnswer()
    {
        return m_delegate->nextAnswer([] { return s_peer->logs(); });
    }
    // The requests since the last SetUp: with 5 recorded before it and 9 now, the last 4 are
    // returned.
    QList<QJsonObject> newRequests() const { return s_peer->requests().mid(m_requestsBefore); }

    // Held by the fixture so that it outlives the requests; a connection does not keep its
    // delegate alive by itself.
    std::shared_ptr<RecordingWeblogDelegate> m_delegate = std::make_shared<RecordingWeblogDelegate>();
    qsizetype m_requestsBefore = 0;
};

// The index counts from 0. A missing parameter gives an empty object and no crash, so a wrong
// index shows up as a failed comparison in the test.
QJsonObject param(const QJsonObject &request, int index)
{
    return request.value(QStringLiteral("params")).toArray().at(index).toObject();
}

// The post's struct is the fourth parameter of both metaWeblog.newPost and metaWeblog.editPost.
// Its members are themselves objects with a "type" and a "value", so a caller has to unwrap once
// more to reach the plain value.
QJsonObject postMembers(const QJsonObject &request)
{
    return param(request, 3).value(QStringLiteral("value")).toObject();
}

TEST_F(VLMetaWeblogConnectionTest, NewAndEditedPostsAreSentAndFetchedBack)
{
    struct Case
    {
        const char *name;
        qint64 software;
        // The member under which the creation date is sent, which differs with the software.
        const char *dateMember;
    };
    const Case cases[] = {{"WordPress", VLWeblog::WordPressSoftware, "date_created_gmt"},
                          {"generic MovableType", VLWeblog::GenericMovableTypeSoftware, "dateCreated"}};
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // The framework has already run this once for the test. Running it again moves the request
        // mark, without which the second case would count 8 requests where 4 are expected.
        SetUp();
        const auto weblog = makeWeblog(test.software);
        const auto connection = connect(weblog);
        auto entry = std::make_shared<VLWeblogEntry>();
        entry->title = QStringLiteral("Episode 1");
        entry->descriptionText = QStringLiteral("<p>Hello</p>");
        entry->publicationDate = QDateTime(QDate(2024, 5, 17), QTime(10, 30), Qt::UTC);
        entry->categories = {QStringLiteral("News")};
        // One tag contains a space, so a list split at spaces would come back with four tags and
        // fail the comparison below.
        entry->tags = {QStringLiteral("a"), QStringLiteral("b c"), QStringLiteral("d")};
        entry->enclosureURL = QUrl(QStringLiteral("https://media.example.com/ep1.mp3"));
        entry->enclosureType = QStringLiteral("audio/mpeg");
        entry->enclosureLength = 1234;
        VLError error;
        ASSERT_TRUE(connection->newPost(entry, &error));
        // One answer covers two requests: the post is sent, then fetched back, and the delegate
        // receives the fetched entry. That is why the title, tags and enclosure length checked
        // here have been through the peer and are not just the local values.
        const auto created = nextAnswer();
        ASSERT_EQ(created.kind, QStringLiteral("post")) << created.error.toString().toStdString();
        EXPECT_EQ(created.post->title, QStringLiteral("Episode 1"));
        EXPECT_EQ(created.post->tags, entry->tags);
        EXPECT_EQ(created.post->enclosureLength, 1234);
        // Compares pointers: the weblog must hold the same entry object that the delegate was
        // given, not an equal copy.
        EXPECT_EQ(weblog->entryWithID(created.post->postID), created.post);
        // For WordPress the GUID is built from the site URL and the post ID. For the other
        // software it has to match the address derived from the post's link, where "posts/7" would
        // become "?p=7".
        if (test.software == VLWeblog::WordPressSoftware)
            EXPECT_EQ(created.post->itemGUID,
                      s_peer->siteURL().toString() + QStringLiteral("?p=") + created.post->postID);
        else
            EXPECT_EQ(created.post->itemGUID,
                      created.post->link.toString().replace(QStringLiteral("posts/"), QStringLiteral("?p=")));

        // A separate entry with just an ID, a title and a date. The date is set on purpose, to
        // show further down that an edit leaves it out of the request.
        auto edit = std::make_shared<VLWeblogEntry>();
        edit->postID = created.post->postID;
        edit->title = QStringLiteral("Episode 1, revised");
        edit->publicationDate = entry->publicationDate;
        ASSERT_TRUE(connection->updatePost(edit, &error));
        const auto updated = nextAnswer();
        ASSERT_EQ(updated.kind, QStringLiteral("updated"));
        EXPECT_EQ(updated.post->title, QStringLiteral("Episode 1, revised"));

        const QList<QJsonObject> requests = newRequests();
        // Two writes, each followed by a getPost, make four. The size is asserted before the
        // indexed reads below, which would otherwise run past the end of the list.
        ASSERT_EQ(requests.size(), 4);
        QStringList methods;
        for (const QJsonObject &request : requests)
            methods.append(request.value(QStringLiteral("method")).toString());
        EXPECT_EQ(methods,
                  (QStringList{QStringLiteral("metaWeblog.newPost"), QStringLiteral("metaWeblog.getPost"),
                               QStringLiteral("metaWeblog.editPost"), QStringLiteral("metaWeblog.getPost")}));
        EXPECT_EQ(
            requests.at(0).value(QStringLiteral("headers")).toObject().value(QStringLiteral("Content-Type")),
            QStringLiteral("text/xml"));
        const QJsonObject created_ = postMembers(requests.at(0));
        // QJsonObject returns its keys sorted, so the expected list is alphabetical and not in
        // sending order. Both spellings of the date member sort between "categories" and
        // "description", which lets one list serve both cases.
        EXPECT_EQ(created_.keys(),
                  (QStringList{QStringLiteral("categories"), QString::fromLatin1(test.dateMember),
                               QStringLiteral("description"), QStringLiteral("enclosure"),
                               QStringLiteral("mt_keywords"), QStringLiteral("title")}));
        EXPECT_EQ(created_.value(QStringLiteral("mt_keywords")).toObject().value(QStringLiteral("value")),
                  QStringLiteral("a, b c, d"));
        EXPECT_EQ(param(requests.at(0), 4).value(QStringLiteral("type")), QStringLiteral("boolean"));
        EXPECT_EQ(param(requests.at(2), 0).value(QStringLiteral("value")), created.post->postID);
        // The description is expected as a member although the edit sets none, while categories,
        // keywords and enclosure are absent.
        EXPECT_EQ(postMembers(requests.at(2)).keys(),
                  (QStringList{QStringLiteral("description"), QStringLiteral("title")}))
            << "an edit carries no date, and nothing that is empty";
    }
}

TEST_F(VLMetaWeblogConnectionTest, CategoriesTagsRecentPostsAndDeleteSendTheirMethods)
{
    // Two more than the 10 posts the connection asks for, so the limit has a visible effect.
    ASSERT_EQ(s_peer->seedPosts(12).size(), 12);
    const auto weblog = makeWeblog(VLWeblog::WordPressSoftware);
    const auto connection = connect(weblog);
    VLError error;
    ASSERT_TRUE(connection->getCategories(&error));
    EXPECT_EQ(nextAnswer().names, (QStringList{QStringLiteral("News"), QStringLiteral("Notes")}));
    EXPECT_EQ(weblog->categories().first().value(QStringLiteral("htmlUrl")).toString(),
              s_peer->siteURL().toString() + QStringLiteral("news"));
    ASSERT_TRUE(connection->getTags(&error));
    EXPECT_EQ(nextAnswer().names, (QStringList{QStringLiteral("audio"), QStringLiteral("field recording")}));
    EXPECT_EQ(weblog->tags().size(), 2);
    // An entry the server knows nothing about. It must disappear when the recent posts arrive,
    // because they replace the weblog's entries and are not merged into them.
    weblog->addEntry(std::make_shared<VLWeblogEntry>());
    ASSERT_TRUE(connection->getRecentPosts(&error));
    const auto recent = nextAnswer();
    ASSERT_EQ(recent.posts.size(), 10);
    EXPECT_EQ(weblog->entries(), recent.posts) << "the earlier known posts are gone";
    EXPECT_TRUE(recent.posts.first()->itemGUID.contains(QLatin1String("?p=")))
        << "the recent posts' permaLink";
    // A shared pointer of its own keeps the entry, and with it the post ID, readable after the
    // weblog has dropped it.
    auto doomed = recent.posts.first();
    ASSERT_TRUE(connection->deletePost(doomed, &error));
    const auto deleted = nextAnswer();
    // A deletion answers with the ID of the deleted post in the names, since there is no post left
    // to deliver.
    EXPECT_EQ(deleted.names, QStringList{doomed->postID});
    EXPECT_FALSE(weblog->entries().contains(doomed));

    const QList<QJsonObject> requests = newRequests();
    ASSERT_EQ(requests.size(), 4);
    EXPECT_EQ(requests.at(0).value(QStringLiteral("method")), QStringLiteral("metaWeblog.getCategories"));
    EXPECT_EQ(requests.at(1).value(QStringLiteral("method")), QStringLiteral("wp.getTags"));
    EXPECT_EQ(requests.at(2).value(QStringLiteral("method")), QStringLiteral("metaWeblog.getRecentPosts"));
    // Compares the whole parameter, so the limit must be sent as an int and not as a string.
    EXPECT_EQ(param(requests.at(2), 3),
              (QJsonObject{{QStringLiteral("type"), QStringLiteral("int")}, {QStringLiteral("value"), 10}}));
    EXPECT_EQ(requests.at(3).value(QStringLiteral("method")), QStringLiteral("blogger.deletePost"));
    // The appkey takes the first place in blogger.deletePost, which moves the post ID to index 1;
    // in metaWeblog.editPost it is at index 0.
    EXPECT_EQ(param(requests.at(3), 1).value(QStringLiteral("value")), doomed->postID);
    EXPECT_EQ(param(requests.at(3), 0).value(QStringLiteral("value")).toString().size(), 16)
        << "the appkey first";
}

TEST_F(VLMetaWeblogConnectionTest, GUIDsFollowTheSoftware)
{
    // A WordPress site named without its trailing "/", a Drupal one with it.
    const QUrl bare(s_peer->siteURL().toString().chopped(1));
    // The expected GUID below has a single "/" between site and query, so the connection must
    // supply the one that is absent here.
    const auto wordPress = makeWeblog(VLWeblog::WordPressSoftware, VLWeblogPeer::Mode::Blog, bare);
    const auto wordPressConnection = connect(wordPress);
    VLError error;
    auto entry = std::make_shared<VLWeblogEntry>();
    entry->title = QStringLiteral("Plain");
    ASSERT_TRUE(wordPressConnection->newPost(entry, &error));
    const auto post = nextAnswer().post;
    ASSERT_TRUE(post);
    EXPECT_EQ(post->itemGUID, bare.toString() + QStringLiteral("/?p=") + post->postID);

    // Fetches the post just created through a second weblog, so that the software and the form of
    // the site URL are what differs. The GUID for post 7 would be "7 at " and the site without its
    // trailing "/", although this weblog's site URL has one.
    const auto drupal = makeWeblog(VLWeblog::DrupalSoftware);
    const auto drupalConnection = connect(drupal);
    ASSERT_TRUE(drupalConnection->getPostWithID(post->postID, &error));
    const auto fetched = nextAnswer().post;
    ASSERT_TRUE(fetched);
    EXPECT_EQ(fetched->itemGUID, post->postID + QStringLiteral(" at ") + bare.toString());
}

TEST_F(VLMetaWeblogConnectionTest, RefusalsSendNothing)
{
    const auto movableType = makeWeblog(VLWeblog::GenericMovableTypeSoftware);
    VLError error;
    // The refusal comes back from the call itself, so no answer is awaited and the connection can
    // be a temporary.
    EXPECT_FALSE(connect(movableType)->getTags(&error));
    EXPECT_EQ(error.domain(), QStringLiteral("WeblogConnection"));
    EXPECT_EQ(error.code(), 10007);

    const auto anonymous = makeWeblog(VLWeblog::WordPressSoftware);
    // With no password in the record the connection has to ask its delegate, which at first offers
    // a user name alone. That is still incomplete, and the request is refused with 10008.
    anonymous->setPassword(QString());
    anonymous->setSavePassword(false);
    const auto connection = connect(anonymous);
    m_delegate->details =
        VLWeblogConnectionDelegate::AuthenticationDetails{VLWeblogPeer::UserName, QString()};
    // Cleared so that the code checked next cannot be left over from the refusal above.
    error = {};
    EXPECT_FALSE(connection->getRecentPosts(&error));
    EXPECT_EQ(error.code(), 10008);
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("Incompete authorization credentials supplied."));
    EXPECT_EQ(m_delegate->detailsAsked, 1);
    // The request type is recorded even when the request is then refused.
    EXPECT_EQ(connection->requestType(), VLWeblogConnection::GetRecentPostsRequest);
    m_delegate->details =
        VLWeblogConnectionDelegate::AuthenticationDetails{VLWeblogPeer::UserName, VLWeblogPeer::Password};
    // Uses the same connection again: a refusal must not leave it busy, and the delegate is asked
    // anew for the details.
    EXPECT_TRUE(connection->getCategories(&error)) << "the delegate's details complete the record";
    EXPECT_EQ(nextAnswer().kind, QStringLiteral("categories"));

    // A protocol without an implementation still gives a connection object to call. Its request
    // returns false and leaves the error null, so a caller cannot rely on an error being set
    // whenever a request is refused.
    auto unknown = VLWeblog::weblog();
    unknown->setWeblogProtocol(5);
    error = {};
    EXPECT_FALSE(VLWeblogConnection::initWithWeblog(unknown)->getCategories(&error));
    EXPECT_TRUE(error.isNull());
    // The one request is the getCategories call that had complete credentials.
    EXPECT_EQ(newRequests().size(), 1);
}

TEST_F(VLMetaWeblogConnectionTest, EveryFailureEndsInExactlyOneError)
{
    struct Case
    {
        const char *name;
        VLWeblogPeer::Mode mode;
        const char *domain;
        qint64 code;
    };
    // An HTTP status becomes the error code as it is, and a fault keeps the server's own code
    // under a domain of its own. A page that is not XML-RPC and an empty body both end in 10002,
    // while a refused redirect is reported in the transport's domain.
    const Case cases[] = {
        {"HTTP 404", VLWeblogPeer::Mode::Status404, "WeblogConnection", 404},
        {"HTTP 500", VLWeblogPeer::Mode::Status500, "WeblogConnection", 500},
        {"fault", VLWeblogPeer::Mode::Fault, "MetaWeblog", 4},
        {"HTML page", VLWeblogPeer::Mode::HTML, "WeblogConnection", 10002},
        {"empty body", VLWeblogPeer::Mode::Empty, "WeblogConnection", 10002},
        {"redirect to another site", VLWeblogPeer::Mode::RedirectAway, "VLURLErrorDomain",
         VLURLError::RedirectRefused},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const auto connection = connect(makeWeblog(VLWeblog::WordPressSoftware, test.mode));
        VLError error;
        // The request starts normally in each case; the failure arrives later as the delegate's
        // answer and not in this error.
        ASSERT_TRUE(connection->getCategories(&error));
        const auto answer = nextAnswer();
        EXPECT_EQ(answer.error.domain(), QString::fromLatin1(test.domain));
        EXPECT_EQ(answer.error.code(), test.code) << answer.error.toString().toStdString();
    }
    const auto fault = connect(makeWeblog(VLWeblog::WordPressSoftware, VLWeblogPeer::Mode::Fault));
    VLError error;
    ASSERT_TRUE(fault->getRecentPosts(&error));
    // The text of a fault is passed on as the server sent it, whereas an HTTP failure gets a
    // sentence with the reason and the status.
    EXPECT_EQ(nextAnswer().error.localizedDescription(), QStringLiteral("No such blog"));
    const auto missing = connect(makeWeblog(VLWeblog::WordPressSoftware, VLWeblogPeer::Mode::Status404));
    ASSERT_TRUE(missing->getCategories(&error));
    EXPECT_EQ(nextAnswer().error.localizedDescription(),
              QStringLiteral("The blog request failed with the error: Not Found (404)"));
}

TEST_F(VLMetaWeblogConnectionTest, CancelAndTimeoutEndInOneTransportError)
{
    const auto cancelled = connect(makeWeblog(VLWeblog::WordPressSoftware, VLWeblogPeer::Mode::Delay));
    VLError error;
    ASSERT_TRUE(cancelled->getCategories(&error));
    // The peer holds its answer back in this mode, so the cancellation lands while the request is
    // still open. Cancelling is not silent: the delegate receives an error that callers can
    // recognise as a cancellation.
    cancelled->cancel();
    EXPECT_TRUE(VLURLError::isCancellation(nextAnswer().error));

    const auto weblog = makeWeblog(VLWeblog::WordPressSoftware, VLWeblogPeer::Mode::Delay);
    const auto timed = VLWeblogConnection::initWithWeblog(weblog);
    // The timeout belongs to the subclass, hence the cast. It is unchecked and holds because a
    // default weblog yields this class; a weblog with another protocol would make it undefined
    // behaviour. The limit has to be set before the request and be shorter than the peer's delay.
    static_cast<VLMetaWeblogConnection &>(*timed).setInactivityTimeoutMilliseconds(500);
    timed->setDelegate(m_delegate);
    ASSERT_TRUE(timed->getCategories(&error));
    const auto answer = nextAnswer();
    EXPECT_EQ(answer.error.domain(), VLURLError::Domain);
    EXPECT_EQ(answer.error.code(), VLURLError::TimedOut);
}

TEST_F(VLMetaWeblogConnectionTest, ALateAnswerReachesNoGoneOwner)
{
    auto owner = std::make_shared<RecordingWeblogDelegate>();
    const auto connection = VLWeblogConnection::initWithWeblog(makeWeblog(VLWeblog::WordPressSoftware));
    // Made without the helper so that the delegate is this local one, which the test can destroy
    // while the request is open.
    connection->setDelegate(owner);
    VLError error;
    ASSERT_TRUE(connection->getCategories(&error));
    const std::weak_ptr<RecordingWeblogDelegate> gone = owner;
    // Drops the last reference held here before the event loop runs again, so the answer can
    // arrive only after the owner is gone.
    owner.reset();
    EXPECT_TRUE(VLTest::waitUntil([&] { return newRequests().size() == 1; }));
    // The peer has the request by now; this gives its answer time to come back and be handled
    // without a delegate.
    VLTest::spinEventLoop(std::chrono::milliseconds(300));
    // Would fail if the connection held a strong reference to its delegate.
    EXPECT_TRUE(gone.expired());
}

TEST(VLWeblogConnectionTests, ErrorsCarryTheirTextsAndLoggingTracesTheConnection)
{
    struct Case
    {
        VLError error;
        qint64 code;
        const char *text;
    };
    // Code 10005 appears twice with different texts, so the code alone does not tell a missing
    // Blogger token from an unreadable one.
    const Case cases[] = {
        {VLWeblogConnection::errorWithCode(10001), 10001,
         "Unable to send a new request to the blog because one is already in progress."},
        {VLWeblogConnection::errorWithCode(10003), 10003, "Unable to retrieve post."},
        {VLWeblogConnection::errorWithCode(10005), 10005,
         "Unable to obtain authentication token from Blogger."},
        {VLWeblogConnection::bloggerTokenUnreadableError(), 10005,
         "Unable to parse authentication token from Blogger."},
        {VLWeblogConnection::errorWithCode(10006), 10006, "Cannot auto-detect the weblog's settings."},
        {VLWeblogConnection::errorForHTTPStatus(503), 503,
         "The blog request failed with the error: Service Unavailable (503)"},
    };
    for (const Case &test : cases) {
        EXPECT_EQ(test.error.domain(), QStringLiteral("WeblogConnection"));
        EXPECT_EQ(test.error.code(), test.code);
        EXPECT_EQ(test.error.localizedDescription(), QString::fromUtf8(test.text));
    }

    // The default is set just for the creation and removed before anything is checked, so it
    // cannot leak into other tests. That loggingEnabled() is still true afterwards shows that the
    // connection reads the setting when it is made.
    VLUserDefaults::standardUserDefaults().setObject(true, QStringLiteral("WeblogLogging"));
    // Has to exist before the connection does, because the message looked for is written during
    // creation.
    VLLogCapture log;
    const auto connection = VLWeblogConnection::initWithWeblog(VLWeblog::weblog());
    VLUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("WeblogLogging"));
    EXPECT_TRUE(connection->loggingEnabled());
    EXPECT_TRUE(log.contains(QStringLiteral("Creating weblog connection of class: VLMetaWeblogConnection")))
        << log.lines().join(u'\n').toStdString();
}

TEST_F(VLMetaWeblogConnectionTest, ThePublishLogShowsRequestsWithoutThePassword)
{
    VLPublishLogController &log = VLPublishLogController::sharedLogController();
    // The log is shared by the whole process, so text from earlier tests has to go first.
    log.clear();
    const auto connection = connect(makeWeblog(VLWeblog::WordPressSoftware));
    VLError error;
    ASSERT_TRUE(connection->getCategories(&error));
    nextAnswer();
    // The answer alone is not enough to wait for: entries may reach the log's text a little later,
    // in further turns of the event loop.
    VLTest::spinEventLoop(std::chrono::milliseconds(50));
    const QString text = log.text();
    EXPECT_TRUE(
        text.contains(QLatin1String("**********\nOpening connection to blog: Untitled Blog\nName: ")));
    EXPECT_TRUE(text.contains(QLatin1String("Sending MetaWeblog Request:\n")));
    // The password's place in the request is shown as eight asterisks, so the parameter stays
    // visible while its value does not.
    EXPECT_TRUE(text.contains(QLatin1String("<string>********</string>")));
    EXPECT_TRUE(text.contains(QLatin1String("HTTP Response: 200 (OK)")));
    EXPECT_FALSE(text.contains(VLWeblogPeer::Password));
    EXPECT_FALSE(text.contains(QLatin1String("unencrypted"))) << "loopback is no network";
}

TEST_F(VLMetaWeblogConnectionTest, APasswordSentInTheClearToAnotherHostIsSaidOncePerConnection)
{
    VLPublishLogController &log = VLPublishLogController::sharedLogController();
    log.clear();
    const auto weblog = makeWeblog(VLWeblog::WordPressSoftware);
    // An address of the documentation range: nothing answers there, and the request is cancelled at once.
    weblog->setEndpointURL(QUrl(QStringLiteral("http://192.0.2.10:9/xmlrpc.php")));
    const auto connection = connect(weblog);
    VLError error;
    // Two requests on one connection, since the notice is due once per connection and not once per
    // request. Each cancellation is awaited before the next request, because a connection accepts
    // one request at a time.
    for (int request = 0; request < 2; ++request) {
        ASSERT_TRUE(connection->getCategories(&error));
        connection->cancel();
        EXPECT_TRUE(VLURLError::isCancellation(nextAnswer().error));
    }
    VLTest::spinEventLoop(std::chrono::milliseconds(50));
    EXPECT_EQ(log.text().count(QLatin1String("is sent unencrypted to 192.0.2.10")), 1)
        << log.text().toStdString();
}

} // namespace
