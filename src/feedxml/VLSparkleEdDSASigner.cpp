/*
 * Signs a file with Ed25519 by streaming it twice through one VLSparkleFileReader. The first pass
 * hashes the signing prefix and the file into r, which gives R; the second hashes R, the public
 * key and the file into k; S then follows from both. R has to be ready before the second pass,
 * because it is hashed ahead of the file. signedFile carries success along, so that after a
 * failure the later steps are skipped but the wiping and the error report still run.
 */
#include "VLSparkleEdDSASigner.h"

#include "feedxml/VLSparkleEdDSAKey.h"
#include "feedxml/VLSparkleFileReader.h"

#include <QCoreApplication>

#include <sodium.h>

const QString VLSparkleEdDSASigner::ErrorDomain = QStringLiteral("VLSparkleEdDSASignerErrorDomain");

namespace {

// The hash state holds the signing prefix: it is wiped on every way out.
class VLWipedHashState
{
public:
    VLWipedHashState() { crypto_hash_sha512_init(&state); }
    ~VLWipedHashState() { sodium_memzero(&state, sizeof state); }
    VLWipedHashState(const VLWipedHashState &) = delete;
    VLWipedHashState &operator=(const VLWipedHashState &) = delete;

    void update(const unsigned char *bytes, size_t size) { crypto_hash_sha512_update(&state, bytes, size); }
    // The SHA-512 of everything given, reduced modulo the group order.
    void finishReduced(unsigned char *scalar)
    {
        unsigned char digest[crypto_hash_sha512_BYTES];
        crypto_hash_sha512_final(&state, digest);
        crypto_core_ed25519_scalar_reduce(scalar, digest);
        sodium_memzero(digest, sizeof digest);
    }

    crypto_hash_sha512_state state;
};

VLError signerError(qint64 code, const char *description)
{
    return VLError::withDescription(VLSparkleEdDSASigner::ErrorDomain, code,
                                    QCoreApplication::translate("VLSparkleEdDSASigner", description));
}

} // namespace

QString VLSparkleEdDSASigner::signatureForFile(const QString &path, const VLSparkleEdDSAKey &key,
                                               VLError *error, const Progress &progress)
{
    VLSparkleFileReader reader(path);
    if (!reader.open(error))
        return {};
    // Both passes count: for a 1000-byte file the total is 2000, and the first pass ends at 1000.
    const qint64 total = 2 * reader.size();
    qint64 done = 0;
    bool cancelled = false;
    const auto pass = [&](VLWipedHashState &hash) {
        return reader.readPass(error, [&](const unsigned char *bytes, size_t size) {
            hash.update(bytes, size);
            done += qint64(size);
            // Without a progress function nothing can cancel; an empty file delivers no chunk, so
            // it is not asked then either.
            cancelled = progress && !progress(done, total);
            return !cancelled;
        });
    };

    // r = SHA-512(prefix || M) mod L, R = r·B.
    unsigned char r[32];
    unsigned char signature[crypto_sign_BYTES];
    VLWipedHashState nonceHash;
    // The first 32 bytes are the scalar; the prefix starts after them.
    nonceHash.update(key.expandedPrivateKey() + 32, 32);
    bool signedFile = pass(nonceHash);
    if (signedFile) {
        nonceHash.finishReduced(r);
        signedFile = crypto_scalarmult_ed25519_base_noclamp(signature, r) == 0;
    }
    // k = SHA-512(R || A || M) mod L, S = (r + k·a) mod L.
    VLWipedHashState challengeHash;
    challengeHash.update(signature, 32);
    challengeHash.update(key.publicKey(), VLSparkleEdDSAKey::PublicKeySize);
    // The order of the tests matters: after a failed first pass the file is neither rewound nor
    // read again, and the error already set stays.
    signedFile = signedFile && reader.rewind(error) && pass(challengeHash);
    // Asked after both passes, so that a change during either one is caught before S is made.
    if (signedFile && !reader.isUnchanged()) {
        VLError::set(
            error, signerError(FileChangedError, QT_TRANSLATE_NOOP("VLSparkleEdDSASigner",
                                                                   "The file changed while it was signed.")));
        signedFile = false;
    }
    if (signedFile) {
        unsigned char k[32];
        unsigned char ka[32];
        challengeHash.finishReduced(k);
        crypto_core_ed25519_scalar_mul(ka, k, key.reducedScalar());
        // S fills bytes 32 to 63, behind R in bytes 0 to 31.
        crypto_core_ed25519_scalar_add(signature + 32, ka, r);
        sodium_memzero(k, sizeof k);
        sodium_memzero(ka, sizeof ka);
    }
    // Whoever knows r can work out the private scalar from the finished signature, so it must not
    // stay on the stack.
    sodium_memzero(r, sizeof r);
    // readPass() sets no error when its consumer ends the pass, so the cancel is reported here.
    if (cancelled)
        VLError::set(
            error, signerError(CancelledError,
                               QT_TRANSLATE_NOOP("VLSparkleEdDSASigner", "Signing the file was cancelled.")));
    if (!signedFile)
        return {};
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(signature), sizeof signature).toBase64());
}
