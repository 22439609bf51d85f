// The Twitter connection, the shortener and the sharing jobs against a Twitter and bit.ly peer on
// loopback whose oauthlib checks every signature.

#include "VLSharingTestFixture.h"

#include "model/VLLibraryObject.h"
#include "platform/VLLog.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLURLError.h"
#include "platform/VLUserDefaults.h"
#include "publishing/VLPublishLogController.h"
#include "servers/VLKeychainHelpers.h"
#include "weblogs/VLBitlyURLShortenerConnection.h"
#include "weblogs/VLTwitterConnection.h"
#include "weblogs/VLTwitterSettings.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Stands in for the browser's return: it posts the notification itself, with the link under the
// key URL. Token and verifier are separate parameters so that a test can pair a right verifier
// with a wrong request token.
void postCallback(const QString &token, const QString &verifier)
{
    QUrl link(QStringLiteral("x-velmor-tw://callback"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("oauth_token"), token);
    query.addQueryItem(QStringLiteral("verifier"), verifier);
    link.setQuery(query);
    VLNotificationCenter::defaultCenter().postNotification(VLTwitterAuthorizationCallbackReceivedNotification,
                                                           nullptr, {{QStringLiteral("URL"), link}});
}

using VLTwitterConnectionTest = VLSharingTestFixture;

// Walks the whole sign-in: an old account is replaced, the browser page opens, one wrong and one
// right callback arrive, and the new account with its token is stored. The paths of the requests
// received by the peer show at each stage how far the connection has gone.
TEST_F(VLTwitterConnectionTest, AuthorizationInTheBrowserSavesTheAccountAndItsToken)
{
    // The account identifier is part of the keychain service name, so the entry for 99 has to
    // match the identifier in the settings to count as this account's token.
    settings->setAccountName(QStringLiteral("old"));
    settings->setAccountIdentifier(QStringLiteral("99"));
    VLKeychainSetGenericPassword(QStringLiteral("Velmor::OAuth::Twitter:99"), QStringLiteral("Velmor"),
                                 AccessTokenValue);
    const auto connection = connect();
    VLError error;
    // This returns once the authorization is started. The event loop has not run yet when the next
    // checks are made, so they see the state before any answer from the peer.
    ASSERT_TRUE(connection->authenticateWithService(&error)) << error.toString().toStdString();
    // The old authorization is gone before the request token is asked for.
    EXPECT_TRUE(settings->accountName().isNull());
    EXPECT_TRUE(settings->accountIdentifier().isNull());
    EXPECT_TRUE(VLKeychainGenericPassword(QStringLiteral("Velmor::OAuth::Twitter:99"), QStringLiteral("Velmor")).isNull());

    // The connection begins to wait once the request token has arrived. A callback posted before
    // that would have no token to be compared with.
    ASSERT_TRUE(VLTest::waitUntil([&] { return connection->isWaitingForCallback(); }));
    EXPECT_EQ(recorder->authorizationPage.path(), QStringLiteral("/oauth/authorize"));
    EXPECT_EQ(QUrlQuery(recorder->authorizationPage).queryItemValue(QStringLiteral("oauth_token")),
              QString::fromLatin1(VLSharingPeer::RequestTokenKey));

    // A link for another request token continues nothing.
    postCallback(QStringLiteral("forgedToken0123456789"), QString::fromLatin1(VLSharingPeer::Verifier));
    // That something does not happen cannot be waited for, so the event loop runs for a fixed time
    // in which a wrong access token request would reach the peer.
    VLTest::spinEventLoop(std::chrono::milliseconds(200));
    EXPECT_EQ(pathsOfRequests(), QStringList({"/1.1/help/configuration.json", "/oauth/request_token"}));
    EXPECT_TRUE(connection->isWaitingForCallback());

    postCallback(QString::fromLatin1(VLSharingPeer::RequestTokenKey), QString::fromLatin1(VLSharingPeer::Verifier));
    // Two outcomes are due: the opened page, recorded as web, and the end of the authorization.
    ASSERT_TRUE(waitForOutcome(2)) << recorder->events.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(recorder->outcomes(), QStringList({"web", "end"}));
    EXPECT_EQ(settings->accountName(), QStringLiteral("peer"));
    EXPECT_EQ(settings->accountIdentifier(), QStringLiteral("4321"));
    EXPECT_TRUE(connection->verifiedAuthentication());
    // The token is now filed under the new identifier 4321, while the entry for 99 was removed at
    // the start.
    EXPECT_EQ(VLKeychainGenericPassword(QStringLiteral("Velmor::OAuth::Twitter:4321"), QStringLiteral("Velmor")),
              AccessTokenValue);

    // The same link again is ignored: the connection stopped listening at the first.
    postCallback(QString::fromLatin1(VLSharingPeer::RequestTokenKey), QString::fromLatin1(VLSharingPeer::Verifier));
    VLTest::spinEventLoop(std::chrono::milliseconds(200));

    // The paths are listed alphabetically, not in order of arrival: access_token stands before
    // request_token, although it cannot be asked for until a request token exists. An access_token
    // entry appearing twice would mean that the repeated link was followed.
    EXPECT_EQ(pathsOfRequests(), QStringList({"/1.1/account/verify_credentials.json", "/1.1/help/configuration.json",
                                              "/oauth/access_token", "/oauth/request_token"}));
    for (const QJsonObject &request : peer.requests()) {
        if (request.value("path") == QLatin1String("/oauth/access_token")) {
            EXPECT_EQ(request.value("verifier").toString(), QString::fromLatin1(VLSharingPeer::Verifier));
        }
    }
    EXPECT_TRUE(everyTwitterRequestVerified());
    EXPECT_FALSE(VLPublishLogController::sharedLogController().text().contains(QLatin1String("accessTokenSecret")));
}

// An authorization can fail before the browser opens or after the callback. Both ways end in the
// same authorizationError outcome, and the error that comes with it may be null.
TEST_F(VLTwitterConnectionTest, RefusedAndUnconfirmedAuthorizationsAreAuthorizationErrors)
{
    // An empty mode marks the case that fails at the request token. withError tells whether the
    // outcome carries an error: a missing screen name gives a null one, an identifier that is not
    // a number gives a real one.
    struct Case
    {
        const char *name;
        QString consumerSecret;
        QJsonObject mode;
        bool withError;
    };
    const Case cases[] = {
        {"wrong consumer secret", QStringLiteral("wrongSecret"), {}, true},
        {"no screen name", QString::fromLatin1(VLSharingPeer::ConsumerSecret), {{"twitter", "noScreenName"}}, false},
        {"identifier not a number", QString::fromLatin1(VLSharingPeer::ConsumerSecret), {{"twitter", "idString"}},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, because the wrong secret of the first would otherwise stop the
        // later ones before they reach the browser.
        VLUserDefaults::standardUserDefaults().setObject(c.consumerSecret, QStringLiteral("VLTwitterConsumerSecret"));
        peer.setMode(c.mode);
        // A new recorder before each connect() keeps the outcomes of the previous case out of the
        // count that waitForOutcome() looks at.
        recorder = std::make_shared<TwitterRecorder>();
        const auto connection = connect();
        ASSERT_TRUE(connection->authenticateWithService(nullptr));
        // With the wrong secret the peer refuses the signature of the first request. No page is
        // opened, so there is one outcome instead of two and no callback to post.
        if (c.mode.isEmpty()) {
            ASSERT_TRUE(waitForOutcome());
            EXPECT_EQ(recorder->outcomes(), QStringList({"authorizationError"}));
            EXPECT_EQ(recorder->lastError.domain(), VLURLError::Domain);
            EXPECT_EQ(recorder->lastError.code(), 401);
            continue;
        }
        ASSERT_TRUE(VLTest::waitUntil([&] { return connection->isWaitingForCallback(); }));
        postCallback(QString::fromLatin1(VLSharingPeer::RequestTokenKey), QString::fromLatin1(VLSharingPeer::Verifier));
        ASSERT_TRUE(waitForOutcome(2));
        EXPECT_EQ(recorder->outcomes(), QStringList({"web", "authorizationError"}));
        EXPECT_EQ(recorder->lastError.isNull(), !c.withError);
        // The callback was accepted, but the answer after it was not, and no identifier may be
        // left behind in the settings.
        EXPECT_TRUE(settings->accountIdentifier().isNull());
    }
}

// The time limit is lowered to 200 milliseconds before the authorization starts. After it has run
// out, even a callback with the right token and verifier must not lead to an access token request.
TEST_F(VLTwitterConnectionTest, ALateCallbackIsRefused)
{
    const auto connection = connect();
    connection->setCallbackTimeLimitMilliseconds(200);
    ASSERT_TRUE(connection->authenticateWithService(nullptr));
    ASSERT_TRUE(waitForOutcome(2));
    EXPECT_EQ(recorder->outcomes(), QStringList({"web", "authorizationError"}));
    EXPECT_EQ(recorder->lastError.code(), VLTwitterConnection::AuthorizationTimedOutError);
    postCallback(QString::fromLatin1(VLSharingPeer::RequestTokenKey), QString::fromLatin1(VLSharingPeer::Verifier));
    VLTest::spinEventLoop(std::chrono::milliseconds(200));
    // A single path proves that the late link was ignored. The configuration is not asked for
    // either, in contrast to the first test, where an account was stored before connect().
    EXPECT_EQ(pathsOfRequests(), QStringList({"/oauth/request_token"}));
}

// First checks the text computation by itself, then sends one of the computed texts through a
// connection and compares what the peer received. Lengths are in UTF-16 units, as QString counts
// them.
TEST_F(VLTwitterConnectionTest, UpdatesAreCutToTheLimitAtAGraphemeBoundary)
{
    const QString words = QStringLiteral("word ").repeated(60).left(300);
    const QString solid = QString(300, QLatin1Char('x'));
    const QUrl https(QStringLiteral("https://example.org/item"));
    // The emoji takes two UTF-16 units, at 257 and 258. A cut after 258 units would keep half of
    // the surrogate pair, so the text has to end at 257.
    const QString emoji = QString(257, QLatin1Char('y')) + QStringLiteral("\U0001F600") + QString(40, QLatin1Char('z'));
    struct Case
    {
        const char *name;
        QString text;
        QUrl link;
        QString expected;
    };
    // A text of exactly 280 stays whole, while one of 300 without a link keeps 258 units, followed
    // by the ellipsis and a space. With a link the cut goes back to white space: the spaces in
    // words stand at 4, 9 and so on, the last one up to 256 is at 254, so 51 whole words remain
    // and the space itself is dropped.
    const Case cases[] = {
        {"250 and a link", QString(250, QLatin1Char('a')), https,
         QString(250, QLatin1Char('a')) + QStringLiteral(" https://example.org/item")},
        {"300 words and a link", words, https, words.left(words.lastIndexOf(QLatin1Char(' '), 256)) +
                                                    QStringLiteral("\u2026 https://example.org/item")},
        {"300 without white space", solid, QUrl(), solid.left(258) + QStringLiteral("\u2026 ")},
        {"exactly 280", QString(280, QLatin1Char('b')), QUrl(), QString(280, QLatin1Char('b'))},
        {"emoji at the cut", emoji, QUrl(), emoji.left(257) + QStringLiteral("\u2026 ")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VLTwitterConnection::statusForTextAndLink(c.text, c.link), c.expected);
    }

    // Sent as computed, and the peer verifies a signature over the ellipsis.
    authorize();
    // Set before connect(), so that the configuration this connection receives is the one with an
    // https length of 0.
    peer.setMode({{"twitter", "zeroHTTPSLength"}});
    const auto connection = connect();
    ASSERT_TRUE(connection->shareText(words, https, QUrl(), nullptr));
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(recorder->outcomes(), QStringList({"end"}));
    // Asserted rather than expected, because first() on an empty list is not allowed.
    ASSERT_EQ(peer.postedStatuses().size(), 1);
    EXPECT_EQ(peer.postedStatuses().first(), cases[1].expected);
    EXPECT_TRUE(everyTwitterRequestVerified());

    // The configuration was asked for once: its http length counts, its https length of 0 does not.
    const auto second = connect();
    // Gives a second configuration request time to arrive, should the new connection make one.
    VLTest::spinEventLoop(std::chrono::milliseconds(100));
    int configurationRequests = 0;
    for (const QJsonObject &request : peer.requests())
        configurationRequests += request.value("path") == QLatin1String("/1.1/help/configuration.json");
    EXPECT_EQ(configurationRequests, 1);
    // The lengths are read through a static method, so they belong to no single connection and
    // hold for those made later.
    EXPECT_EQ(VLTwitterConnection::shortURLLengthForURL(QUrl(QStringLiteral("http://a.org"))), 22);
    EXPECT_EQ(VLTwitterConnection::shortURLLengthForURL(https), 21);
}

// Failures reach the caller in two ways. What is known before sending makes the call return false
// and fills the error; what the peer answers comes later through the recorder, after the call has
// returned true.
TEST_F(VLTwitterConnectionTest, ServiceErrorsAndMissingCredentialsReachTheCaller)
{
    VLError error;
    EXPECT_FALSE(connect()->shareText(QStringLiteral("hello"), QUrl(), QUrl(), &error));
    EXPECT_EQ(error.domain(), VLTwitterConnection::ErrorDomain);
    EXPECT_EQ(error.code(), VLTwitterConnection::NoAccessTokenError);

    // With a token stored, the missing consumer is the remaining reason to refuse, which is why
    // authorize() comes before the secret is cleared.
    authorize();
    VLUserDefaults::standardUserDefaults().setObject(QString(), QStringLiteral("VLTwitterConsumerSecret"));
    EXPECT_FALSE(connect()->sendFullText(QStringLiteral("hello"), &error));
    EXPECT_EQ(error.code(), VLTwitterConnection::NoConsumerError);
    VLUserDefaults::standardUserDefaults().setObject(QString::fromLatin1(VLSharingPeer::ConsumerSecret),
                                                     QStringLiteral("VLTwitterConsumerSecret"));
    // The two refusals above were reported by return value alone, so nothing may have been
    // recorded as well.
    EXPECT_TRUE(recorder->events.isEmpty());

    struct Case
    {
        const char *mode;
        QString domain;
        qint64 code;
    };
    // The domain tells where a failure arose. An error listed by the service keeps its own number,
    // here 187, in the connection's domain; JSON that cannot be parsed gives Cocoa's 3840; an HTTP
    // status such as 401 and an oversized answer come in the URL error domain. JSON that parses
    // but has the wrong shape is the connection's own UnreadableAnswerError.
    const Case cases[] = {
        {"errors187", VLTwitterConnection::ErrorDomain, 187},
        {"notJSON", VLErrorDomain::Cocoa, 3840},
        {"deep", VLErrorDomain::Cocoa, 3840},
        {"huge", VLURLError::Domain, VLURLError::DataLengthExceedsMaximum},
        {"errorsNotArray", VLTwitterConnection::ErrorDomain, VLTwitterConnection::UnreadableAnswerError},
        {"401", VLURLError::Domain, 401},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        peer.setMode({{"twitter", c.mode}});
        recorder = std::make_shared<TwitterRecorder>();
        const auto connection = connect();
        ASSERT_TRUE(connection->sendFullText(QStringLiteral("a status"), nullptr));
        ASSERT_TRUE(waitForOutcome());
        EXPECT_EQ(recorder->outcomes(), QStringList({"error"}));
        EXPECT_EQ(recorder->lastError.domain(), c.domain);
        EXPECT_EQ(recorder->lastError.code(), c.code);
    }
    EXPECT_EQ(recorder->lastError.domain(), VLURLError::Domain);
}

// One shortener object serves all the requests here, so the test also shows that it can be used
// again after a failure.
TEST_F(VLTwitterConnectionTest, ShortenerAnswersAndFailures)
{
    // Needed for the last part of the test, where a link that is already short is handed in.
    VLUserDefaults::standardUserDefaults().setObject(QStringLiteral("https://bit.ly/"),
                                                     QStringLiteral("VLBitlyShortURLPrefix"));
    const QString apiKey = QStringLiteral("R_secretKey42");
    struct Case
    {
        const char *mode;
        QUrl expectedURL;
        qint64 code;
        QString description;
    };
    // A code of 0 stands for success. A status inside the answer is passed on with its text, as
    // with 500, while the remaining failures share 10001 and differ in their description. An
    // answer that says OK but holds no link is still an error.
    const Case cases[] = {
        {"ok", QUrl(QStringLiteral("https://bit.ly/s27")), 0, {}},
        {"status500", QUrl(), 500, QStringLiteral("INVALID_LOGIN")},
        {"http503NoText", QUrl(), 10001, QStringLiteral("Error when trying to shorten URL: 503")},
        {"noURL", QUrl(), 10001, QStringLiteral("OK")},
        {"doctype", QUrl(), 10001, QStringLiteral("The answer from bit.ly could not be read.")},
    };
    VLBitlyURLShortenerConnection shortener(QStringLiteral("login"), apiKey);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        peer.setMode({{"bitly", c.mode}});
        bool done = false;
        QUrl result;
        VLError error;
        shortener.shortenURL(QUrl(QStringLiteral("https://example.org/a?b=1&c")), [&](const QUrl &url, const VLError &e) {
            result = url;
            error = e;
            done = true;
        });
        // The answer can arrive only through the event loop, so the task must still be counted
        // here. By the time the callback has been seen, it must be off the count.
        EXPECT_TRUE(shortener.hasRunningTasks());
        ASSERT_TRUE(VLTest::waitUntil([&] { return done; }));
        EXPECT_FALSE(shortener.hasRunningTasks());
        EXPECT_EQ(result, c.expectedURL);
        EXPECT_EQ(error.code(), c.code);
        if (c.code != 0) {
            EXPECT_EQ(error.domain(), VLBitlyURLShortenerConnection::ErrorDomain);
            EXPECT_EQ(error.localizedDescription(), c.description);
        }
    }
    // One request for each case: a failure is not tried again.
    ASSERT_EQ(peer.requests().size(), 5);
    // The link contains an ampersand of its own. Unless it is escaped in the query, longURL would
    // end at b=1 and c would become a separate parameter.
    EXPECT_EQ(peer.requests().first().value("query").toObject().value("longURL").toString(),
              QStringLiteral("https://example.org/a?b=1&c"));

    // An empty 503 is no XML: the parser's error.
    peer.setMode({{"bitly", "http503Empty"}});
    VLError error;
    bool done = false;
    shortener.shortenURL(QUrl(QStringLiteral("https://example.org/")), [&](const QUrl &, const VLError &e) {
        error = e;
        done = true;
    });
    ASSERT_TRUE(VLTest::waitUntil([&] { return done; }));
    EXPECT_EQ(error.domain(), VLXMLDocument::ErrorDomain);

    // A link already short goes nowhere.
    done = false;
    shortener.shortenURL(QUrl(QStringLiteral("https://bit.ly/abc")), [&](const QUrl &url, const VLError &) {
        EXPECT_EQ(url, QUrl(QStringLiteral("https://bit.ly/abc")));
        done = true;
    });
    // Checked without running the event loop, so the callback has to be called before shortenURL()
    // returns.
    EXPECT_TRUE(done);
    // Five cases and the empty 503 make six. The link that was already short adds none.
    EXPECT_EQ(peer.requests().size(), 6);
    EXPECT_FALSE(VLPublishLogController::sharedLogController().text().contains(apiKey));
}

// With the shortener on, sharing takes two steps: the link is shortened first, then the status is
// posted with the result. The test covers a normal run and one in which the token disappears
// between the steps.
TEST_F(VLTwitterConnectionTest, ShortLinksArePostedAndATokenLostMeanwhileIsReported)
{
    // In detail, and still without a secret in either log.
    VLUserDefaults::standardUserDefaults().setObject(true, QStringLiteral("ServerDebug"));
    VLLogCapture log;
    authorize();
    settings->setUseURLShortener(true);
    settings->setShortenerUsername(QStringLiteral("login"));
    settings->setShortenerAPIKey(QStringLiteral("R_key"));
    const auto connection = connect();
    ASSERT_TRUE(connection->shareText(QStringLiteral("New episode"), QUrl(QStringLiteral("https://example.org/e1")),
                                      QUrl(), nullptr));
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(recorder->outcomes(), QStringList({"end"}));
    EXPECT_EQ(peer.postedStatuses(), QStringList({"New episode https://bit.ly/s22"}));

    // The token goes while the link is being shortened: the refusal of the second run is reported.
    peer.setMode({{"delayMilliseconds", 300}});
    // Without this the end recorded by the first share would satisfy the wait below at once.
    recorder->events.clear();
    ASSERT_TRUE(connection->shareText(QStringLiteral("Another"), QUrl(QStringLiteral("https://example.org/e2")),
                                      QUrl(), nullptr));
    // The share was accepted while the token still existed, so its return value can no longer
    // report the loss. The error has to come through the recorder instead.
    connection->resetAuthorizationData();
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(recorder->outcomes(), QStringList({"error"}));
    EXPECT_EQ(recorder->lastError.code(), VLTwitterConnection::NoAccessTokenError);
    EXPECT_EQ(peer.postedStatuses().size(), 1);

    const QString applicationLog = log.lines().join(QLatin1Char('\n'));
    // Shows that detailed logging was really on and that the header was masked. Otherwise the
    // checks for absent secrets below would also pass on a log that contains no requests.
    EXPECT_TRUE(applicationLog.contains(QLatin1String("Twitter request headers: {Authorization: ********")));
    for (const QString &text : {applicationLog, VLPublishLogController::sharedLogController().text()}) {
        EXPECT_FALSE(text.contains(QLatin1String("R_key")));
        EXPECT_FALSE(text.contains(QLatin1String("oauth_signature")));
        EXPECT_FALSE(text.contains(QLatin1String("accessTokenSecret")));
    }
    // The standard defaults are shared by the process, so the setting is taken back for whatever
    // runs next.
    VLUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("ServerDebug"));
}

} // namespace
