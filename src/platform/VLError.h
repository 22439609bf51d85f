#pragma once

#include <QString>
#include <QVariantMap>

// A failure: a domain, a code and a user info dictionary carrying the texts shown to the user.
class VLError
{
public:
    static const QString LocalizedDescriptionKey;
    static const QString LocalizedFailureReasonKey;
    static const QString UnderlyingErrorKey;

    VLError() = default;
    VLError(QString domain, qint64 code, QVariantMap userInfo = {});
    // An error whose user info holds the description and, when given, the failure reason.
    static VLError withDescription(const QString &domain, qint64 code, const QString &description,
                                   const QString &failureReason = {});

    // A user info dictionary with the description and, when not empty, the failure reason.
    static QVariantMap dictionaryWithErrorDescription(const QString &description,
                                                      const QString &failureReason = {});

    // An error of the POSIX domain for errno, described by the text and the system's message for it.
    static VLError fromErrno(int errnum, const QString &description);

    // Stores the error at the out-parameter when the caller asked for one.
    static void set(VLError *out, const VLError &error);

    bool isNull() const { return m_domain.isEmpty(); }
    const QString &domain() const { return m_domain; }
    qint64 code() const { return m_code; }
    const QVariantMap &userInfo() const { return m_userInfo; }

    QString localizedDescription() const;
    QString localizedFailureReason() const;
    // Description and failure reason in one line, as logs and alerts print an error.
    QString toString() const;

    bool operator==(const VLError &other) const = default;

private:
    QString m_domain;
    qint64 m_code = 0;
    QVariantMap m_userInfo;
};

// Domains of errors that come from the system rather than from Velmor's own checks.
namespace VLErrorDomain {
inline const QString POSIX = QStringLiteral("NSPOSIXErrorDomain");
inline const QString Cocoa = QStringLiteral("NSCocoaErrorDomain");
} // namespace VLErrorDomain
