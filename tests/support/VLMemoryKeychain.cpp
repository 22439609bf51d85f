/*
 * Keeps secrets in a map keyed by service and account, with one mutex around all state. find(),
 * store() and remove() each ask injectedFailure() before they touch the map, so an injected status
 * replaces the real answer and leaves the entries as they were.
 */
#include "VLMemoryKeychain.h"

#include <gtest/gtest.h>

#include <cstdlib>

VLMemoryKeychain &VLMemoryKeychain::installed()
{
    // ADD_FAILURE() only records the failure and goes on. With no store to return a reference to,
    // the program has to abort.
    auto *keychain = dynamic_cast<VLMemoryKeychain *>(&VLKeychain::shared());
    if (!keychain) {
        ADD_FAILURE() << "this test needs the in-memory secret store (VELMOR_TEST_SECRET_SERVICE is set)";
        std::abort();
    }
    return *keychain;
}

// Call it with m_mutex held. It takes no lock itself, because the mutex is not recursive and its
// callers already own it.
std::optional<VLKeychain::Status> VLMemoryKeychain::injectedFailure()
{
    if (m_injectedStatus) {
        m_lastErrorCode = m_injectedCode;
        m_lastErrorText = QStringLiteral("injected failure");
    }
    return m_injectedStatus;
}

VLKeychain::Status VLMemoryKeychain::find(const Entry &entry, QByteArray *secret)
{
    std::lock_guard lock(m_mutex);
    if (auto failure = injectedFailure())
        return *failure;
    const auto found = m_entries.constFind({entry.service, entry.account});
    // The caller's secret is left untouched when there is no entry.
    if (found == m_entries.cend())
        return Status::NotFound;
    *secret = *found;
    return Status::Found;
}

VLKeychain::Status VLMemoryKeychain::store(const Entry &entry, const QByteArray &secret)
{
    std::lock_guard lock(m_mutex);
    ++m_writeCount;
    if (auto failure = injectedFailure())
        return *failure;
    m_entries.insert({entry.service, entry.account}, secret);
    return Status::Found;
}

VLKeychain::Status VLMemoryKeychain::remove(const Entry &entry)
{
    std::lock_guard lock(m_mutex);
    ++m_writeCount;
    if (auto failure = injectedFailure())
        return *failure;
    return m_entries.remove({entry.service, entry.account}) > 0 ? Status::Found : Status::NotFound;
}

int VLMemoryKeychain::lastErrorCode() const
{
    std::lock_guard lock(m_mutex);
    return m_lastErrorCode;
}

QString VLMemoryKeychain::lastErrorText() const
{
    std::lock_guard lock(m_mutex);
    return m_lastErrorText;
}

void VLMemoryKeychain::injectFailure(Status status, int code)
{
    std::lock_guard lock(m_mutex);
    m_injectedStatus = status;
    m_injectedCode = code;
}

// Only the status goes. The last error code and text stay, after later successful calls too, until
// another failure overwrites them or reset() clears them.
void VLMemoryKeychain::clearInjectedFailure()
{
    std::lock_guard lock(m_mutex);
    m_injectedStatus.reset();
}

int VLMemoryKeychain::writeCount() const
{
    std::lock_guard lock(m_mutex);
    return m_writeCount;
}

QMap<VLMemoryKeychain::Key, QByteArray> VLMemoryKeychain::entries() const
{
    // The copy is made under the lock, so later writes do not change what the caller holds.
    std::lock_guard lock(m_mutex);
    return m_entries;
}

void VLMemoryKeychain::reset()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
    m_injectedStatus.reset();
    m_writeCount = 0;
    m_lastErrorCode = 0;
    m_lastErrorText.clear();
}
