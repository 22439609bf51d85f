#pragma once

#include <QString>

// The key pair offered when SSH key login is switched on with no key files set: the first pair of the
// user's "~/.ssh" whose two files exist, newest kind first (Ed25519, ECDSA, RSA, DSA); the Ed25519 pair
// when there is none. Current OpenSSH servers refuse DSA keys, and RSA keys need the server's consent to
// the older signature, so the newer kinds come first.
struct VLSSHDefaultKeyFiles
{
    QString privateKeyFile;
    QString publicKeyFile;

    // In the given home folder.
    static VLSSHDefaultKeyFiles inHomeFolder(const QString &homeFolder);
};
