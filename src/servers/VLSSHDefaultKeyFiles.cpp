/*
 * Picks a key pair by testing which files exist under the home folder's .ssh, without opening
 * them.
 */
#include "VLSSHDefaultKeyFiles.h"

#include <QDir>
#include <QFileInfo>

VLSSHDefaultKeyFiles VLSSHDefaultKeyFiles::inHomeFolder(const QString &homeFolder)
{
    const QDir sshFolder(QDir(homeFolder).filePath(QStringLiteral(".ssh")));
    const QStringList kinds{QStringLiteral("id_ed25519"), QStringLiteral("id_ecdsa"), QStringLiteral("id_rsa"),
                            QStringLiteral("id_dsa")};
    // Stands when no pair is complete, so the result names two paths even if neither file exists.
    // A private key without its .pub file is passed over.
    QString chosen = kinds.first();
    for (const QString &kind : kinds) {
        const QString privateKey = sshFolder.filePath(kind);
        if (QFileInfo(privateKey).isFile() && QFileInfo(privateKey + QStringLiteral(".pub")).isFile()) {
            chosen = kind;
            break;
        }
    }
    const QString privateKey = sshFolder.filePath(chosen);
    return {privateKey, privateKey + QStringLiteral(".pub")};
}
