/*
 * Runs VLURLSession against two live local servers and checks the data, response and error that
 * come back, along with the rules for answering login challenges. The suite starts a helper server
 * and an Apache server once and shares them through static pointers, so redirects, folders and
 * documents are in place before the first test. Apart from the cancellation case, loads go through
 * loadThroughSession, which turns the asynchronous completion into a return value by waiting for
 * it. A scripted delegate records redirects and challenges and gives the answers, so a test sets
 * its answer before loading and reads the recorded lists afterwards.
 */
#include "VLApacheServer.h"
#include "VLHTTPHelperServer.h"
#include "VLScriptedURLSessionDelegate.h"
#include "VLTestCertificate.h"
#include "VLTestSupport.h"

#include "platform/VLCredentialsRequest.h"
#include "platform/VLKeychain.h"
#include "platform/VLURLCredentialStorage.h"
#include "platform/VLURLError.h"
#include "platform/VLURLSession.h"
#include "platform/VLURLSessionDelegate.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Both servers publish these same bytes, so comparing a body with them shows that it arrived
// whole, whichever server sent it.
const QByteArray URLSessionFeed = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>T</title></channel></rss>";

// Holds copies of what the completion was given, so a test can still look at them after the
// callback has returned. An HTTP status such as 404 shows up in the response while the error stays
// null.
struct URLSessionOutcome
{
    QByteArray data;
    VLURLResponse response;
    VLError error;
};

// Waits until the task's completion has run and returns what it received. If the wait gives up,
// the expectation fails and a default outcome is returned, so the caller's own checks still run
// instead of reading an empty optional.
URLSessionOutcome loadThroughSession(VLURLSession &session, const VLURLRequest &request)
{
    // The optional tells "not finished yet" apart from a completion that delivered empty data and
    // a null error.
    std::optional<URLSessionOutcome> outcome;
    session.dataTaskWithRequest(request, [&](const QByteArray &data, const VLURLResponse &response,
                                             const VLError &error) { outcome = URLSessionOutcome{data, response, error}; });
    // The limit is far above the 300 ms inactivity timeout that one test configures, so the
    // session's own timeout is reported before this wait gives up.
    EXPECT_TRUE(VLTest::waitUntil([&] { return outcome.has_value(); }, std::chrono::seconds(30)));
    return outcome.value_or(URLSessionOutcome{});
}

URLSessionOutcome loadThroughSession(VLURLSession &session, const QUrl &url)
{
    return loadThroughSession(session, VLURLRequest(url));
}

// Starts from the default configuration and applies one change, so a test can pass the result
// straight to a session's constructor while the other settings keep their defaults.
VLURLSession::Configuration sessionConfiguration(const std::function<void(VLURLSession::Configuration &)> &change)
{
    VLURLSession::Configuration configuration;
    change(configuration);
    return configuration;
}

// Credentials last for the session unless a test asks for more. A permanent one is also found by
// sessions created later, so it has to be requested explicitly and removed again by the test.
VLURLCredential credentialFor(const QString &user, const QString &password,
                              VLURLCredential::Persistence persistence = VLURLCredential::Persistence::ForSession)
{
    return {user, password, persistence};
}

