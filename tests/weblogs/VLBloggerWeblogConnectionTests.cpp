/*
 * Runs a Blogger connection against a local HTTP peer and checks both what goes over the wire and
 * what reaches the delegate. A test shapes the peer's behaviour through control strings, starts an
 * operation on a connection, then waits for the delegate to record an answer. What the peer has
 * logged since a baseline shows which requests were made. User defaults, the keychain and the
 * service are shared by the whole process, so they are set up before a connection is made.
 */
#include "weblogs/VLBloggerAuthorization.h"
#include "weblogs/VLBloggerService.h"
#include "weblogs/VLBloggerWeblogConnection.h"
#include "weblogs/VLWeblog.h"

#include "VLMemoryKeychain.h"
#include "VLRecordingWeblogDelegate.h"
#include "VLScopedTimeZone.h"
#include "VLTestSupport.h"
#include "VLWeblogHTTPPeer.h"
#include "platform/VLURLError.h"
#include "platform/VLUserDefaults.h"
#include "servers/VLKeychainHelpers.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Each test starts signed in with an unexpired token, a fresh delegate and an empty keychain apart
// from that authorization. The peer itself outlives a single test, so its request log is read
// relative to a baseline.
class VLBloggerWeblogConnectionTest : public VLWeblogHTTPPeerSuite<VLWeblogHTTPPeer::Kind::Blogger>
{
protected:
    static void SetUpTestSuite()
    {
        // Static functions are not virtual: this one hides the base version, so the base set-up
        // has to be called by name.
        VLPeerSuite::SetUpTestSuite();
        // A short delay keeps the tests that provoke repeated attempts quick. It is set on the
        // shared service, so it holds for the whole suite.
        VLBloggerService::sharedService().setRetryDelayMilliseconds(10);
    }

    void SetUp() override
    {
        VLMemoryKeychain::installed().reset();
        ASSERT_TRUE(s_peer->control(QStringLiteral("reset=1")));
        VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
        // Sends both API calls and token refreshes to the peer. The values are written again on
        // every run because one test clears the client ID.
        defaults.setObject(s_peer->url(QStringLiteral("/v3")).toString(), QStringLiteral("VLBloggerAPIURL"));
        defaults.setObject(s_peer->url(QStringLiteral("/token")).toString(),
                           QStringLiteral("VLGoogleOAuthTokenURL"));
        defaults.setObject(VLWeblogHTTPPeer::ClientID, QStringLiteral("VLGoogleOAuthClientID"));
        defaults.setObject(VLWeblogHTTPPeer::ClientSecret, QStringLiteral("VLGoogleOAuthClientSecret"));
        // An hour of validity means that ordinary tests trigger no refresh, which would add a
        // /token request to the log.
        storeAuthorization(QDateTime::currentDateTimeUtc().addSecs(3600));
        m_delegate = std::make_shared<RecordingWeblogDelegate>();
        // Taken last, so that nothing logged during set-up counts as a request of the test.
        m_requestsBefore = s_peer->requests().size();
    }

    // Replaces whatever authorization is stored. A failed ASSERT here returns from this helper
    // only; the caller carries on with the failure recorded.
    static void storeAuthorization(const QDateTime &expiresAt)
    {
        VLBloggerAuthorization authorization;
        authorization.accessToken = VLWeblogHTTPPeer::AccessToken;
        authorization.refreshToken = VLWeblogHTTPPeer::RefreshToken;
        authorization.expiresAt = expiresAt;
        authorization.email = QStringLiteral("writer@example.com");
        authorization.scope = QStringLiteral("https://www.googleapis.com/auth/blogger");
        ASSERT_TRUE(authorization.storeInKeychain());
    }

    // Makes a new weblog on each call and puts it in m_weblog, so titles() and the entry checks
    // refer to the most recent connection. The blog ID turns up again in the expected request
    // path.
    std::shared_ptr<VLWeblogConnection> connect()
    {
        m_weblog = VLWeblog::weblog();
        m_weblog->setWeblogSoftware(VLWeblog::BloggerSoftware);
        m_weblog->setBlogID(QStringLiteral("4711"));
        return connectWeblog(m_weblog, m_delegate);
    }
    RecordingWeblogDelegate::Answer nextAnswer()
    {
        return m_delegate->nextAnswer([] { return s_peer->logs(); });
    }
    // Skips the requests logged before the baseline: with a baseline of 3 and 5 logged, the last 2
    // are returned. A test can move the baseline forward to count a single operation.
    QList<QJsonObject> newRequests() const { return s_peer->requests().mid(m_requestsBefore); }
    QStringList titles() const
    {
        QStringList result;
        for (const VLWeblogEntryPointer &entry : m_weblog->entries())
            result.append(entry->title);
        return result;
    }

