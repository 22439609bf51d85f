#pragma once

#include "VLURLCredential.h"
#include "VLURLProtectionSpace.h"

#include <QList>
#include <QUrl>

#include <utility>

// The credentials one URL session knows: those kept for the session in memory, and the permanent ones in the
// user's secret store (VLKeychain), one entry per protection space. A credential answers its own protection
// space only.
class VLURLCredentialStorage
{
public:
    // The credential to propose for a challenge of the space met while loading url: the address's own user
    // and password when the address belongs to the space, else the one stored for the space; null when
    // there is none.
    VLURLCredential proposedCredential(const QUrl &url, const VLURLProtectionSpace &space) const;
    VLURLCredential defaultCredentialForProtectionSpace(const VLURLProtectionSpace &space) const;

    // Keeps the credential as its persistence says: for the session in memory, permanently also in the
    // secret store (a failure there is noted and the credential still serves this session).
    void setDefaultCredential(const VLURLCredential &credential, const VLURLProtectionSpace &space);
    // Forgets the session's credentials; permanent ones stay in the secret store.
    void removeSessionCredentials();

    // The secret store's service text of the space's entry.
    static QString keychainServiceForProtectionSpace(const VLURLProtectionSpace &space);

private:
    QList<std::pair<VLURLProtectionSpace, VLURLCredential>> m_sessionCredentials;
};