// Because the servers are shared by the whole suite, the helper's list of requests can hold
// entries from earlier tests. Tests therefore look at its last entry and not at its size.
class VLURLSessionTests : public ::testing::Test
{
protected:
    // The order matters here: the helper has to be running before Apache's private folder is
    // described, because that folder's rewrite rule contains the helper's port. Apache starts
    // after its users, configuration and documents have been added.
    static void SetUpTestSuite()
    {
        s_helper = new VLHTTPHelperServer;
        s_apache = new VLApacheServer;
        QString problem;
        ASSERT_TRUE(s_helper->start(QStringLiteral("anna"), QStringLiteral("right"), &problem))
            << qPrintable(problem);
        ASSERT_TRUE(s_apache->addUser(QStringLiteral("anna"), QStringLiteral("right"), &problem)) << qPrintable(problem);
        // The 308 target names localhost, while addresses from s_apache->url use 127.0.0.1. The
        // same server on the same port therefore counts as a different host, which lets one Apache
        // serve the cross-host redirect test.
        s_apache->addConfiguration(QStringLiteral(R"(
Redirect 301 /moved.rss /feeds/feed.rss
Redirect 308 /elsewhere.rss http://localhost:@PORT@/feeds/feed.rss
Redirect 302 /tofile file:///etc/passwd)"));
        // The rule sits inside the folder that needs a login, so a client has to authenticate with
        // Apache before it receives the 302. The %1 becomes the helper's port, so the redirect
        // leads to the other server.
        s_apache->addLogInFolder(
            QStringLiteral("private"), QStringLiteral("feeds"),
            QStringLiteral("  RewriteEngine on\n  RewriteRule ^away\\.rss$ http://localhost:%1/auth/feed.rss [R=302,L]")
                .arg(s_helper->port()));
        s_apache->writeDocument(QStringLiteral("feeds/feed.rss"), URLSessionFeed);
        s_apache->writeDocument(QStringLiteral("private/feed.rss"), URLSessionFeed);
        // At 4096 bytes this document is well above the 1000-byte limit used in the limits test.
        s_apache->writeDocument(QStringLiteral("big.xml"), QByteArray(4096, 'x'));
        ASSERT_TRUE(s_apache->start(&problem)) << qPrintable(problem);
        // The local QFile flushes and closes when this function returns, so the file is complete
        // before the first test asks the helper for it.
        QFile helperFeed(s_helper->documentFolder() + QStringLiteral("/feed.rss"));
        ASSERT_TRUE(helperFeed.open(QIODevice::WriteOnly));
        helperFeed.write(URLSessionFeed);
    }
    static void TearDownTestSuite()
    {
        delete s_apache;
        delete s_helper;
    }
    // The logs are printed per test and only after a failure, which keeps passing runs quiet and
    // places the server's view next to the failed expectation.
    void TearDown() override
    {
        if (HasFailure() && s_apache)
            std::cerr << qPrintable(s_apache->logs());
    }

    // GoogleTest creates a new fixture object for each test, so servers that are to survive from
    // one test to the next have to be static.
    static VLApacheServer *s_apache;
    static VLHTTPHelperServer *s_helper;
};

VLApacheServer *VLURLSessionTests::s_apache = nullptr;
VLHTTPHelperServer *VLURLSessionTests::s_helper = nullptr;

// A completed exchange is a response whatever its status: the 404 arrives with a null error and
// with the body the server sent. Callers who want an error for a status have to make one, as the
// next test does.
TEST_F(VLURLSessionTests, LoadsAFileWithItsTypeAndKeepsStatusesAsResponses)
{
    VLURLSession session;
    const URLSessionOutcome feed = loadThroughSession(session, s_apache->url(QStringLiteral("/feeds/feed.rss")));
    EXPECT_TRUE(feed.error.isNull()) << qPrintable(feed.error.toString());
    EXPECT_EQ(feed.data, URLSessionFeed);
    EXPECT_EQ(feed.response.statusCode, 200);
    EXPECT_EQ(feed.response.MIMEType, QStringLiteral("application/rss+xml"));

    const URLSessionOutcome missing = loadThroughSession(session, s_apache->url(QStringLiteral("/none.rss")));
    EXPECT_TRUE(missing.error.isNull());
    EXPECT_EQ(missing.response.statusCode, 404);
    EXPECT_FALSE(missing.data.isEmpty()) << "the server's page comes with the status";
}

// Codes without a phrase of their own fall back to the name of their class: 418 gives "Client
// Error" and 599 gives "Server Error". The error still carries the exact status as its code, so
// 418 is not rounded to 400.
TEST_F(VLURLSessionTests, StatusErrorsUseTheStandardPhrase)
{
    const struct
    {
        int status;
        const char *phrase;
    } cases[] = {{404, "Not Found"}, {500, "Internal Server Error"}, {401, "Unauthorized"}, {418, "Client Error"},
                 {599, "Server Error"}};
    for (const auto &c : cases) {
        const VLError error = VLURLError::errorForStatusCode(c.status);
        EXPECT_EQ(error.domain(), VLURLError::Domain);
        EXPECT_EQ(error.code(), c.status);
        EXPECT_EQ(error.localizedDescription(), QString::fromUtf8(c.phrase));
    }
}

// A proposed credential is used when it has a password and nothing has failed yet; one failure is
// enough to ask the user instead. The server trust rows show that the method is decided first:
// even with a usable credential and two failures the result stays default handling.
TEST(VLURLChallengeRuleTests, UserTransfersUseTheProposedCredentialOnceThenAsk)
{
    using Handling = VLURLAuthenticationChallenge::Handling;
    using Method = VLURLProtectionSpace::AuthenticationMethod;
    const VLURLCredential withPassword = credentialFor(QStringLiteral("anna"), QStringLiteral("pw"));
    // A user name without a password cannot answer a challenge by itself, so it leads to asking
    // the user. The name is still useful, because the question can be filled in with it.
    const VLURLCredential userOnly = credentialFor(QStringLiteral("anna"), QString());
    const struct
    {
        const char *name;
        Method method;
        VLURLCredential proposed;
        int failures;
        Handling handling;
    } cases[] = {
        {"fresh challenge with a password", Method::HTTPBasic, withPassword, 0, Handling::UseProposedCredential},
        {"the password failed", Method::HTTPBasic, withPassword, 1, Handling::AskUser},
        {"a user without password", Method::HTTPBasic, userOnly, 0, Handling::AskUser},
        {"nothing proposed", Method::HTTPBasic, {}, 0, Handling::AskUser},
        {"server trust", Method::ServerTrust, {}, 0, Handling::PerformDefaultHandling},
        {"server trust after a failure", Method::ServerTrust, withPassword, 2, Handling::PerformDefaultHandling},
    };
    for (const auto &c : cases) {
        VLURLAuthenticationChallenge challenge;
        challenge.protectionSpace.authenticationMethod = c.method;
        challenge.proposedCredential = c.proposed;
        challenge.previousFailureCount = c.failures;
        EXPECT_EQ(challenge.handlingForUserTransfer(), c.handling) << c.name;
    }
}

// Follows one challenge from the protection space to the question and back to the credential, then
// checks that both a cancelled question and a missing presenter cancel the challenge.
TEST(VLURLChallengeRuleTests, TheUserIsAskedWithTheSpaceAndTheirAnswerIsTheCredential)
{
    VLURLAuthenticationChallenge challenge;
    // The space takes its host from the address, and the plain http scheme is why the request
    // later reports that it is not encrypted.
    challenge.protectionSpace = VLURLProtectionSpace::forURL(QUrl(QStringLiteral("http://feeds.example/x")), QStringLiteral("feeds"));
    challenge.proposedCredential = credentialFor(QStringLiteral("anna"), QString());
    QList<VLCredentialsRequest> asked;
    // The presenter captures this by reference, so assigning to it later changes the reply without
    // installing another presenter.
    int answer = VLCredentialsRequest::Continue;
    // The presenter is shared by the whole process, so the earlier one is kept here and put back
    // at the end of the test.
    const VLCredentialsRequest::Presenter previous = VLCredentialsRequest::setPresenter([&](VLCredentialsRequest &request) {
        // The copy is taken before the password is filled in, so asked[0] shows the request as it
        // was presented and not as it was answered.
        asked.append(request);
        request.password = QStringLiteral("typed");
        request.saveInKeychain = true;
        return answer;
    });
    const VLURLChallengeAnswer accepted = VLCredentialsRequest::answerChallengeAskingUser(QStringLiteral("Log in:"), challenge);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].message, QStringLiteral("Log in:"));
    EXPECT_EQ(asked[0].host, QStringLiteral("feeds.example"));
    EXPECT_EQ(asked[0].realm, QStringLiteral("feeds"));
    EXPECT_FALSE(asked[0].isEncrypted);
    EXPECT_EQ(asked[0].userName, QStringLiteral("anna"));
    EXPECT_EQ(accepted.disposition, VLURLChallengeAnswer::Disposition::UseCredential);
    // The answer combines the name from the proposal, the typed password and the wish to save:
    // saveInKeychain set to true turns into Permanent persistence.
    EXPECT_EQ(accepted.credential, credentialFor(QStringLiteral("anna"), QStringLiteral("typed"),
                                                 VLURLCredential::Persistence::Permanent));
    // The presenter still fills in a password this time, but the returned Cancel decides, so no
    // credential is used.
    answer = VLCredentialsRequest::Cancel;
    EXPECT_EQ(VLCredentialsRequest::answerChallengeAskingUser(QStringLiteral("Log in:"), challenge).disposition,
              VLURLChallengeAnswer::Disposition::CancelAuthenticationChallenge);
    VLCredentialsRequest::setPresenter({});
    EXPECT_EQ(VLCredentialsRequest::answerChallengeAskingUser(QStringLiteral("Log in:"), challenge).disposition,
              VLURLChallengeAnswer::Disposition::CancelAuthenticationChallenge)
        << "nobody to ask cancels";
    VLCredentialsRequest::setPresenter(previous);
}

