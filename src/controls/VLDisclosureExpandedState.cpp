/*
 * Stores the open or closed state of sections as one map under a single user default. Nothing is
 * cached: both reading and writing start from the stored map, so a change made through another
 * object with the same key is seen at once.
 */
#include "VLDisclosureExpandedState.h"

#include "platform/VLUserDefaults.h"

VLDisclosureExpandedState::VLDisclosureExpandedState(VLUserDefaults &defaults, const QString &autosaveName)
    : m_defaults(defaults)
    , m_key(defaultsKey(autosaveName))
{
}

QString VLDisclosureExpandedState::defaultsKey(const QString &autosaveName)
{
    return QStringLiteral("VLDisclosureView %1").arg(autosaveName);
}

bool VLDisclosureExpandedState::isExpanded(const QString &identifier) const
{
    const QVariant entry = storedMap().value(identifier);
    // Anything but a stored bool reads as expanded.
    return entry.typeId() != QMetaType::Bool || entry.toBool();
}

void VLDisclosureExpandedState::setExpanded(const QString &identifier, bool expanded)
{
    QVariantMap map = storedMap();
    map.insert(identifier, expanded);
    m_defaults.setObject(map, m_key);
}

QVariantMap VLDisclosureExpandedState::storedMap() const
{
    const QVariant stored = m_defaults.objectForKey(m_key);
    // A stored value of another type counts as an empty map, and the next setExpanded() replaces
    // it.
    if (stored.typeId() != QMetaType::QVariantMap)
        return {};
    return stored.toMap();
}
