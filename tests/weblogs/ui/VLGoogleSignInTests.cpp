/*
 * Runs the Google sign-in for Blogger from button click to stored authorization against a local
 * HTTP peer, with the test playing the browser. The fixture points the client and endpoint
 * defaults at the peer, the recorder holds the page that the sign-in asks to open, and browse()
 * loads that page so its redirect reaches the listener on 127.0.0.1. The tests then judge the
 * outcome by the keychain item, the weblog's user name, the controller's button and whether the
 * redirect port still accepts connections. Defaults and keychain are shared by the tests, so they
 * are set before and removed after each one.
 */
#include "VLOpenedURLRecorder.h"
#include "VLScriptedAlerts.h"
#include "VLTestSupport.h"
#include "VLWeblogHTTPPeer.h"

#include "platform/VLUserDefaults.h"
#include "servers/VLKeychainHelpers.h"
#include "weblogs/VLBloggerAuthorization.h"
#include "weblogs/VLWeblog.h"
#include "weblogs/ui/VLGoogleSignIn.h"
#include "weblogs/ui/VLWeblogServerController.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Google's endpoints point at the peer; the browser is the test.
class VLGoogleSignInTests : public VLWeblogHTTPPeerSuite<VLWeblogHTTPPeer::Kind::Blogger>
{
protected:
    void SetUp() override
    {
        // An item left by an interrupted run would make the controller start signed in and break
        // the checks for an empty keychain.
        VLBloggerAuthorization::removeFromKeychain();
        setDefault("VLGoogleOAuthClientID", VLWeblogHTTPPeer::ClientID);
        setDefault("VLGoogleOAuthClientSecret", VLWeblogHTTPPeer::ClientSecret);
        setDefault("VLGoogleOAuthAuthorizationURL", s_peer->url(QStringLiteral("/auth")).toString());
        setDefault("VLGoogleOAuthTokenURL", s_peer->url(QStringLiteral("/token")).toString());
        setDefault("VLGoogleUserInfoURL", s_peer->url(QStringLiteral("/userinfo")).toString());
        setDefault("VLBloggerAPIURL", s_peer->url(QStringLiteral("/v3")).toString());
        // The peer's request list also holds what earlier tests sent; this count lets a failure
        // message print only the requests of the current test.
        m_requestsBefore = s_peer->requests().size();
    }
    void TearDown() override
    {
        // These are the keys that SetUp() writes. A default added there needs its key here too, or
        // its value outlives the test.
        for (const char *key : {"VLGoogleOAuthClientID", "VLGoogleOAuthClientSecret", "VLGoogleOAuthAuthorizationURL",
                                "VLGoogleOAuthTokenURL", "VLGoogleUserInfoURL", "VLBloggerAPIURL"})
            VLUserDefaults::standardUserDefaults().removeObjectForKey(QString::fromLatin1(key));
        VLBloggerAuthorization::removeFromKeychain();
    }
    static void setDefault(const char *key, const QString &value)
    {
        VLUserDefaults::standardUserDefaults().setObject(value, QString::fromLatin1(key));
    }

public:
    // Acts as the browser: loads the authorization page and follows its redirect to the listener.
    void browse(const QUrl &address)
    {
        // No redirect policy is set on the request, so following the redirect rests on the
        // manager's default. The method is public because the lambdas in the case table call it
        // through a reference to this base class, which protected access would not allow.
        QNetworkReply *reply = m_browser.get(QNetworkRequest(address));
        EXPECT_TRUE(VLTest::waitUntil([reply] { return reply->isFinished(); }, std::chrono::seconds(30)));
        reply->deleteLater();
    }
protected:
    // Returns at once if a URL is already recorded, so a test that signs in more than once has to
    // clear openedURLs before each start. Gives false after 30 seconds without one.
    bool waitForOpenedURL() const
    {
        return VLTest::waitUntil([this] { return !m_opened.openedURLs.isEmpty(); }, std::chrono::seconds(30));
    }
    // Reads the keychain item directly instead of through VLBloggerAuthorization, so the tests see
    // what was really written. An empty string is taken as nothing stored.
    static QString storedItem() { return VLKeychainGenericPassword(QStringLiteral("Velmor: Google Blogger"), QStringLiteral("Velmor")); }
    // Whether anything still listens where the browser was sent back to.
    static bool listens(const QUrl &redirect)
    {
        // The system completes a connection to a listening port by itself, so this blocking wait
        // works even when the listener lives in this same thread. A closed port refuses and gives
        // false.
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(redirect.port()));
        return socket.waitForConnected(2000);
    }

    VLOpenedURLRecorder m_opened;
    QNetworkAccessManager m_browser;
    qsizetype m_requestsBefore = 0;
};