// Covers a redirect on the same host, one to another host name, and one that the delegate turns
// down.
TEST_F(VLURLSessionTests, RedirectsReachTheDelegateBeforeTheyAreFollowed)
{
    VLScriptedURLSessionDelegate delegate;
    VLURLSession session(&delegate);
    const URLSessionOutcome moved = loadThroughSession(session, s_apache->url(QStringLiteral("/moved.rss")));
    EXPECT_EQ(moved.response.statusCode, 200);
    // The response carries the address that finally delivered the data, not the one that was
    // requested.
    EXPECT_EQ(moved.response.url, s_apache->url(QStringLiteral("/feeds/feed.rss")));
    // Checked before the next load, because the delegate keeps adding to the same list.
    ASSERT_EQ(delegate.redirects.size(), 1);

    const QUrl local = QUrl(QStringLiteral("http://localhost:%1/feeds/feed.rss").arg(s_apache->port()));
    const URLSessionOutcome elsewhere = loadThroughSession(session, s_apache->url(QStringLiteral("/elsewhere.rss")));
    EXPECT_EQ(elsewhere.response.url, local);
    EXPECT_EQ(elsewhere.data, URLSessionFeed);

    // A refused redirect ends the load with an error and no data; the 301 itself is not handed
    // back as a successful response.
    delegate.allowRedirects = false;
    const URLSessionOutcome refused = loadThroughSession(session, s_apache->url(QStringLiteral("/moved.rss")));
    EXPECT_EQ(refused.error.code(), VLURLError::RedirectRefused);
    EXPECT_TRUE(refused.data.isEmpty());
}

