// The appcast's EdDSA key pair in the secret store: reading it for signing and importing it from the file
// a key tool exported.

#include "VLSparkleSettings.h"

#include "feedxml/VLSparkleEdDSAKey.h"
#include "feedxml/VLSparkleFileReader.h"
#include "platform/VLLog.h"
#include "platform/VLUserDefaults.h"
#include "servers/VLKeychainHelpers.h"

#include <QCoreApplication>
#include <QScopeGuard>

#include <sodium.h>

const QString VLSparkleSettings::ErrorDomain = QStringLiteral("VLSparkleSettingsErrorDomain");
const QString VLSparkleSettings::EdDSAKeychainServiceDefaultsKey =
    QStringLiteral("VLSparkleEdDSAKeychainService");
const QString VLSparkleSettings::EdDSAKeychainAccount = QStringLiteral("ed25519");

namespace {

// Key files hold one line of base64; anything much larger is no key.
constexpr qint64 MaximumKeyFileSize = 4096;

// The file's helpers are not members, so the translation context is given by name; it must match
// the one in the QT_TRANSLATE_NOOP marks below, which let the extraction tool find texts that
// reach this call only as a pointer.
QString settingsTr(const char *text)
{
    return QCoreApplication::translate("VLSparkleSettings", text);
}

// The log line and the error of a search that found no key pair.
VLError keychainError(VLKeychain::Status status)
{
    // Taken before anything else, so that it still describes the search that has just failed. It
    // becomes the underlying error of an access failure, or the whole result when the status has
    // no text of its own.
    const VLError storeError = VLKeychain::shared().lastError();
    // Logs the untranslated line, then builds the 10002 error with the translated description. The
    // user info is copied and extended, so the description stays in place beside the store's own
    // error.
    const auto accessError = [&storeError](const char *logLine, const char *description) {
        VLLog::log(logLine);
        VLError error(VLSparkleSettings::ErrorDomain, VLSparkleSettings::EdDSAKeyAccessError,
                      VLError::dictionaryWithErrorDescription(settingsTr(description)));
        QVariantMap userInfo = error.userInfo();
        userInfo.insert(VLError::UnderlyingErrorKey, QVariant::fromValue(storeError));
        return VLError(error.domain(), error.code(), userInfo);
    };
    switch (status) {
    case VLKeychain::Status::NotFound:
        VLLog::log("Cannot find public EdDSA in the keychain.");
        return VLError::withDescription(
            VLSparkleSettings::ErrorDomain, VLSparkleSettings::EdDSAKeyNotFoundError,
            settingsTr(QT_TRANSLATE_NOOP("VLSparkleSettings",
                                         "The EdDSA Public Key cannot be found in your Keychain.")));
    case VLKeychain::Status::Refused:
        return accessError("Access denied. Can't check for EdDSA item in the keychain.",
                           QT_TRANSLATE_NOOP("VLSparkleSettings",
                                             "Access denied. Can't check for EdDSA item in the keychain."));
    case VLKeychain::Status::Cancelled:
        return accessError(
            "User cancelled. Can't check for EdDSA item in the keychain.",
            QT_TRANSLATE_NOOP("VLSparkleSettings",
                              "You've cancelled the request to read the key from the Keychain."));
    // A locked store and a missing backend read the same to the user: the system does not let the
    // key be read.
    case VLKeychain::Status::Locked:
    case VLKeychain::Status::NoBackend:
        return accessError("OS blocked access. Can't check for EdDSA item in the keychain.",
                           QT_TRANSLATE_NOOP("VLSparkleSettings",
                                             "The operating system has blocked access to the Keychain."));
    // edDSAKey calls this only for a status other than Found, so in practice Failed arrives here
    // and the store's error is passed on unchanged, with its own domain and code.
    case VLKeychain::Status::Found:
    case VLKeychain::Status::Failed:
        break;
    }
    VLLog::log("Unable to access EdDSA item in the keychain.");
    return storeError;
}

// Copies key bytes into a byte array the caller owns.
void setKeyBytes(QByteArray *out, const unsigned char *bytes, int size)
{
    // A null target means the caller does not want this half of the pair. The constructor makes a
    // deep copy, which is needed because the key object is destroyed when getEdDSAPublicKey
    // returns.
    if (out)
        *out = QByteArray(reinterpret_cast<const char *>(bytes), size);
}

} // namespace