    std::shared_ptr<RecordingWeblogDelegate> m_delegate;
    std::shared_ptr<VLWeblog> m_weblog;
    qsizetype m_requestsBefore = 0;
};

// Five ways of lacking a usable authorization are each tried with five operations. All must fail
// inside the call with the same error, without a delegate callback or a request.
TEST_F(VLBloggerWeblogConnectionTest, WithoutAnAuthorisationNothingIsSent)
{
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"no item", [] { VLMemoryKeychain::installed().reset(); }},
        {"not JSON",
         [] {
             VLKeychainSetGenericPassword(VLBloggerAuthorization::KeychainService,
                                          VLBloggerAuthorization::KeychainAccount, QStringLiteral("token"));
         }},
        {"wrong types",
         [] {
             // Valid JSON with a refresh token, but the access token is a number instead of a
             // string; the item must be rejected as a whole.
             VLKeychainSetGenericPassword(VLBloggerAuthorization::KeychainService,
                                          VLBloggerAuthorization::KeychainAccount,
                                          QStringLiteral("{\"access_token\": 5, \"refresh_token\": \"r\"}"));
         }},
        {"expired without a refresh token",
         [] {
             // The expiry lies in the past and there is no refresh token to renew with.
             VLKeychainSetGenericPassword(
                 VLBloggerAuthorization::KeychainService, VLBloggerAuthorization::KeychainAccount,
                 QStringLiteral("{\"access_token\": \"a\", \"expires_at\": \"2001-01-01T00:00:00Z\"}"));
         }},
        {"no client id",
         [] {
             // The stored authorization is still good here, so this shows that the client ID is
             // required as well.
             VLUserDefaults::standardUserDefaults().setObject(QString(),
                                                              QStringLiteral("VLGoogleOAuthClientID"));
         }},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // Called by hand to undo the previous case. It must come before arrange(), because it
        // stores a good authorization that would overwrite the broken one.
        SetUp();
        test.arrange();
        const auto connection = connect();
        const std::function<bool(VLError *)> operations[] = {
            [&](VLError *error) { return connection->getRecentPosts(error); },
            [&](VLError *error) { return connection->getPostWithID(QStringLiteral("1"), error); },
            [&](VLError *error) { return connection->newPost(std::make_shared<VLWeblogEntry>(), error); },
            [&](VLError *error) { return connection->updatePost(std::make_shared<VLWeblogEntry>(), error); },
            [&](VLError *error) { return connection->deletePost(std::make_shared<VLWeblogEntry>(), error); },
        };
        for (const auto &operation : operations) {
            // A fresh error for each operation, so that one left by an earlier call cannot satisfy
            // the checks.
            VLError error;
            EXPECT_FALSE(operation(&error));
            EXPECT_EQ(error.domain(), QStringLiteral("VLBloggerConnectionErrorDomain"));
            EXPECT_EQ(error.code(), 10001);
            EXPECT_EQ(error.localizedDescription(), QStringLiteral("Not signed into Blogger."));
        }
        // Operations are queued rather than sent inside the call, so the event loop has to run
        // before the absence of callbacks and requests means anything.
        VLTest::spinEventLoop(std::chrono::milliseconds(50));
        EXPECT_EQ(m_delegate->starts, 0);
        EXPECT_TRUE(m_delegate->answers.isEmpty());
        EXPECT_TRUE(newRequests().isEmpty());
    }
    // Categories differ from the operations above: the call returns false but leaves the error
    // null, even though the last case's missing client ID is still in force.
    VLError error;
    EXPECT_FALSE(connect()->getCategories(&error));
    EXPECT_TRUE(error.isNull());
}