TEST_F(VLURLSessionTests, OnlyHTTPAddressesAreLoadedOrFollowed)
{
    VLScriptedURLSessionDelegate delegate;
    VLURLSession session(&delegate);
    for (const char *address : {"file:///etc/passwd", "data:text/plain,hello", "qrc:/x", "ftp://127.0.0.1/x", "http://"}) {
        const URLSessionOutcome refused = loadThroughSession(session, QUrl(QString::fromUtf8(address)));
        EXPECT_EQ(refused.error.code(), VLURLError::UnsupportedURL) << address;
        EXPECT_TRUE(refused.data.isEmpty()) << address;
    }
    // The first request is an allowed http address, but the server answers with a redirect to a
    // file address, so the refusal has to come from checking the redirect's target.
    const URLSessionOutcome redirected = loadThroughSession(session, s_apache->url(QStringLiteral("/tofile")));
    EXPECT_EQ(redirected.error.code(), VLURLError::UnsupportedURL);
    EXPECT_TRUE(delegate.redirects.isEmpty()) << "the delegate is not asked about a redirect that is refused anyway";

    // With requiresHTTPS set, an address that loads in the other tests is refused with the same
    // code as an unsupported scheme.
    VLURLSession httpsOnly(nullptr, sessionConfiguration([](auto &c) { c.requiresHTTPS = true; }));
    EXPECT_EQ(loadThroughSession(httpsOnly, s_apache->url(QStringLiteral("/feeds/feed.rss"))).error.code(),
              VLURLError::UnsupportedURL);
}

