#pragma once

#include "model/VLPropertyKeyTable.h"
#include "platform/VLLog.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <type_traits>

// The keys an item template's default values may set on one class, each with the setter it goes through.
// Templates come from synced library data and imported documents, so this table is the whole of what they
// reach: keys it does not list (identity, ownership, undo manager, errors...) are never set, and a value that
// is not of its key's kind is ignored.
template <typename T> class VLTemplateKeyTable
{
public:
    using Setter = std::function<void(T &, const QVariant &)>;

    VLTemplateKeyTable(std::initializer_list<std::pair<QString, Setter>> keys)
    {
        for (const auto &[key, setter] : keys)
            m_setters.insert(key, setter);
    }

    // A key whose value goes through the object's setter; URLs are also taken from strings, unsigned
    // numbers only when not negative. The setter may be a base class's.
    template <typename Owner, typename P>
    static std::pair<QString, Setter> key(const QString &key, void (Owner::*setter)(P))
    {
        static_assert(std::is_base_of_v<Owner, T>, "the setter is not one of the class");
        using V = std::decay_t<P>;
        return {key, [setter](T &object, const QVariant &value) {
                    QVariant accepted =
                        VLPropertyKeyTable::acceptedValue(VLPropertyKeyDetail::valueTypeOf<V>(), value);
                    if constexpr (std::is_same_v<V, QUrl>) {
                        if (!accepted.isValid() && value.typeId() == QMetaType::QString)
                            accepted = QUrl(value.toString());
                    }
                    if constexpr (std::is_unsigned_v<V> && !std::is_same_v<V, bool>) {
                        if (accepted.isValid() && accepted.toLongLong() < 0)
                            return;
                    }
                    if (accepted.isValid())
                        (object.*setter)(accepted.value<V>());
                }};
    }

    // Answers whether the table lists the key (the value may still have been ignored for its kind).
    bool setValueForKey(T &object, const QString &key, const QVariant &value) const
    {
        const auto found = m_setters.constFind(key);
        if (found == m_setters.constEnd())
            return false;
        (*found)(object, value);
        return true;
    }

    static void logUnknownKey(const QString &key)
    {
        VLLog::log("Ignoring template value for unknown key %@", key);
    }

private:
    QHash<QString, Setter> m_setters;
};
