/*
 * Gives the sharing tests a started peer, Twitter settings and a delegate that records what a
 * connection reports. SetUp points the service addresses and consumer keys in the user defaults at
 * the peer, then resets the service configuration, so it has to run before a connection is made. A
 * test that needs an account calls authorize() and then connect(), and waits on the recorder's
 * outcomes before it examines the peer's requests.
 */
#pragma once

#include "VLSharingPeer.h"
#include "VLTestSupport.h"

#include "model/VLLibraryObject.h"
#include "platform/VLUserDefaults.h"
#include "publishing/VLPublishLogController.h"
#include "servers/VLKeychainHelpers.h"
#include "weblogs/VLTwitterConnection.h"
#include "weblogs/VLTwitterSettings.h"

#include <QJsonObject>

#include <gtest/gtest.h>

// The access token the sharing peer hands out, as the secret store keeps it.
inline const QString AccessTokenValue =
    QStringLiteral("oauth_token=accessTokenKey0123456789ab&oauth_token_secret=accessTokenSecret");

// Records every report of a connection, in order.
class TwitterRecorder : public VLTwitterConnectionDelegate
{
public:
    QStringList events;
    VLError lastError;
    QUrl authorizationPage;
    // The answer given when a connection asks for its authorization page to be opened. Set to
    // false, it plays the case where the page could not be opened.
    bool opensPage = true;

    void sharingConnectionDidStart(VLSharingConnection &) override { events.append(QStringLiteral("start")); }
    void sharingConnectionDidEncounterAuthorizationError(VLSharingConnection &, const VLError &error) override
    {
        events.append(QStringLiteral("authorizationError"));
        lastError = error;
    }
    void sharingConnectionDidEncounterError(VLSharingConnection &, const VLError &error) override
    {
        events.append(QStringLiteral("error"));
        lastError = error;
    }
    void sharingConnectionDidEnd(VLSharingConnection &) override { events.append(QStringLiteral("end")); }
    void twitterConnectionNeedsWebAuthenticationAtURL(VLTwitterConnection &, const QUrl &url,
                                                      const std::function<void(bool)> &continuation) override
    {
        events.append(QStringLiteral("web"));
        authorizationPage = url;
        // Answers at once, from within the report, so the connection must cope with being
        // continued before its call has returned.
        continuation(opensPage);
    }
    // The reports other than the starts.
    QStringList outcomes() const
    {
        // Starts are left out because a connection may make more than one request, which would
        // make their number unreliable to wait for. The other reports, "web" and "end" included,
        // count as outcomes.
        QStringList result = events;
        result.removeAll(QStringLiteral("start"));
        return result;
    }
};

// The sharing peer started, the settings pointing at it, fresh Twitter settings and a recorder.
class VLSharingTestFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString problem;
        ASSERT_TRUE(peer.start(&problem)) << problem.toStdString();
        VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
        defaults.setObject(peer.url().toString(), QStringLiteral("VLTwitterAPIURL"));
        defaults.setObject(peer.url().toString(), QStringLiteral("VLBitlyAPIURL"));
        defaults.setObject(QString::fromLatin1(VLSharingPeer::ConsumerKey), QStringLiteral("VLTwitterConsumerKey"));
        defaults.setObject(QString::fromLatin1(VLSharingPeer::ConsumerSecret),
                           QStringLiteral("VLTwitterConsumerSecret"));
        // Comes after the defaults are written, so that nothing kept from an earlier peer is used
        // with the new one.
        VLTwitterConnection::resetServiceConfiguration();
        VLPublishLogController::sharedLogController().clear();
        settings = VLLibraryObject::create<VLTwitterSettings>();
    }

    // Settings authorized for the peer's account, the token in the secret store.
    void authorize()
    {
        settings->setAccountName(QStringLiteral("peer"));
        // The identifier is also the last part of the name under which the token is stored below.
        // The two must agree, or the connection will not find its token.
        settings->setAccountIdentifier(QStringLiteral("4321"));
        VLKeychainSetGenericPassword(QStringLiteral("Velmor::OAuth::Twitter:4321"), QStringLiteral("Velmor"),
                                     AccessTokenValue);
    }

    std::shared_ptr<VLTwitterConnection> connect()
    {
        return VLTwitterConnection::connectionWithDelegate(recorder, settings);
    }

    bool waitForOutcome(qsizetype count = 1)
    {
        // Counts everything since the recorder was made. For a failure reported as "error" and
        // then "end", a count of 2 is needed to wait for both.
        return VLTest::waitUntil([&] { return recorder->outcomes().size() >= count; });
    }

    // The paths requested, sorted (a connection asks for the configuration alongside its first request).
    QStringList pathsOfRequests() const
    {
        QStringList paths;
        for (const QJsonObject &request : peer.requests())
            paths.append(request.value(QLatin1String("path")).toString());
        // Requests sent side by side can arrive in either order; sorting makes the list
        // comparable.
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    bool everyTwitterRequestVerified() const
    {
        // Requests to other services are passed over. One without a "verified" member counts as
        // not verified, and with no requests the result is true, so a test should also check that
        // some were made.
        for (const QJsonObject &request : peer.requests()) {
            if (request.value(QLatin1String("service")) == QLatin1String("twitter") &&
                !request.value(QLatin1String("verified")).toBool())
                return false;
        }
        return true;
    }

    VLSharingPeer peer;
    std::shared_ptr<VLTwitterSettings> settings;
    std::shared_ptr<TwitterRecorder> recorder = std::make_shared<TwitterRecorder>();
};

