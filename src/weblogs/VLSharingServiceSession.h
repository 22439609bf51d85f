#pragma once

#include "platform/VLError.h"
#include "platform/VLURLSession.h"
#include "platform/VLURLSessionDelegate.h"

#include <QString>
#include <QUrl>

#include <memory>

// The HTTP side shared by the sharing services (Twitter, bit.ly): their addresses are settings and must be
// https, plain http only for a loopback host; a redirect is followed only within the same origin; answers
// are capped at 1 MiB and a transfer without progress for 60 s fails. Main thread only.
class VLSharingServiceSession : public VLURLSessionDelegate
{
public:
    static constexpr qint64 MaximumAnswerSize = qint64(1) << 20;

    VLSharingServiceSession();
    ~VLSharingServiceSession() override;

    VLURLSession &session() { return *m_session; }

    // The service's address from the user setting, or the default; checked by isAcceptableServiceURL.
    static QUrl serviceURLForSetting(const QString &settingKey, const QString &defaultAddress);
    static bool isAcceptableServiceURL(const QUrl &url);
    // The error for an address that is refused: "VLURLErrorDomain" -1002 with the address.
    static VLError unacceptableServiceURLError(const QUrl &url);

    bool willPerformHTTPRedirection(VLURLSessionTask &task, const VLURLResponse &response,
                                    const QUrl &newURL) override;

private:
    std::unique_ptr<VLURLSession> m_session;
};
