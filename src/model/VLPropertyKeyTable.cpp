/*
 * Converts library objects to and from their property-list form through a chain of tables, one per
 * class, linked by base pointers. Writing starts at the root of the chain and lookup starts at its
 * end, so in both directions a derived class's entry wins over a base entry of the same key.
 * Reading is driven by the dictionary: a key must be found and its value accepted for the
 * property's kind before the setter runs.
 */
#include "VLPropertyKeyTable.h"

#include "platform/VLPropertyList.h"

// The base table is kept as a bare pointer, so it must outlive this one.
VLPropertyKeyTable::VLPropertyKeyTable(const VLPropertyKeyTable *base,
                                       std::initializer_list<VLPropertyKey> keys)
    : m_base(base), m_keys(keys)
{
    for (std::size_t i = 0; i < m_keys.size(); ++i)
        m_index.insert(m_keys[i].key, i);
}

const VLPropertyKey *VLPropertyKeyTable::find(const QString &key) const
{
    for (const VLPropertyKeyTable *table = this; table; table = table->m_base) {
        const auto it = table->m_index.constFind(key);
        if (it != table->m_index.constEnd())
            return &table->m_keys[*it];
    }
    return nullptr;
}

void VLPropertyKeyTable::write(const VLLibraryObject &object, QVariantMap &dictionary) const
{
    if (m_base)
        m_base->write(object, dictionary);
    for (const VLPropertyKey &property : m_keys)
        dictionary.insert(property.key, property.get(object));
}

void VLPropertyKeyTable::apply(VLLibraryObject &object, const QVariantMap &dictionary) const
{
    // Setters run in the dictionary's sorted key order, not in table order, so no setter may count
    // on another having run first.
    for (auto it = dictionary.constBegin(); it != dictionary.constEnd(); ++it) {
        const VLPropertyKey *property = find(it.key());
        if (!property)
            continue;
        const QVariant value = acceptedValue(property->type, it.value());
        if (value.isValid())
            property->set(object, value);
    }
}

QVariant VLPropertyKeyTable::acceptedValue(VLValueType type, const QVariant &value)
{
    const bool null = VLPropertyList::isNull(value);
    const int id = value.typeId();
    // A null has none of these types, so for Integer, Real and Boolean it gives an invalid value
    // and apply leaves the property as it was. Text such as "5" is refused likewise.
    const bool number = id == QMetaType::LongLong || id == QMetaType::Int || id == QMetaType::ULongLong ||
                        id == QMetaType::UInt || id == QMetaType::Double || id == QMetaType::Bool;
    switch (type) {
    case VLValueType::String:
        return null ? QVariant(QString()) : id == QMetaType::QString ? value : QVariant();
    case VLValueType::Integer:
        return number ? QVariant(value.toLongLong()) : QVariant();
    case VLValueType::Real:
        return number ? QVariant(value.toDouble()) : QVariant();
    case VLValueType::Boolean:
        return number ? QVariant(value.toBool()) : QVariant();
    case VLValueType::Date:
        return null ? QVariant(QDateTime()) : id == QMetaType::QDateTime ? value : QVariant();
    case VLValueType::Data:
        return null ? QVariant(QByteArray()) : id == QMetaType::QByteArray ? value : QVariant();
    case VLValueType::URL:
        return null ? QVariant(QUrl()) : id == QMetaType::QUrl ? value : QVariant();
    case VLValueType::Array:
        return null ? QVariant(QVariantList()) : id == QMetaType::QVariantList ? value : QVariant();
    case VLValueType::Dictionary:
        return null ? QVariant(QVariantMap()) : id == QMetaType::QVariantMap ? value : QVariant();
    }
    return {};
}
