#pragma once

#include "platform/VLError.h"

#include <QByteArray>
#include <QString>

#include <memory>

// The user's secret store. One backend serves the whole process: the desktop's Secret Service in the
// program, an in-memory store in unit tests. Every call may come from any thread and blocks until the
// backend has answered; none raises or shows a window.
//
// An entry is named by a service and an account, as the Secret Service's attributes name it. Callers that
// store richer items (a server, port and path) fold them into the service text first (VLKeychainHelpers);
// the backends store the two strings as they are.
class VLKeychain
{
public:
    enum class Status {
        Found,     // find: the secret is in the out-parameter; store, remove: done
        NotFound,  // find, remove: no such entry
        Refused,   // the store refused access
        Cancelled, // the user dismissed the store's prompt
        Locked,    // the store is locked and was not unlocked
        NoBackend, // no secret store can be reached (no session bus, no Secret Service)
        Failed,    // any other error of the backend
    };

    // "VLKeychainErrorDomain": the backend's own failures, with its code and text.
    static const QString ErrorDomain;

    struct Entry
    {
        QString service;
        QString account;
    };

    virtual ~VLKeychain() = default;

    // The stored bytes of the entry.
    virtual Status find(const Entry &entry, QByteArray *secret) = 0;
    // Creates the entry or replaces its secret in place: a failure leaves any former secret as it was.
    virtual Status store(const Entry &entry, const QByteArray &secret) = 0;
    virtual Status remove(const Entry &entry) = 0;
    // The backend's own code and text of its last failure, for log lines; never a secret.
    virtual int lastErrorCode() const = 0;
    virtual QString lastErrorText() const = 0;
    // The last failure as an error of ErrorDomain.
    VLError lastError() const;

    // The process's store. Made on first use: the Secret Service backend unless a store was installed before.
    static VLKeychain &shared();
    // Installs the process's store; only before the first use of shared() (tests install theirs in main()).
    static void setShared(std::unique_ptr<VLKeychain> keychain);

    // Whether storing has failed for want of a usable store since the program started, with the first such
    // failure's text: windows show it so that a password that could not be kept does not go unnoticed.
    static bool storingHasFailed();
    static QString firstStoringFailure();
    // Records a failed store: the first one is logged (without any secret) and kept for the windows.
    static void noteStoringFailure(Status status, const QString &text);
};