TEST_F(VLGoogleSignInTests, SigningInStoresTheAuthorizationAndListsTheBlogsAndSigningOutRemovesIt)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    VLWeblogServerController controller;
    layout->addWidget(controller.view());
    controller.setWindow(&window);
    window.show();
    auto weblog = VLWeblog::weblog();
    weblog->setWeblogSoftware(VLWeblog::BloggerSoftware);
    // The site's address is what picks the blog further down: "Night Walks" has to be selected
    // although "Field Recordings" comes first in the list.
    weblog->setSiteURL(QUrl(QStringLiteral("http://nightwalks.blogspot.com")));
    controller.setWeblog(weblog);
    ASSERT_EQ(controller.bloggerSignInButton()->text(), QStringLiteral("Sign In…"));

    controller.bloggerSignInButton()->click();
    ASSERT_TRUE(waitForOpenedURL());
    const QUrl authorization = m_opened.openedURLs.first();
    const QUrlQuery query(authorization);
    EXPECT_EQ(authorization.path(), QStringLiteral("/auth"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("response_type")), QStringLiteral("code"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
    // A SHA-256 digest has 32 bytes, or 256 bits; at 6 bits a character, base64 without padding
    // needs 43 characters.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("code_challenge")).size(), 43);
    EXPECT_FALSE(query.queryItemValue(QStringLiteral("state")).isEmpty());
    // The value is a URL inside a URL. The default decoding may leave its reserved characters
    // percent-encoded, so full decoding is asked for before host and port are read.
    const QUrl redirect(query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
    EXPECT_EQ(redirect.host(), QStringLiteral("127.0.0.1"));
    EXPECT_NE(redirect.port(), 0);
    const QString scope = query.queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded);
    EXPECT_TRUE(scope.contains(QStringLiteral("https://www.googleapis.com/auth/blogger"))) << scope.toStdString();
    EXPECT_TRUE(scope.contains(QStringLiteral("email")));

    browse(authorization);
    // The loaded page only means that the code was delivered; the rest of the sign-in goes on in
    // the event loop, so the test waits for its visible result. The streamed expression is
    // evaluated only on failure and lists the requests that the peer saw.
    ASSERT_TRUE(VLTest::waitUntil([&] { return weblog->userName() == VLWeblogHTTPPeer::Email; }, std::chrono::seconds(30)))
        << QJsonDocument(QJsonArray::fromVariantList([this] {
               QVariantList list;
               for (const QJsonObject &request : s_peer->requests().mid(m_requestsBefore))
                   list.append(request.toVariantMap());
               return list;
           }()))
               .toJson()
               .toStdString();
    const auto stored = VLBloggerAuthorization::authorizationWithJSONData(storedItem().toUtf8());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->email, VLWeblogHTTPPeer::Email);
    EXPECT_EQ(stored->refreshToken, VLWeblogHTTPPeer::RefreshToken);
    EXPECT_TRUE(stored->canAuthorize());
    EXPECT_EQ(controller.bloggerSignInButton()->text(), QStringLiteral("Sign Out"));
    // The listener serves one sign-in, so its port has to be closed once the authorization is
    // stored.
    EXPECT_FALSE(listens(redirect));

    // The blog list arrives and the site's blog is chosen in it.
    QComboBox *blogs = controller.bloggerBlogsPopUp();
    // The pop-up has 4 entries while the weblog knows 2 blogs, so two of the entries are not
    // blogs.
    ASSERT_TRUE(VLTest::waitUntil([&] { return blogs->count() == 4; }, std::chrono::seconds(30))) << blogs->count();
    EXPECT_EQ(blogs->itemText(0), QStringLiteral("Field Recordings"));
    EXPECT_EQ(blogs->currentText(), QStringLiteral("Night Walks"));
    EXPECT_EQ(weblog->bloggerBlogs()->size(), 2);

    // The same button signs out when an authorization is stored. The checks follow without a wait,
    // so the removal has to be complete when click() returns.
    controller.bloggerSignInButton()->click();
    EXPECT_TRUE(storedItem().isEmpty());
    EXPECT_TRUE(weblog->userName().isEmpty());
    EXPECT_EQ(controller.bloggerSignInButton()->text(), QStringLiteral("Sign In…"));
}