TEST_F(VLBloggerWeblogConnectionTest, PostsAreListedInsertedUpdatedAndDeleted)
{
    // The expected publication time below carries a local offset, so the zone must not depend on
    // the machine.
    const VLScopedTimeZone zone("Europe/Berlin");
    ASSERT_TRUE(s_peer->control(QStringLiteral("seed=A,B,No%20link")));
    const auto connection = connect();
    ASSERT_TRUE(connection->getRecentPosts(nullptr));
    EXPECT_EQ(m_delegate->starts, 0) << "queued, not sent inside the call";
    const auto listed = nextAnswer();
    ASSERT_EQ(listed.kind, QStringLiteral("recent")) << listed.error.toString().toStdString();
    EXPECT_EQ(m_delegate->starts, 1);
    // The seeds come back in reverse order, so last() is A, which was seeded first and has ID 1.
    EXPECT_EQ(titles(), (QStringList{"No link", "B", "A"}));
    EXPECT_TRUE(m_weblog->entries().first()->link.isEmpty());
    const VLWeblogEntryPointer a = m_weblog->entries().last();
    EXPECT_EQ(a->itemGUID, a->postID);
    EXPECT_EQ(a->link, s_peer->url(QStringLiteral("/p/1.html")));
    QJsonObject request = newRequests().last();
    EXPECT_EQ(request.value(QStringLiteral("path")).toString(),
              QStringLiteral("/v3/blogs/4711/posts?maxResults=10"));
    EXPECT_EQ(
        request.value(QStringLiteral("headers")).toObject().value(QStringLiteral("Authorization")).toString(),
        QStringLiteral("Bearer access-0"));

    auto draft = std::make_shared<VLWeblogEntry>();
    draft->title = QStringLiteral("New");
    draft->descriptionText = QStringLiteral("<p>Hi</p>");
    draft->categories = {QStringLiteral("x"), QStringLiteral("y")};
    draft->publicationDate = QDateTime(QDate(2024, 7, 1), QTime(8, 0), Qt::UTC);
    ASSERT_TRUE(connection->newPost(draft, nullptr));
    const auto created = nextAnswer();
    ASSERT_EQ(created.kind, QStringLiteral("post")) << created.error.toString().toStdString();
    // The answer carries a new record, so callers must take the assigned ID and link from it and
    // not from the draft.
    EXPECT_NE(created.post, draft);
    EXPECT_TRUE(draft->postID.isEmpty()) << "the record passed in is untouched";
    // The three seeded posts hold IDs 1 to 3, so the next one is 4.
    EXPECT_EQ(created.post->postID, QStringLiteral("4"));
    EXPECT_EQ(created.post->itemGUID, QStringLiteral("4"));
    EXPECT_EQ(created.post->link, s_peer->url(QStringLiteral("/p/4.html")));
    EXPECT_EQ(created.post->categories, draft->categories);
    const QJsonObject sent =
        QJsonDocument::fromJson(newRequests().last().value(QStringLiteral("body")).toString().toUtf8())
            .object();
    // 08:00 UTC in July is 10:00 in Berlin, with the summer offset of two hours.
    EXPECT_EQ(sent.value(QStringLiteral("published")).toString(),
              QStringLiteral("2024-07-01T10:00:00.000+02:00"));
    EXPECT_FALSE(sent.contains(QStringLiteral("id")));

    // Edits a copy, since the weblog still holds the record a points to. The copy keeps the post
    // ID that the update needs.
    auto edit = std::make_shared<VLWeblogEntry>(*a);
    edit->title = QStringLiteral("A, revised");
    ASSERT_TRUE(connection->updatePost(edit, nullptr));
    const auto updated = nextAnswer();
    ASSERT_EQ(updated.kind, QStringLiteral("updated")) << updated.error.toString().toStdString();
    EXPECT_EQ(m_weblog->entryWithID(a->postID), updated.post);
    EXPECT_EQ(updated.post->title, QStringLiteral("A, revised"));
    // Three listed plus one created; the update replaced an entry instead of adding one.
    EXPECT_EQ(titles().size(), 4);

    const VLWeblogEntryPointer doomed = m_weblog->entryWithID(QStringLiteral("2"));
    ASSERT_TRUE(connection->deletePost(doomed, nullptr));
    const auto deleted = nextAnswer();
    ASSERT_EQ(deleted.kind, QStringLiteral("deleted")) << deleted.error.toString().toStdString();
    EXPECT_EQ(deleted.names, QStringList{QStringLiteral("2")});
    EXPECT_FALSE(m_weblog->entries().contains(doomed));
    // One start for each operation: list, insert, update and delete.
    EXPECT_EQ(m_delegate->starts, 4);
}

