#pragma once

#include "platform/VLError.h"

#include <QByteArray>

#include <memory>

// An appcast's Ed25519 key pair as the appcast key tools write it, in base64 text (padding optional, white
// space around it ignored): either the 32-byte seed, or the older 96 bytes of the 64-byte expanded private
// key (the clamped secret scalar, then the signing prefix) followed by the 32-byte public key. Both forms
// end up as the expanded key and the public key. The bytes are wiped when the key goes.
class VLSparkleEdDSAKey
{
public:
    static constexpr int SeedSize = 32;
    static constexpr int ExpandedKeySize = 64;
    static constexpr int PublicKeySize = 32;

    // The key pair of the text; none with VLSparkleSettingsErrorDomain 10003 when the text is not base64
    // of 32 or 96 bytes, or when its public half is not the public key of its private half. The error never
    // holds any of the text.
    static std::unique_ptr<VLSparkleEdDSAKey> keyWithBase64Text(const QByteArray &text, VLError *error);

    ~VLSparkleEdDSAKey();
    VLSparkleEdDSAKey(const VLSparkleEdDSAKey &) = delete;
    VLSparkleEdDSAKey &operator=(const VLSparkleEdDSAKey &) = delete;

    // The secret scalar (32 bytes) and then the signing prefix (32 bytes).
    const unsigned char *expandedPrivateKey() const { return m_expandedPrivateKey; }
    const unsigned char *publicKey() const { return m_publicKey; }
    // The secret scalar reduced modulo the group order, as the signing arithmetic takes it.
    const unsigned char *reducedScalar() const { return m_reducedScalar; }

private:
    VLSparkleEdDSAKey() = default;

    bool takeSeed(const unsigned char *seed);
    bool takeExpandedKeyAndPublicKey(const unsigned char *bytes);
    bool reduceScalar();

    unsigned char m_expandedPrivateKey[ExpandedKeySize] = {};
    unsigned char m_publicKey[PublicKeySize] = {};
    unsigned char m_reducedScalar[32] = {};
};