TEST_F(VLGoogleSignInTests, ABlogListThatBloggerRefusesShowsItsErrorAndKeepsTheSignIn)
{
    // The stored sign-in holds a token the peer no longer accepts.
    VLBloggerAuthorization stored;
    stored.accessToken = QStringLiteral("revoked-token");
    // The expiry lies an hour ahead, so the token still looks valid locally and the refusal comes
    // from the peer, not from a check of the date.
    stored.expiresAt = QDateTime::currentDateTimeUtc().addSecs(3600);
    stored.email = VLWeblogHTTPPeer::Email;
    ASSERT_TRUE(stored.storeInKeychain());
    // Has to exist before setWeblog(), which sets off the blog list request whose error is
    // expected here.
    VLScriptedAlerts alerts;
    VLWeblogServerController controller;
    controller.view();
    auto weblog = VLWeblog::weblog();
    weblog->setWeblogSoftware(VLWeblog::BloggerSoftware);
    controller.setWeblog(weblog);
    ASSERT_TRUE(VLTest::waitUntil([&] { return !alerts.alerts.isEmpty(); }, std::chrono::seconds(30)));
    EXPECT_EQ(alerts.alerts[0].messageText, QStringLiteral("An error occurred fetching the list of blogs."));
    EXPECT_EQ(alerts.alerts[0].informativeText, QStringLiteral("Invalid Credentials"));
    // A refused list is no sign-out: the user name and the keychain item both stay.
    EXPECT_EQ(weblog->userName(), VLWeblogHTTPPeer::Email);
    EXPECT_FALSE(storedItem().isEmpty());
}

TEST_F(VLGoogleSignInTests, AnAnswerOfAnotherSignInCancelOrTheTimeLimitStoreNothingAndCloseTheListener)
{
    // Each case picks the peer's authorization and token pages and an action. However it ends, the
    // completion must bring an error and no authorization.
    struct Case
    {
        const char *name;
        const char *authorizationPath;
        const char *tokenPath;
        // What the test does once the browser was asked to open the page.
        std::function<void(VLGoogleSignInTests &, VLGoogleSignIn &, const QUrl &)> act;
    };
    const QList<Case> cases = {
        {"another state", "/auth-wrongstate", "/token", [](auto &test, auto &, const QUrl &url) { test.browse(url); }},
        {"token answer not JSON", "/auth", "/token-notjson", [](auto &test, auto &, const QUrl &url) { test.browse(url); }},
        {"Cancel", "/auth", "/token",
         [](auto &, VLGoogleSignIn &signIn, const QUrl &) {
             // A failed ASSERT leaves only this lambda; the loop goes on to its wait for the end.
             ASSERT_TRUE(signIn.sheet());
             signIn.sheet()->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
         }},
        {"time limit", "/auth", "/token", [](auto &, auto &, const QUrl &) {}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // Without this, waitForOpenedURL() would return at once with the page of the case before.
        m_opened.openedURLs.clear();
        setDefault("VLGoogleOAuthAuthorizationURL", s_peer->url(QString::fromLatin1(test.authorizationPath)).toString());
        setDefault("VLGoogleOAuthTokenURL", s_peer->url(QString::fromLatin1(test.tokenPath)).toString());
        VLGoogleSignIn signIn;
        // In milliseconds. The last case does nothing after the page opens, so only this limit
        // ends it, well inside the 30 seconds waited below.
        signIn.setTimeLimit(3000);
        bool ended = false;
        VLError failure;
        signIn.start(nullptr, [&](const std::optional<VLBloggerAuthorization> &authorization, const VLError &error) {
            ended = true;
            EXPECT_FALSE(authorization);
            failure = error;
        });
        ASSERT_TRUE(waitForOpenedURL());
        // Kept before the action runs, because the port is needed after the sign-in has ended.
        const QUrl redirect(QUrlQuery(m_opened.openedURLs.first()).queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
        test.act(*this, signIn, m_opened.openedURLs.first());
        ASSERT_TRUE(VLTest::waitUntil([&] { return ended; }, std::chrono::seconds(30)));
        EXPECT_FALSE(failure.localizedDescription().isEmpty());
        EXPECT_TRUE(storedItem().isEmpty());
        EXPECT_FALSE(listens(redirect));
    }
}

TEST_F(VLGoogleSignInTests, WithoutAClientIdentifierTheSignInFailsAtOnce)
{
    // An empty identifier is found before any page opens: the alert is expected right after the
    // call, with no wait, and no URL is recorded.
    setDefault("VLGoogleOAuthClientID", QString());
    VLScriptedAlerts alerts;
    VLWeblogServerController controller;
    auto weblog = VLWeblog::weblog();
    weblog->setWeblogSoftware(VLWeblog::BloggerSoftware);
    controller.setWeblog(weblog);
    controller.bloggerSignIn();
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].messageText, QStringLiteral("An error occurred authorizing Blogger."));
    EXPECT_TRUE(m_opened.openedURLs.isEmpty());
}

// The expected value contains a "-" and has no "=" at its end, so plain base64 or a padded result
// would fail. No peer is needed, hence no fixture.
TEST(VLGoogleSignIn, TheCodeChallengeIsTheVerifiersSHA256InBase64URL)
{
    // The example of RFC 7636, appendix B.
    EXPECT_EQ(VLGoogleSignIn::codeChallengeForVerifier("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              QByteArray("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
}

} // namespace
