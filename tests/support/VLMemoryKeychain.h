#pragma once

#include "platform/VLKeychain.h"

#include <QMap>
#include <QPair>

#include <mutex>
#include <optional>

// The secret store of the unit tests: entries in memory, failures a test can inject, and a count of the
// writes that reached it. Every test program installs one in main(), unless VELMOR_TEST_SECRET_SERVICE=1
// asks for the desktop's Secret Service.
class VLMemoryKeychain : public VLKeychain
{
public:
    using Key = QPair<QString, QString>; // service, account

    // The store installed for the running test program; fails the caller when it runs on another backend.
    static VLMemoryKeychain &installed();

    Status find(const Entry &entry, QByteArray *secret) override;
    Status store(const Entry &entry, const QByteArray &secret) override;
    Status remove(const Entry &entry) override;
    int lastErrorCode() const override;
    QString lastErrorText() const override;

    // Every following call answers the status with the code, leaving the entries alone, until cleared.
    void injectFailure(Status status, int code = -1);
    void clearInjectedFailure();

    // Calls of store and remove, failed ones included: a same-value store must not add to it.
    int writeCount() const;
    QMap<Key, QByteArray> entries() const;
    // No entries, no injected failure, no writes counted.
    void reset();

private:
    // The injected failure, when there is one; records it as the last failure.
    std::optional<Status> injectedFailure();

    mutable std::mutex m_mutex;
    QMap<Key, QByteArray> m_entries;
    std::optional<Status> m_injectedStatus;
    int m_injectedCode = 0;
    int m_writeCount = 0;
    int m_lastErrorCode = 0;
    QString m_lastErrorText;
};