// The same https address is loaded twice, first while the certificate is unknown and then while it
// is trusted. The failure goes straight to the completion, and the delegate sees no challenge
// about it.
TEST_F(VLURLSessionTests, CertificatesAreVerifiedWithoutAskingAnybody)
{
    VLScriptedURLSessionDelegate delegate;
    VLURLSession session(&delegate);
    const QUrl address = s_apache->url(QStringLiteral("/feeds/feed.rss"), true);
    const URLSessionOutcome untrusted = loadThroughSession(session, address);
    EXPECT_EQ(untrusted.error.code(), VLURLError::ServerCertificateUntrusted) << qPrintable(untrusted.error.toString());
    EXPECT_TRUE(delegate.challenges.isEmpty());

    VLTest::CertificateTrust trust(s_apache->certificateFile());
    // A new session makes the second attempt, so nothing the first session holds from the failed
    // connection can influence the result.
    VLURLSession trusting;
    const URLSessionOutcome trusted = loadThroughSession(trusting, address);
    EXPECT_TRUE(trusted.error.isNull()) << qPrintable(trusted.error.toString());
    EXPECT_EQ(trusted.data, URLSessionFeed);
}

// The first answer is wrong and the second right, so one load passes through two challenges. The
// rest of the test checks where the accepted credential is kept: in the session that used it, and
// not in another one that has the same delegate.
TEST_F(VLURLSessionTests, LogInsAreAskedPerProtectionSpaceAndKeptAsAnswered)
{
    VLScriptedURLSessionDelegate delegate;
    VLURLSession session(&delegate);
    const QUrl address = s_apache->url(QStringLiteral("/private/feed.rss"));
    QList<VLURLCredential> answers = {credentialFor(QStringLiteral("anna"), QStringLiteral("wrong")),
                                      credentialFor(QStringLiteral("anna"), QStringLiteral("right"))};
    // takeFirst needs a non-empty list, so this answers exactly the two challenges the load is
    // expected to cause.
    delegate.answerChallenge = [&](const VLURLAuthenticationChallenge &) {
        return VLURLChallengeAnswer::useCredential(answers.takeFirst());
    };
    const URLSessionOutcome loggedIn = loadThroughSession(session, address);
    EXPECT_EQ(loggedIn.response.statusCode, 200);
    EXPECT_EQ(loggedIn.data, URLSessionFeed);
    ASSERT_EQ(delegate.challenges.size(), 2);
    const VLURLProtectionSpace space = delegate.challenges[0].protectionSpace;
    EXPECT_EQ(space.host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(space.port, s_apache->port());
    EXPECT_EQ(space.realm, QStringLiteral("feeds"));
    EXPECT_EQ(delegate.challenges[0].previousFailureCount, 0);
    // The failure count belongs to the running transfer: it is 0 on the first challenge and 1
    // after the wrong password was refused.
    EXPECT_EQ(delegate.challenges[1].previousFailureCount, 1);
    EXPECT_EQ(delegate.challenges[1].proposedCredential, VLURLCredential{})
        << "a refused credential is not kept";

    // The session now proposes the accepted one; default handling uses it once.
    delegate.challenges.clear();
    delegate.answerChallenge = [](const VLURLAuthenticationChallenge &) {
        return VLURLChallengeAnswer::performDefaultHandling();
    };
    // Created after the login succeeded, so an empty storage here means that session credentials
    // are not shared, not that they arrived too late.
    VLURLSession otherSession(&delegate);
    EXPECT_EQ(session.credentialStorage().defaultCredentialForProtectionSpace(space).password, QStringLiteral("right"));
    // The document does not exist, so 404 is the proof of success: the login was accepted,
    // otherwise the status would be 401.
    EXPECT_EQ(loadThroughSession(session, s_apache->url(QStringLiteral("/private/other.rss"))).response.statusCode, 404);

    // Another session knows nothing of it: the server's refusal is the response.
    const URLSessionOutcome refused = loadThroughSession(otherSession, address);
    EXPECT_EQ(refused.response.statusCode, 401);
    EXPECT_TRUE(refused.error.isNull());

    // Cancelling the challenge cancels the transfer.
    delegate.answerChallenge = [](const VLURLAuthenticationChallenge &) { return VLURLChallengeAnswer::cancel(); };
    EXPECT_TRUE(VLURLError::isCancellation(loadThroughSession(otherSession, address).error));
}

// Covers two sources of a proposed credential: the user and password written in the address, and a
// permanent credential stored through a different session.
TEST_F(VLURLSessionTests, AddressCredentialsAndPermanentOnesAreProposed)
{
    VLScriptedURLSessionDelegate delegate;
    VLURLSession session(&delegate);
    QUrl address = s_apache->url(QStringLiteral("/private/feed.rss"));
    address.setUserName(QStringLiteral("anna"));
    address.setPassword(QStringLiteral("right"));
    // Uses the proposal only where the rule for user transfers allows it and cancels otherwise. A
    // missing or refused proposal therefore cannot end in status 200.
    delegate.answerChallenge = [](const VLURLAuthenticationChallenge &challenge) {
        return challenge.handlingForUserTransfer() == VLURLAuthenticationChallenge::Handling::UseProposedCredential
                   ? VLURLChallengeAnswer::useCredential(challenge.proposedCredential)
                   : VLURLChallengeAnswer::cancel();
    };
    EXPECT_EQ(loadThroughSession(session, address).response.statusCode, 200);

    VLURLSession answering(&delegate);
    // The space is built from the root address but applies to /private/feed.rss, since the same
    // host, port and realm are what the two have in common.
    const VLURLProtectionSpace space =
        VLURLProtectionSpace::forURL(s_apache->url(QStringLiteral("/")), QStringLiteral("feeds"));
    answering.credentialStorage().setDefaultCredential(
        credentialFor(QStringLiteral("anna"), QStringLiteral("right"), VLURLCredential::Persistence::Permanent), space);
    VLURLSession fresh(&delegate);
    EXPECT_EQ(loadThroughSession(fresh, s_apache->url(QStringLiteral("/private/feed.rss"))).response.statusCode, 200)
        << "a permanent credential is found by every later session";
    // The entry lives outside the sessions and would outlast this test. Left behind, it could be
    // proposed to a session elsewhere that expects a 401.
    VLKeychain::shared().remove({VLURLCredentialStorage::keychainServiceForProtectionSpace(space), QString()});
}

// Apache accepts the login and then redirects to the helper under the name localhost. The helper
// was started with the same user and password, so a login carried along would be seen in the
// request it records.
TEST_F(VLURLSessionTests, ACredentialIsNotSentToAnotherHostAfterARedirect)
{
    VLScriptedURLSessionDelegate delegate;
    VLURLSession session(&delegate);
    delegate.answerChallenge = [](const VLURLAuthenticationChallenge &challenge) {
        // Cancelling at the second host ends the load there, so the last request the helper
        // recorded is the one made without a login.
        if (challenge.protectionSpace.host == QLatin1String("localhost"))
            return VLURLChallengeAnswer::cancel();
        return VLURLChallengeAnswer::useCredential(credentialFor(QStringLiteral("anna"), QStringLiteral("right")));
    };
    const URLSessionOutcome away = loadThroughSession(session, s_apache->url(QStringLiteral("/private/away.rss")));
    EXPECT_TRUE(VLURLError::isCancellation(away.error));
    // One challenge comes from each host. The second starts without a proposal, although the
    // session has just used a working credential for the first.
    ASSERT_EQ(delegate.challenges.size(), 2);
    EXPECT_EQ(delegate.challenges[1].protectionSpace.host, QStringLiteral("localhost"));
    EXPECT_TRUE(delegate.challenges[1].proposedCredential.isNull());
    const QList<QJsonObject> requests = s_helper->requests();
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_FALSE(requests.last()[QStringLiteral("headers")].toObject().contains(QStringLiteral("Authorization")));
}

// Covers three ways a transfer ends early: too much data, too long a silence, and a call to
// cancel. Each has its own recognisable error.
TEST_F(VLURLSessionTests, LimitsEndTransfersWithClearErrors)
{
    VLURLSession small(nullptr, sessionConfiguration([](auto &c) { c.maximumBodySize = 1000; }));
    const URLSessionOutcome large = loadThroughSession(small, s_apache->url(QStringLiteral("/big.xml")));
    EXPECT_EQ(large.error.code(), VLURLError::DataLengthExceedsMaximum);

    VLURLSession impatient(nullptr, sessionConfiguration([](auto &c) { c.inactivityTimeoutMilliseconds = 300; }));
    const URLSessionOutcome stalled = loadThroughSession(impatient, s_helper->url(QStringLiteral("/stall")));
    EXPECT_EQ(stalled.error.code(), VLURLError::TimedOut);

    VLURLSession session;
    std::optional<VLError> cancelled;
    // The test does not own the task, so it holds a QPointer, which becomes null if the task is
    // destroyed.
    QPointer<VLURLSessionTask> task = session.dataTaskWithRequest(
        VLURLRequest(s_helper->url(QStringLiteral("/stall"))),
        [&](const QByteArray &, const VLURLResponse &, const VLError &error) { cancelled = error; });
    // Gives the request time to get under way, so that cancel meets a running transfer and not one
    // that has yet to start.
    VLTest::spinEventLoop(std::chrono::milliseconds(200));
    task->cancel();
    EXPECT_FALSE(cancelled.has_value()) << "the completion never runs inside cancel()";
    // The completion arrives through the event loop after cancel has returned, so callers may
    // finish their own clean-up first and must not expect the result immediately.
    ASSERT_TRUE(VLTest::waitUntil([&] { return cancelled.has_value(); }));
    EXPECT_TRUE(VLURLError::isCancellation(*cancelled));
}

// Checks the headers as the server received them, not as the request object stores them. The user
// agent comes from the session, while the extra header and the cache setting come from the
// request.
TEST_F(VLURLSessionTests, SendsTheConfiguredHeaders)
{
    VLURLSession session(nullptr, sessionConfiguration([](auto &c) { c.userAgent = "Velmor/Test"; }));
    VLURLRequest request(s_helper->url(QStringLiteral("/feed.rss")));
    // This flag has no header of its own in the test; it becomes visible to the server as
    // Cache-Control: no-cache.
    request.ignoresCachedData = true;
    request.setHeader("X-Extra", "1");
    EXPECT_EQ(loadThroughSession(session, request).data, URLSessionFeed);
    const QJsonObject headers = s_helper->requests().last()[QStringLiteral("headers")].toObject();
    EXPECT_EQ(headers[QStringLiteral("User-Agent")].toString(), QStringLiteral("Velmor/Test"));
    EXPECT_EQ(headers[QStringLiteral("Cache-Control")].toString(), QStringLiteral("no-cache"));
    EXPECT_EQ(headers[QStringLiteral("X-Extra")].toString(), QStringLiteral("1"));
    EXPECT_FALSE(headers.contains(QStringLiteral("Cookie")));
}

} // namespace
