/*
 * Keeps a process-wide table from class name to chain and factory, with a mutex around each lookup
 * and insertion.
 */
#include "VLCodingRegistry.h"

#include <QHash>
#include <QMutex>

namespace {

struct Registry
{
    QMutex mutex;
    QHash<QString, VLCodingRegistry::Entry> entries;
};

Registry &registry()
{
    // Made on first use, so classes can also register while other static objects are being set up.
    static Registry shared;
    return shared;
}

} // namespace

void VLCodingRegistry::registerClass(const QString &className, const QStringList &classChain, Factory factory)
{
    Q_ASSERT(!classChain.isEmpty() && classChain.first() == className);
    Registry &shared = registry();
    const QMutexLocker locker(&shared.mutex);
    shared.entries.insert(className, Entry{classChain, std::move(factory)});
}

std::optional<VLCodingRegistry::Entry> VLCodingRegistry::entryForClassName(const QString &className)
{
    Registry &shared = registry();
    const QMutexLocker locker(&shared.mutex);
    const auto found = shared.entries.constFind(className);
    if (found == shared.entries.constEnd())
        return std::nullopt;
    // Copied while locked, so a later registration cannot change the caller's entry.
    return *found;
}
