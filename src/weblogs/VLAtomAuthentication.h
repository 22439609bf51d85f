#pragma once

#include "platform/VLError.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The two ways an Atom weblog is signed in to: a WSSE UsernameToken header on every request, and for
// Blogger weblogs the account service's sign-in form, whose answer carries a token.
namespace VLAtomAuthentication {

// The "X-WSSE" value: the digest is Base64 of SHA-1 over nonce, created and password, the nonce the same
// text in the header. Created is the time in UTC to the second.
QByteArray WSSEHeaderValue(const QString &userName, const QString &password, const QDateTime &created,
                           const QString &nonce);
// A new nonce: a UUID text in lower case, 36 characters.
QString newNonce();

// The form sent to "/accounts/ClientLogin": Email, Passwd, service, accountType and source, in this order.
QByteArray clientLoginBody(const QString &userName, const QString &password, const QString &version);
// The token of a sign-in answer: the text after "Auth=" up to the line break that ends it; none with the
// error when the answer asks for a captcha, carries no token or does not end the token's line.
QString tokenFromClientLoginAnswer(const QByteArray &answer, VLError *error);

} // namespace VLAtomAuthentication
