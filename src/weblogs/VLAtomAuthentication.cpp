/*
 * Builds the credentials for Atom requests and picks the token out of a sign-in answer. The
 * functions keep no state: the caller supplies time and nonce, sends the results itself and passes
 * the answer back in.
 */
#include "VLAtomAuthentication.h"

#include "VLAtomWeblogConnection.h"
#include "VLWeblogConnection.h"

#include <QCryptographicHash>
#include <QUuid>

QByteArray VLAtomAuthentication::WSSEHeaderValue(const QString &userName, const QString &password,
                                                 const QDateTime &created, const QString &nonce)
{
    // The Z is literal text in the format, so the time must be converted to UTC first: 14:30:05 at
    // +02:00 becomes 12:30:05Z.
    const QString createdText = created.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
    // The receiver repeats this hash from the header's Nonce and Created, so both must appear
    // there exactly as hashed. The 20 raw SHA-1 bytes give 28 Base64 characters.
    const QByteArray digest =
        QCryptographicHash::hash((nonce + createdText + password).toUtf8(), QCryptographicHash::Sha1)
            .toBase64();
    // One arg() call fills all four places together, so a "%2" within a user name is not taken for
    // a placeholder.
    return QStringLiteral(
               "UsernameToken Username=\"%1\", PasswordDigest=\"%2\", Created=\"%3\", Nonce=\"%4\"")
        .arg(userName, QString::fromLatin1(digest), createdText, nonce)
        .toUtf8();
}

QString VLAtomAuthentication::newNonce()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

QByteArray VLAtomAuthentication::clientLoginBody(const QString &userName, const QString &password,
                                                 const QString &version)
{
    const std::pair<QString, QString> pairs[] = {
        {QStringLiteral("Email"), userName},
        {QStringLiteral("Passwd"), password},
        {QStringLiteral("service"), QStringLiteral("blogger")},
        {QStringLiteral("accountType"), QStringLiteral("GOOGLE")},
        {QStringLiteral("source"), QStringLiteral("Kestrevane Software-Velmor-") + version},
    };
    QByteArray body;
    for (const auto &[name, value] : pairs) {
        // Names and values are encoded so that their own separators cannot split the form: "a&b=c"
        // is sent as "a%26b%3Dc".
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

QString VLAtomAuthentication::tokenFromClientLoginAnswer(const QByteArray &answer, VLError *error)
{
    const QString text = QString::fromUtf8(answer);
    const qsizetype start = text.indexOf(QLatin1String("Auth="));
    if (start < 0) {
        VLError::set(
            error,
            text.contains(QLatin1String("Error=CaptchaRequired"))
                ? VLAtomWeblogConnection::atomErrorWithCode(VLAtomWeblogConnection::CaptchaRequiredError)
                : VLWeblogConnection::errorWithCode(VLWeblogConnection::BloggerTokenUnavailableError));
        return {};
    }
    // Skips the five characters of "Auth=". In "SID=a\nAuth=xyz\n" the match is at 6, the token
    // starts at 11 and the scan stops at 14, giving "xyz".
    const qsizetype tokenStart = start + 5;
    qsizetype end = tokenStart;
    while (end < text.size() && text.at(end) != u'\n' && text.at(end) != u'\r')
        ++end;
    // Without a closing line break the answer may have been cut off, so a partial token is
    // refused.
    if (end == text.size()) {
        VLError::set(error, VLWeblogConnection::bloggerTokenUnreadableError());
        return {};
    }
    return text.mid(tokenStart, end - tokenStart);
}
