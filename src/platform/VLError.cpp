/*
 * Builds errors from a domain, a code and a dictionary of texts, and turns them back into readable
 * text. The factories share one dictionary builder, and the readers look up the same keys it
 * writes.
 */
#include "VLError.h"

#include <cstring>

const QString VLError::LocalizedDescriptionKey = QStringLiteral("NSLocalizedDescription");
const QString VLError::LocalizedFailureReasonKey = QStringLiteral("NSLocalizedFailureReason");
const QString VLError::UnderlyingErrorKey = QStringLiteral("NSUnderlyingError");

VLError::VLError(QString domain, qint64 code, QVariantMap userInfo)
    : m_domain(std::move(domain)), m_code(code), m_userInfo(std::move(userInfo))
{
}

VLError VLError::withDescription(const QString &domain, qint64 code, const QString &description,
                                 const QString &failureReason)
{
    return VLError(domain, code, dictionaryWithErrorDescription(description, failureReason));
}

QVariantMap VLError::dictionaryWithErrorDescription(const QString &description, const QString &failureReason)
{
    QVariantMap info{{LocalizedDescriptionKey, description}};
    // Only a null reason leaves the key out. An empty one is stored, but toString treats it like a
    // missing one.
    if (!failureReason.isNull())
        info.insert(LocalizedFailureReasonKey, failureReason);
    return info;
}

VLError VLError::fromErrno(int errnum, const QString &description)
{
    // The number serves as the code and also selects the reason, which strerror gives in the
    // locale's encoding.
    return withDescription(VLErrorDomain::POSIX, errnum, description,
                           QString::fromLocal8Bit(std::strerror(errnum)));
}

void VLError::set(VLError *out, const VLError &error)
{
    if (out)
        *out = error;
}

QString VLError::localizedDescription() const
{
    const QString text = m_userInfo.value(LocalizedDescriptionKey).toString();
    if (!text.isEmpty())
        return text;
    // Without a description, code 2 in the POSIX domain ends in "(NSPOSIXErrorDomain error 2.)",
    // so the text is never empty.
    return QStringLiteral("The operation couldn't be completed. (%1 error %2.)").arg(m_domain).arg(m_code);
}

QString VLError::localizedFailureReason() const
{
    return m_userInfo.value(LocalizedFailureReasonKey).toString();
}

QString VLError::toString() const
{
    const QString reason = localizedFailureReason();
    return reason.isEmpty() ? localizedDescription() : localizedDescription() + QLatin1Char(' ') + reason;
}