QString VLSparkleSettings::edDSAKeychainService()
{
    // Read from the defaults on each call, so a changed setting takes effect at once. An empty
    // value counts as not set. Reading and importing both get the service here and so address the
    // same item.
    const QString service =
        VLUserDefaults::standardUserDefaults().stringForKey(EdDSAKeychainServiceDefaultsKey);
    return service.isEmpty() ? QStringLiteral("https://sparkle-project.org") : service;
}

std::unique_ptr<VLSparkleEdDSAKey> VLSparkleSettings::edDSAKey(VLError *error)
{
    QString text;
    const VLKeychain::Status status =
        VLKeychainFindGenericPassword(edDSAKeychainService(), EdDSAKeychainAccount, &text);
    if (status != VLKeychain::Status::Found) {
        VLError::set(error, keychainError(status));
        return nullptr;
    }
    // Base64 is plain ASCII, so Latin-1 gives one byte per character.
    QByteArray bytes = text.toLatin1();
    std::unique_ptr<VLSparkleEdDSAKey> key = VLSparkleEdDSAKey::keyWithBase64Text(bytes, error);
    // The key text is overwritten in both buffers, whether or not it parsed, before the result is
    // returned. sodium_memzero is used because a plain memset on a buffer about to be freed may be
    // optimized away.
    sodium_memzero(bytes.data(), size_t(bytes.size()));
    text.fill(QChar(u'\0'));
    return key;
}

bool VLSparkleSettings::getEdDSAPublicKey(QByteArray *publicKey, QByteArray *privateKey, VLError *error)
{
    // On failure neither output is touched, and the error is the one edDSAKey has set.
    const std::unique_ptr<VLSparkleEdDSAKey> key = edDSAKey(error);
    if (!key)
        return false;
    setKeyBytes(publicKey, key->publicKey(), VLSparkleEdDSAKey::PublicKeySize);
    setKeyBytes(privateKey, key->expandedPrivateKey(), VLSparkleEdDSAKey::ExpandedKeySize);
    return true;
}

bool VLSparkleSettings::importEdDSAKeyFromFile(const QString &path, VLError *error)
{
    VLSparkleFileReader reader(path);
    if (!reader.open(error))
        return false;
    QByteArray text;
    // Declared after the text, so it runs before the text is destroyed, on every return path
    // below.
    const auto wipe = qScopeGuard([&text] { sodium_memzero(text.data(), size_t(text.size())); });
    // Reserving the full limit up front means the appends below never move the buffer, which would
    // leave an unwiped copy of the key in freed memory.
    text.reserve(MaximumKeyFileSize);
    bool tooLarge = false;
    const bool read = reader.readPass(error, [&text, &tooLarge](const unsigned char *bytes, size_t size) {
        // Checked before appending, so the text never exceeds the limit: with 4000 bytes held, a
        // chunk of 96 still fits, while one of 97 makes 4097 and is refused.
        tooLarge = text.size() + qsizetype(size) > MaximumKeyFileSize;
        if (!tooLarge)
            text.append(reinterpret_cast<const char *>(bytes), qsizetype(size));
        // Returning false ends the pass early, so a huge file is not read to its end.
        return !tooLarge;
    });
    // The pass also reports false when the block above stopped it; only a failure of the reader
    // itself ends the import here.
    if (!read && !tooLarge)
        return false;
    // A file too large for a key reads as no key.
    if (tooLarge)
        text.clear();
    // Only the check matters: the parsed key is dropped at once, and the text itself is what gets
    // stored. Nothing is written to the store unless it parses, so a bad file leaves an existing
    // key in place.
    if (!VLSparkleEdDSAKey::keyWithBase64Text(text, error))
        return false;
    // Trimming removes the line break that usually ends such a file. The service and account are
    // those edDSAKey searches.
    if (VLKeychainSetGenericPassword(edDSAKeychainService(), EdDSAKeychainAccount,
                                     QString::fromLatin1(text.trimmed())))
        return true;
    // A failed write shares the code of a refused read, 10002, and carries the store's failure as
    // the underlying error.
    VLError::set(error, VLError::withDescription(
                            ErrorDomain, EdDSAKeyAccessError,
                            settingsTr(QT_TRANSLATE_NOOP(
                                "VLSparkleSettings", "The EdDSA key could not be stored in the Keychain.")),
                            VLKeychain::firstStoringFailure()));
    return false;
}
