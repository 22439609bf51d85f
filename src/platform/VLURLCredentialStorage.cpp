/*
 * Finds and keeps log-ins for protection spaces in two layers, a list in memory and the user's
 * secret store. A lookup tries the user named in the address, then the list, then the store;
 * keeping a credential updates the list first and the store only for a permanent one. Reading and
 * writing the store share one service text and one secret format, so a change to either cuts off
 * the entries already written.
 */
#include "VLURLCredentialStorage.h"

#include "VLKeychain.h"

#include <QStringDecoder>
#include <QStringList>

// A permanent credential is the entry with the space's service text and an empty account; its secret is
// the user name percent-encoded, ":" and the password as UTF-8, the user-information form of an address,
// so one lookup by the space finds both.

namespace {

// The encoding covers ":" and "/" too, so the first colon of a secret ends the user name and a
// slash in a service text is a separator. The result is plain ASCII: "a:b" becomes "a%3Ab".
QString percentEncodedURLCredentialPart(const QString &part)
{
    return QString::fromLatin1(part.toUtf8().toPercentEncoding());
}

VLKeychain::Entry keychainEntryForSpace(const VLURLProtectionSpace &space)
{
    return {VLURLCredentialStorage::keychainServiceForProtectionSpace(space), QString()};
}

VLURLCredential credentialFromKeychainSecret(const QByteArray &secret)
{
    // Later colons belong to the password: "a%3Ab:c:d" gives the user "a:b" and the password
    // "c:d".
    const qsizetype colon = secret.indexOf(':');
    if (colon < 0)
        return {};
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString password = decoder(secret.mid(colon + 1));
    const QString user = QString::fromUtf8(QByteArray::fromPercentEncoding(secret.first(colon)));
    // A password that is not valid UTF-8 discards the whole credential, so that no altered
    // password is proposed.
    if (decoder.hasError())
        return {};
    // The password is made empty rather than null, so isNull stays false for an entry that was
    // found.
    return {user, password.isNull() ? QStringLiteral("") : password, VLURLCredential::Persistence::Permanent};
}

} // namespace

QString VLURLCredentialStorage::keychainServiceForProtectionSpace(const VLURLProtectionSpace &space)
{
    // For "https", "host", port 443 and the realm "a/b" the text ends in "/https/host/443/a%2Fb".
    // The order of the parts is part of the stored key.
    const QStringList parts = {QStringLiteral("velmor"), QStringLiteral("url"), space.scheme, space.host,
                               QString::number(space.port), space.realm};
    QStringList encodedParts;
    for (const QString &part : parts)
        encodedParts.append(percentEncodedURLCredentialPart(part));
    return encodedParts.join(QLatin1Char('/'));
}

VLURLCredential VLURLCredentialStorage::proposedCredential(const QUrl &url, const VLURLProtectionSpace &space) const
{
    // An address names no realm, so the challenge's own is filled in; otherwise the realm alone
    // could make the two spaces differ.
    const VLURLProtectionSpace addressSpace = VLURLProtectionSpace::forURL(url, space.realm);
    if (!url.userName().isEmpty() && addressSpace == space)
        return {url.userName(), url.password(), VLURLCredential::Persistence::None};
    return defaultCredentialForProtectionSpace(space);
}

VLURLCredential VLURLCredentialStorage::defaultCredentialForProtectionSpace(const VLURLProtectionSpace &space) const
{
    for (const auto &[storedSpace, credential] : m_sessionCredentials) {
        if (storedSpace == space)
            return credential;
    }
    QByteArray secret;
    // Any other status, an unreachable store included, reads as having no credential.
    if (VLKeychain::shared().find(keychainEntryForSpace(space), &secret) != VLKeychain::Status::Found)
        return {};
    return credentialFromKeychainSecret(secret);
}

void VLURLCredentialStorage::setDefaultCredential(const VLURLCredential &credential, const VLURLProtectionSpace &space)
{
    // A credential for one answer is not kept, and one kept earlier for the space stays in place.
    if (credential.persistence == VLURLCredential::Persistence::None)
        return;
    bool replaced = false;
    for (auto &[storedSpace, storedCredential] : m_sessionCredentials) {
        if (storedSpace == space) {
            storedCredential = credential;
            replaced = true;
        }
    }
    if (!replaced)
        m_sessionCredentials.append({space, credential});
    if (credential.persistence != VLURLCredential::Persistence::Permanent)
        return;
    const QByteArray secret = percentEncodedURLCredentialPart(credential.user).toLatin1() + ':' +
                              credential.password.toUtf8();
    QByteArray stored;
    const VLKeychain::Entry entry = keychainEntryForSpace(space);
    // Spares a write when the store already holds the same bytes; if the lookup fails, the write
    // is still tried.
    if (VLKeychain::shared().find(entry, &stored) == VLKeychain::Status::Found && stored == secret)
        return;
    const VLKeychain::Status status = VLKeychain::shared().store(entry, secret);
    // Found is also what a successful store reports.
    if (status != VLKeychain::Status::Found)
        VLKeychain::noteStoringFailure(status, VLKeychain::shared().lastErrorText());
}

void VLURLCredentialStorage::removeSessionCredentials()
{
    m_sessionCredentials.clear();
}
