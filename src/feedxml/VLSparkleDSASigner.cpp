#include "VLSparkleDSASigner.h"

#include "feedxml/VLSparkleFileReader.h"
#include "platform/VLLog.h"

#include <QFile>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace {

template <typename T, void (*Free)(T *)> struct VLOpenSSLDeleter
{
    void operator()(T *object) const { Free(object); }
};
using VLBIOPointer = std::unique_ptr<BIO, VLOpenSSLDeleter<BIO, BIO_free_all>>;
using VLKeyPointer = std::unique_ptr<EVP_PKEY, VLOpenSSLDeleter<EVP_PKEY, EVP_PKEY_free>>;
using VLDigestPointer = std::unique_ptr<EVP_MD_CTX, VLOpenSSLDeleter<EVP_MD_CTX, EVP_MD_CTX_free>>;

// Keys are read without anybody to ask for a passphrase: an encrypted key is refused.
int refusePassphrase(char *, int, int, void *)
{
    return -1;
}

bool sha1OfFile(const QString &path, unsigned char *digest)
{
    VLSparkleFileReader reader(path);
    VLDigestPointer context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha1(), nullptr) != 1 || !reader.open(nullptr))
        return false;
    const bool read = reader.readPass(nullptr, [&context](const unsigned char *bytes, size_t size) {
        return EVP_DigestUpdate(context.get(), bytes, size) == 1;
    });
    unsigned int length = 0;
    return read && EVP_DigestFinal_ex(context.get(), digest, &length) == 1 && length == 20;
}

VLKeyPointer readDSAKey(const QString &privateKeyPath)
{
    if (privateKeyPath.isEmpty())
        return nullptr;
    VLBIOPointer file(BIO_new_file(QFile::encodeName(privateKeyPath).constData(), "r"));
    if (!file)
        return nullptr;
    VLKeyPointer key(PEM_read_bio_PrivateKey(file.get(), nullptr, refusePassphrase, nullptr));
    // Any other kind of key would sign with its own algorithm under the DSA attribute.
    if (!key || EVP_PKEY_is_a(key.get(), "DSA") != 1)
        return nullptr;
    return key;
}

// DSA over SHA-1 of the digest: the signature the readers check against SHA-1(SHA-1(file)).
QByteArray signDigest(EVP_PKEY *key, const unsigned char *digest)
{
    VLDigestPointer context(EVP_MD_CTX_new());
    size_t length = 0;
    if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha1(), nullptr, key) != 1 ||
        EVP_DigestSign(context.get(), nullptr, &length, digest, 20) != 1)
        return {};
    QByteArray signature(qsizetype(length), Qt::Uninitialized);
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &length, digest,
                       20) != 1)
        return {};
    signature.truncate(qsizetype(length));
    return signature;
}

} // namespace

QString VLSparkleDSASigner::signatureForFile(const QString &path, const QString &privateKeyPath)
{
    unsigned char digest[20];
    if (!sha1OfFile(path, digest)) {
        VLLog::log("Unable to generate SHA1 hash for %@", path);
        return {};
    }
    QByteArray signature;
    if (VLKeyPointer key = readDSAKey(privateKeyPath))
        signature = signDigest(key.get(), digest);
    // What went wrong is in the log line; the thread's error queue must not leak into later calls.
    ERR_clear_error();
    if (signature.isEmpty()) {
        VLLog::log("Unable to encrypt SHA1 hash for %@", path);
        return {};
    }
    return QString::fromLatin1(signature.toBase64());
}
