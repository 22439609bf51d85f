#include "VLKeychainHelpers.h"

#include "platform/VLKeychain.h"
#include "platform/VLLog.h"

#include <QStringDecoder>
#include <QStringList>

// Every item is one entry of the secret store, named by a service text and an account. The service text
// folds the item's attributes together; each part is percent-encoded (RFC 3986: all but letters, digits and
// "-._~", as UTF-8 bytes, upper-case hex), so "/" separates parts whatever a host, path or name holds:
//
//   FTP kind:   service "velmor/ftp/<protocol>/<host>/<port>/<path>", port 0 replaced by the protocol's
//   default HTTP kind:  service "velmor/http/<scheme>/<host>/<path>", no port: one item serves every port
//   generic:    service "velmor/generic/<service>"
//   every kind: account "<account>"
//
// The host is the URL's host in its ASCII (punycode) form, which QUrl gives lower case; the path is the
// URL's decoded path. Items already stored are found only while this stays exactly as it is: it is frozen.
// docs/architecture.md ("Secret store entries") describes it for anyone reading the store from outside.

namespace {

QString encoded(const QString &part)
{
    return QString::fromLatin1(part.toUtf8().toPercentEncoding());
}

VLKeychain::Entry entryWithParts(const QStringList &parts, const QString &account)
{
    QStringList encodedParts;
    for (const QString &part : parts)
        encodedParts.append(encoded(part));
    return {encodedParts.join(QLatin1Char('/')), encoded(account)};
}

VLKeychain::Entry FTPEntry(const QUrl &url, qint64 port, const QString &account, int protocol)
{
    if (port == 0)
        port = VLDefaultPortForProtocol(protocol);
    return entryWithParts({QStringLiteral("velmor"), QStringLiteral("ftp"), QString::number(protocol),
                           url.host(QUrl::EncodeUnicode), QString::number(port),
                           url.path(QUrl::FullyDecoded)},
                          account);
}

VLKeychain::Entry HTTPEntry(const QUrl &url, const QString &account)
{
    return entryWithParts({QStringLiteral("velmor"), QStringLiteral("http"), url.scheme(),
                           url.host(QUrl::EncodeUnicode), url.path(QUrl::FullyDecoded)},
                          account);
}

VLKeychain::Entry genericEntry(const QString &service, const QString &account)
{
    return entryWithParts({QStringLiteral("velmor"), QStringLiteral("generic"), service}, account);
}

const QString MobileMeService = QStringLiteral("iTools");

// The stored bytes as text up to the first NUL byte; none when they are not strictly UTF-8 (an initial
// byte-order mark belongs to the password and is kept).
QString decodedPassword(const QByteArray &data)
{
    const qsizetype end = data.indexOf('\0');
    const QByteArray text = end < 0 ? data : data.first(end);
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString password = decoder(text);
    if (decoder.hasError())
        return {};
    // An empty stored password is a password, not none.
    return password.isNull() ? QStringLiteral("") : password;
}

VLKeychain::Status findPassword(const VLKeychain::Entry &entry, QString *password)
{
    QByteArray data;
    const VLKeychain::Status status = VLKeychain::shared().find(entry, &data);
    if (status == VLKeychain::Status::Found)
        *password = decodedPassword(data);
    return status;
}

QString findPassword(const VLKeychain::Entry &entry)
{
    QString password;
    findPassword(entry, &password);
    return password;
}

// Writes the password unless it is stored already; a write replaces any other value in place. Answers
// whether the store holds the password afterwards; a failed write is noted for the windows.
bool storePassword(const VLKeychain::Entry &entry, const QString &password, int *failureCode = nullptr)
{
    const QString stored = findPassword(entry);
    if (!stored.isNull() && stored == password)
        return true;
    VLKeychain &keychain = VLKeychain::shared();
    const VLKeychain::Status status = keychain.store(entry, password.toUtf8());
    if (status == VLKeychain::Status::Found)
        return true;
    if (failureCode)
        *failureCode = keychain.lastErrorCode();
    VLKeychain::noteStoringFailure(status, keychain.lastErrorText());
    return false;
}

bool isUsable(const QUrl &url)
{
    // An invalid address has no host: its items would all meet under one empty name.
    return url.isValid() && !url.host().isEmpty();
}

} // namespace

int VLDefaultPortForProtocol(int protocol)
{
    switch (protocol) {
    case 0:
    case 2:
        return 21;
    case 1:
        return 22;
    default:
        return 0;
    }
}

QString VLKeychainFTPPassword(const QUrl &url, qint64 port, const QString &account, int protocol)
{
    if (!isUsable(url))
        return {};
    return findPassword(FTPEntry(url, port, account, protocol));
}

bool VLKeychainSetFTPPassword(const QUrl &url, qint64 port, const QString &account, const QString &password,
                              int protocol)
{
    if (!isUsable(url))
        return false;
    int code = 0;
    if (storePassword(FTPEntry(url, port, account, protocol), password, &code))
        return true;
    VLLog::log("Error adding keychain item: %d", code);
    return false;
}

QString VLKeychainHTTPPassword(const QUrl &url, const QString &account)
{
    if (!isUsable(url))
        return {};
    return findPassword(HTTPEntry(url, account));
}

bool VLKeychainSetHTTPPassword(const QUrl &url, const QString &account, const QString &password)
{
    return isUsable(url) && storePassword(HTTPEntry(url, account), password);
}

QString VLKeychainMobileMePassword(const QString &account)
{
    return VLKeychainGenericPassword(MobileMeService, account);
}

bool VLKeychainSetMobileMePassword(const QString &account, const QString &password)
{
    return VLKeychainSetGenericPassword(MobileMeService, account, password);
}

QString VLKeychainGenericPassword(const QString &service, const QString &account)
{
    return findPassword(genericEntry(service, account));
}

VLKeychain::Status VLKeychainFindGenericPassword(const QString &service, const QString &account,
                                                 QString *password)
{
    return findPassword(genericEntry(service, account), password);
}

bool VLKeychainSetGenericPassword(const QString &service, const QString &account, const QString &password)
{
    return storePassword(genericEntry(service, account), password);
}

bool VLKeychainRemoveGenericPassword(const QString &service, const QString &account)
{
    const VLKeychain::Entry entry = genericEntry(service, account);
    VLKeychain &keychain = VLKeychain::shared();
    QByteArray data;
    return keychain.find(entry, &data) == VLKeychain::Status::Found &&
           keychain.remove(entry) == VLKeychain::Status::Found;
}
