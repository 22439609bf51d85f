#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <initializer_list>
#include <type_traits>
#include <vector>

class VLLibraryObject;

// The kinds of value a persistent property holds in a property list.
enum class VLValueType { String, Integer, Real, Boolean, Date, Data, URL, Array, Dictionary };

// One persistent property of a library-object class: its key in the property list, the kind of value it
// holds, and how to read it from and write it into an object.
struct VLPropertyKey
{
    QString key;
    VLValueType type;
    std::function<QVariant(const VLLibraryObject &)> get;
    std::function<void(VLLibraryObject &, const QVariant &)> set;
};

// The persistent properties of a class, on top of those of its base class. The table both writes an
// object's property-list form and applies one to an object; it is also the allow-list through which data
// from files reaches an object: keys it does not name are skipped, and so are values of the wrong kind.
class VLPropertyKeyTable
{
public:
    VLPropertyKeyTable(const VLPropertyKeyTable *base, std::initializer_list<VLPropertyKey> keys);

    const VLPropertyKey *find(const QString &key) const;

    // Adds every property of the object, base class first; a missing value is written as null.
    void write(const VLLibraryObject &object, QVariantMap &dictionary) const;
    // Sets every property the dictionary holds with a value of the right kind.
    void apply(VLLibraryObject &object, const QVariantMap &dictionary) const;

    // The value converted for a property of that kind, or an invalid QVariant when it does not fit.
    // Null reads as the empty value of the kind; numbers convert among themselves (a flag reads from an
    // integer, an integer from a real).
    static QVariant acceptedValue(VLValueType type, const QVariant &value);

private:
    const VLPropertyKeyTable *m_base;
    std::vector<VLPropertyKey> m_keys;
    QHash<QString, std::size_t> m_index;
};

namespace VLPropertyKeyDetail {

template <typename V> constexpr VLValueType valueTypeOf()
{
    if constexpr (std::is_same_v<V, QString>)
        return VLValueType::String;
    else if constexpr (std::is_same_v<V, bool>)
        return VLValueType::Boolean;
    else if constexpr (std::is_integral_v<V>)
        return VLValueType::Integer;
    else if constexpr (std::is_floating_point_v<V>)
        return VLValueType::Real;
    else if constexpr (std::is_same_v<V, QDateTime>)
        return VLValueType::Date;
    else if constexpr (std::is_same_v<V, QByteArray>)
        return VLValueType::Data;
    else if constexpr (std::is_same_v<V, QUrl>)
        return VLValueType::URL;
    else if constexpr (std::is_same_v<V, QVariantList>)
        return VLValueType::Array;
    else {
        static_assert(std::is_same_v<V, QVariantMap>, "no property-list form for this type");
        return VLValueType::Dictionary;
    }
}

// The stored form of a value: null for an absent string, date, data or URL.
template <typename V> QVariant storedValue(const V &value)
{
    if constexpr (std::is_same_v<V, QString> || std::is_same_v<V, QByteArray>)
        return value.isNull() ? QVariant::fromValue(nullptr) : QVariant(value);
    else if constexpr (std::is_same_v<V, QDateTime>)
        return value.isValid() ? QVariant(value) : QVariant::fromValue(nullptr);
    else if constexpr (std::is_same_v<V, QUrl>)
        return value.isEmpty() ? QVariant::fromValue(nullptr) : QVariant(value);
    else if constexpr (std::is_integral_v<V> && !std::is_same_v<V, bool>)
        return QVariant(static_cast<qint64>(value));
    else
        return QVariant(value);
}

} // namespace VLPropertyKeyDetail

// A property read and written through a class's getter and setter.
template <typename T, typename R, typename P>
VLPropertyKey vlProperty(const QString &key, R (T::*getter)() const, void (T::*setter)(P))
{
    using V = std::decay_t<R>;
    static_assert(std::is_same_v<V, std::decay_t<P>>, "getter and setter disagree on the type");
    return VLPropertyKey{
        key,
        VLPropertyKeyDetail::valueTypeOf<V>(),
        [getter](const VLLibraryObject &object) {
            return VLPropertyKeyDetail::storedValue<V>((static_cast<const T &>(object).*getter)());
        },
        [setter](VLLibraryObject &object, const QVariant &value) {
            (static_cast<T &>(object).*setter)(value.value<V>());
        },
    };
}
