#pragma once

#include "platform/VLError.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class VLFeedSharingSettings;
class VLSharingConnection;
class VLTwitterConnection;

// What a sharing connection reports, always on the main thread. A delegate overrides what it needs.
class VLSharingConnectionDelegate
{
public:
    virtual ~VLSharingConnectionDelegate() = default;

    // A request of the connection has been sent.
    virtual void sharingConnectionDidStart(VLSharingConnection &connection) { Q_UNUSED(connection); }
    // The service refused or did not confirm the user's authorization; the error may be null.
    virtual void sharingConnectionDidEncounterAuthorizationError(VLSharingConnection &connection,
                                                                 const VLError &error)
    {
        Q_UNUSED(connection);
        Q_UNUSED(error);
    }
    virtual void sharingConnectionDidEncounterError(VLSharingConnection &connection, const VLError &error)
    {
        Q_UNUSED(connection);
        Q_UNUSED(error);
    }
    // An update was posted, or an authorization or a credentials check succeeded.
    virtual void sharingConnectionDidEnd(VLSharingConnection &connection) { Q_UNUSED(connection); }
};

// The delegate of a Twitter connection also shows the authorization page: it opens the address in the
// browser and calls the continuation once, true when it did, false when the user declined.
class VLTwitterConnectionDelegate : public VLSharingConnectionDelegate
{
public:
    virtual void twitterConnectionNeedsWebAuthenticationAtURL(VLTwitterConnection &connection, const QUrl &url,
                                                              const std::function<void(bool)> &continuation) = 0;
};

// The client of one sharing service for one feed's sharing settings. An operation answers YES when its
// request went out, and then reports through the delegate; NO puts the reason into the error and the
// delegate hears nothing. Held by shared pointer; the delegate is held weakly. Main thread only.
class VLSharingConnection : public std::enable_shared_from_this<VLSharingConnection>
{
public:
    VLSharingConnection(std::weak_ptr<VLSharingConnectionDelegate> delegate,
                        std::shared_ptr<VLFeedSharingSettings> settings);
    virtual ~VLSharingConnection() = default;
    VLSharingConnection(const VLSharingConnection &) = delete;
    VLSharingConnection &operator=(const VLSharingConnection &) = delete;

    virtual bool needsToAuthenticateWithService() const { return false; }
    virtual bool authenticateWithService(VLError *error);
    virtual bool verifyAuthorizationWithService(VLError *error);
    // Posts one update made of the text and the link; the thumbnail is only carried along.
    virtual bool shareText(const QString &text, const QUrl &link, const QUrl &thumbnail, VLError *error);

    const std::shared_ptr<VLFeedSharingSettings> &settings() const { return m_settings; }
    std::shared_ptr<VLSharingConnectionDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<VLSharingConnectionDelegate> delegate) { m_delegate = std::move(delegate); }
    bool verifiedAuthentication() const { return m_verifiedAuthentication; }
    // The user default "ServerDebug" as it was when the connection was made.
    bool debugMode() const { return m_debugMode; }

    static void writeLineToLog(const QString &line);

protected:
    void setVerifiedAuthentication() { m_verifiedAuthentication = true; }
    // Reports to the delegate later, from the main loop, unless the connection has gone by then.
    void queueReport(std::function<void(VLSharingConnectionDelegate &, VLSharingConnection &)> call);
    // Reports to the delegate now.
    void report(const std::function<void(VLSharingConnectionDelegate &, VLSharingConnection &)> &call);

private:
    std::weak_ptr<VLSharingConnectionDelegate> m_delegate;
    std::shared_ptr<VLFeedSharingSettings> m_settings;
    bool m_verifiedAuthentication = false;
    bool m_debugMode = false;
};
