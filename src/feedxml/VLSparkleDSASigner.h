#pragma once

#include <QString>

// The DSA signature that older appcast readers check: DSA over the SHA-1 of the file's SHA-1 digest, made
// with the private key of a PEM file, DER-encoded and written in base64 on one line. The file is read in
// chunks; no command runs. Runs on any thread.
class VLSparkleDSASigner
{
public:
    // None when the file cannot be read ("Unable to generate SHA1 hash for %@" in the log) or when there is
    // no key path, or the key file cannot be read, is encrypted or holds no DSA key, or signing fails
    // ("Unable to encrypt SHA1 hash for %@"); the log lines name the file. An encrypted key is never
    // prompted for.
    static QString signatureForFile(const QString &path, const QString &privateKeyPath);
};