TEST_F(VLBloggerWeblogConnectionTest, FailuresAreErrorsAndLeaveTheKnownPosts)
{
    ASSERT_TRUE(s_peer->control(QStringLiteral("seed=A")));
    const auto connection = connect();
    ASSERT_TRUE(connection->getRecentPosts(nullptr));
    ASSERT_EQ(nextAnswer().kind, QStringLiteral("recent"));

    struct Case
    {
        const char *control;
        QString domain;
        qint64 code;
        // Null where the wording of the message is not checked.
        const char *message;
    };
    // The last case also clears the answer mode, so the malformed answers do not carry over into
    // the single-post queries below. Its three failures use up all the attempts, so the 503
    // reaches the delegate.
    const Case cases[] = {
        {"answer=notobject", VLWeblogConnection::ErrorDomain, VLWeblogConnection::UnreadableAnswerError,
         nullptr},
        {"answer=noitems", VLWeblogConnection::ErrorDomain, VLWeblogConnection::UnreadableAnswerError,
         nullptr},
        {"answer=wrongtypes", VLWeblogConnection::ErrorDomain, VLWeblogConnection::UnreadableAnswerError,
         nullptr},
        {"answer=&fail=3", VLURLError::Domain, 503, "Backend Error"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.control);
        ASSERT_TRUE(s_peer->control(QString::fromLatin1(test.control)));
        ASSERT_TRUE(connection->getRecentPosts(nullptr));
        const auto failed = nextAnswer();
        EXPECT_EQ(failed.kind, QStringLiteral("error"));
        EXPECT_EQ(failed.error.domain(), test.domain);
        EXPECT_EQ(failed.error.code(), test.code);
        if (test.message) {
            EXPECT_EQ(failed.error.localizedDescription(), QString::fromUtf8(test.message));
        }
        EXPECT_EQ(titles(), QStringList{QStringLiteral("A")});
    }

    // Two failures are repeated; the third attempt answers.
    ASSERT_TRUE(s_peer->control(QStringLiteral("fail=2")));
    // Moves the baseline past the requests of the cases above, so the count below is two failures
    // plus one success, 3 in all.
    m_requestsBefore = s_peer->requests().size();
    ASSERT_TRUE(connection->getPostWithID(QStringLiteral("1"), nullptr));
    EXPECT_EQ(nextAnswer().kind, QStringLiteral("post"));
    EXPECT_EQ(newRequests().size(), 3);

    ASSERT_TRUE(connection->getPostWithID(QStringLiteral("99"), nullptr));
    const auto missing = nextAnswer();
    EXPECT_EQ(missing.error.domain(), VLURLError::Domain);
    EXPECT_EQ(missing.error.code(), 404);
    EXPECT_EQ(missing.error.localizedDescription(), QStringLiteral("Not Found"));
}

TEST_F(VLBloggerWeblogConnectionTest, AnExpiredAccessTokenIsRefreshedOnceAndStored)
{
    // Overwrites the valid authorization from SetUp with one that ran out a minute ago but still
    // has its refresh token.
    storeAuthorization(QDateTime::currentDateTimeUtc().addSecs(-60));
    ASSERT_TRUE(s_peer->control(QStringLiteral("seed=A")));
    const auto connection = connect();
    ASSERT_TRUE(connection->getRecentPosts(nullptr));
    ASSERT_TRUE(connection->getPostWithID(QStringLiteral("1"), nullptr));
    ASSERT_TRUE(VLTest::waitUntil([&] { return m_delegate->answers.size() >= 2; }, std::chrono::seconds(20)));
    // Both waited for the one refresh; their answers may come in either order.
    QStringList kinds{m_delegate->answers.at(0).kind, m_delegate->answers.at(1).kind};
    kinds.sort();
    EXPECT_EQ(kinds, (QStringList{"post", "recent"}));
    // Adds one for each request to the token path, as a true comparison counts as 1.
    int refreshes = 0;
    for (const QJsonObject &request : newRequests())
        refreshes += request.value(QStringLiteral("path")).toString() == QLatin1String("/token");
    EXPECT_EQ(refreshes, 1);
    const auto stored = VLBloggerAuthorization::authorizationFromKeychain();
    ASSERT_TRUE(stored);
    // The new access token replaces the old one, while the refresh token must survive so that
    // later refreshes remain possible.
    EXPECT_EQ(stored->accessToken, QStringLiteral("access-1"));
    EXPECT_EQ(stored->refreshToken, VLWeblogHTTPPeer::RefreshToken);
    EXPECT_GT(stored->expiresAt, QDateTime::currentDateTimeUtc());
}

TEST_F(VLBloggerWeblogConnectionTest, TwoOperationsBothRunAndCancelStopsOnlyTheLater)
{
    ASSERT_TRUE(s_peer->control(QStringLiteral("seed=A&delay=1")));
    const auto connection = connect();
    ASSERT_TRUE(connection->getRecentPosts(nullptr));
    ASSERT_TRUE(connection->getPostWithID(QStringLiteral("1"), nullptr));
    // The delay holds the answers back. Waiting for both requests to arrive makes sure that
    // cancel() meets a query already sent, not one still queued.
    ASSERT_TRUE(VLTest::waitUntil([&] { return newRequests().size() == 2; }));
    connection->cancel();
    const auto answer = nextAnswer();
    EXPECT_EQ(answer.kind, QStringLiteral("recent"));
    ASSERT_TRUE(s_peer->control(QStringLiteral("delay=0")));
    // The cancelled query says nothing, even once the peer has answered it.
    ASSERT_TRUE(connection->getRecentPosts(nullptr));
    EXPECT_EQ(nextAnswer().kind, QStringLiteral("recent"));
    // The delegate keeps every answer, so two means the first and third queries; a late answer
    // from the cancelled one would make three.
    EXPECT_EQ(m_delegate->answers.size(), 2);
}

} // namespace
