/*
 * Parses base64 key text into the three values that signing needs: the expanded private key, the
 * public key and the reduced scalar. keyWithBase64Text() decodes into a buffer that wipes itself,
 * then picks takeSeed() or takeExpandedKeyAndPublicKey() by the decoded length. Both fill the
 * expanded key before they call reduceScalar(), which reads it. A key is handed out only when the
 * whole chain succeeded.
 */
#include "VLSparkleEdDSAKey.h"

#include "feedxml/VLSparkleSettings.h"

#include <QCoreApplication>

#include <sodium.h>

namespace {

// The decoded bytes of the text, wiped when they go: they are the private key.
class VLWipedBytes
{
public:
    explicit VLWipedBytes(const QByteArray &base64)
    {
        // A stray character fails the decoding instead of being skipped, so a line end left around
        // the text has to be trimmed first.
        const QByteArray::FromBase64Result result = QByteArray::fromBase64Encoding(
            base64.trimmed(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        m_valid = bool(result);
        m_bytes = result.decoded;
    }
    ~VLWipedBytes()
    {
        // data() would detach a shared array and wipe just the copy. The decoding result has gone
        // by now and copying is deleted, so these are the bytes themselves.
        if (!m_bytes.isEmpty())
            sodium_memzero(m_bytes.data(), size_t(m_bytes.size()));
    }
    VLWipedBytes(const VLWipedBytes &) = delete;
    VLWipedBytes &operator=(const VLWipedBytes &) = delete;

    bool isValid() const { return m_valid; }
    qsizetype size() const { return m_bytes.size(); }
    const unsigned char *bytes() const
    {
        return reinterpret_cast<const unsigned char *>(m_bytes.constData());
    }

private:
    QByteArray m_bytes;
    bool m_valid = false;
};

VLError invalidKeyError()
{
    return VLError::withDescription(
        VLSparkleSettings::ErrorDomain, VLSparkleSettings::InvalidEdDSAKeyError,
        QCoreApplication::translate("VLSparkleSettings", "The EdDSA key in your Keychain is not valid."),
        QCoreApplication::translate("VLSparkleSettings",
                                    "An EdDSA key is the base64 text of a 32-byte seed, or of a 64-byte "
                                    "private key followed by its 32-byte public key."));
}

} // namespace

std::unique_ptr<VLSparkleEdDSAKey> VLSparkleEdDSAKey::keyWithBase64Text(const QByteArray &text,
                                                                        VLError *error)
{
    const VLWipedBytes decoded(text);
    // Comes before the key functions of the library; a repeated call answers 1, so only a negative
    // value is a failure.
    if (sodium_init() < 0) {
        VLError::set(error, invalidKeyError());
        return nullptr;
    }
    std::unique_ptr<VLSparkleEdDSAKey> key(new VLSparkleEdDSAKey);
    bool valid = false;
    // With padding, 44 characters decode to the 32-byte form and 128 characters to the 96-byte
    // one.
    if (decoded.isValid() && decoded.size() == SeedSize)
        valid = key->takeSeed(decoded.bytes());
    else if (decoded.isValid() && decoded.size() == ExpandedKeySize + PublicKeySize)
        valid = key->takeExpandedKeyAndPublicKey(decoded.bytes());
    if (valid)
        return key;
    VLError::set(error, invalidKeyError());
    return nullptr;
}

VLSparkleEdDSAKey::~VLSparkleEdDSAKey()
{
    sodium_memzero(m_expandedPrivateKey, sizeof m_expandedPrivateKey);
    sodium_memzero(m_reducedScalar, sizeof m_reducedScalar);
}

// RFC 8032 section 5.1.5: the expanded key is the SHA-512 of the seed with its first half clamped.
bool VLSparkleEdDSAKey::takeSeed(const unsigned char *seed)
{
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    const bool made = crypto_sign_seed_keypair(m_publicKey, secretKey, seed) == 0;
    // Holds the seed followed by the public key, so it is wiped even when the call failed.
    sodium_memzero(secretKey, sizeof secretKey);
    if (!made)
        return false;
    crypto_hash_sha512(m_expandedPrivateKey, seed, SeedSize);
    // Clamping clears the lowest three bits, making the scalar a multiple of 8, then clears bit
    // 255 and sets bit 254. A last byte of 0xFF becomes 0x7F, and 0x00 becomes 0x40.
    m_expandedPrivateKey[0] &= 248;
    m_expandedPrivateKey[31] &= 127;
    m_expandedPrivateKey[31] |= 64;
    return reduceScalar();
}

// A public half that does not belong to the private half would make signatures no reader accepts.
bool VLSparkleEdDSAKey::takeExpandedKeyAndPublicKey(const unsigned char *bytes)
{
    memcpy(m_expandedPrivateKey, bytes, ExpandedKeySize);
    memcpy(m_publicKey, bytes + ExpandedKeySize, PublicKeySize);
    if (!reduceScalar())
        return false;
    unsigned char derivedPublicKey[PublicKeySize];
    // The reduced scalar no longer has the clamped bits; clamping it again would give another
    // public key.
    if (crypto_scalarmult_ed25519_base_noclamp(derivedPublicKey, m_reducedScalar) != 0)
        return false;
    return sodium_memcmp(derivedPublicKey, m_publicKey, PublicKeySize) == 0;
}

bool VLSparkleEdDSAKey::reduceScalar()
{
    // The reduction takes 64 little-endian bytes, so the zeros above the 32-byte scalar leave its
    // value as it is.
    unsigned char wide[64] = {};
    memcpy(wide, m_expandedPrivateKey, 32);
    crypto_core_ed25519_scalar_reduce(m_reducedScalar, wide);
    sodium_memzero(wide, sizeof wide);
    return !sodium_is_zero(m_reducedScalar, sizeof m_reducedScalar);
}
