/*
 * Holds the process's one secret store and the text of the first failure to store something. Both
 * live in one struct behind one mutex: shared() makes the Secret Service backend when nothing has
 * been installed, and noteStoringFailure() turns a status into a sentence that storingHasFailed()
 * and firstStoringFailure() read back. Another store has to be installed before shared() is first
 * called.
 */
#include "VLKeychain.h"

#include "VLLog.h"
#include "VLSecretServiceKeychain.h"

#include <mutex>

namespace {

struct SharedKeychain
{
    std::mutex mutex;
    std::unique_ptr<VLKeychain> keychain;
    QString firstStoringFailure; // empty until a store fails
};

SharedKeychain &sharedKeychain()
{
    static SharedKeychain shared;
    return shared;
}

QString describeFailure(VLKeychain::Status status)
{
    switch (status) {
    case VLKeychain::Status::Refused:
        return QStringLiteral("Access to the secret store was refused");
    case VLKeychain::Status::Cancelled:
        return QStringLiteral("The request to the secret store was cancelled");
    case VLKeychain::Status::Locked:
        return QStringLiteral("The secret store is locked");
    case VLKeychain::Status::NoBackend:
        return QStringLiteral("No secret store is available");
    // These share the general sentence, so the description is never empty and an empty
    // firstStoringFailure can mean that nothing has failed.
    case VLKeychain::Status::Found:
    case VLKeychain::Status::NotFound:
    case VLKeychain::Status::Failed:
        break;
    }
    return QStringLiteral("The secret store failed");
}

} // namespace

const QString VLKeychain::ErrorDomain = QStringLiteral("VLKeychainErrorDomain");

VLError VLKeychain::lastError() const
{
    return VLError::withDescription(ErrorDomain, lastErrorCode(), lastErrorText());
}

VLKeychain &VLKeychain::shared()
{
    SharedKeychain &shared = sharedKeychain();
    std::lock_guard lock(shared.mutex);
    // A null store passed to setShared counts as none, so the default backend is made here. The
    // lock covers only this choice; callers use the returned reference after it is released.
    if (!shared.keychain)
        shared.keychain = std::make_unique<VLSecretServiceKeychain>();
    return *shared.keychain;
}

void VLKeychain::setShared(std::unique_ptr<VLKeychain> keychain)
{
    SharedKeychain &shared = sharedKeychain();
    std::lock_guard lock(shared.mutex);
    shared.keychain = std::move(keychain);
}

bool VLKeychain::storingHasFailed()
{
    return !firstStoringFailure().isEmpty();
}

QString VLKeychain::firstStoringFailure()
{
    SharedKeychain &shared = sharedKeychain();
    std::lock_guard lock(shared.mutex);
    return shared.firstStoringFailure;
}

void VLKeychain::noteStoringFailure(Status status, const QString &text)
{
    QString description = describeFailure(status);
    if (!text.isEmpty())
        description += QStringLiteral(": ") + text;
    {
        SharedKeychain &shared = sharedKeychain();
        std::lock_guard lock(shared.mutex);
        if (!shared.firstStoringFailure.isEmpty())
            return;
        shared.firstStoringFailure = description;
    }
    // Logged outside the lock: a log observer may well ask for the status.
    VLLog::log("Passwords cannot be kept: %@", description);
}
