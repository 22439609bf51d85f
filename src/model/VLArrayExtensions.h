#pragma once

#include <QList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

// Lookups in lists that the program needs in many places.
namespace VLArrayExtensions {

// The elements that are instances of T or of a subclass of T, in order.
template <typename T, typename Objects>
QList<std::shared_ptr<T>> arrayOfObjectsOfClass(const Objects &objects)
{
    QList<std::shared_ptr<T>> matches;
    for (const auto &object : objects) {
        if (auto match = std::dynamic_pointer_cast<T>(object))
            matches.append(std::move(match));
    }
    return matches;
}

// The first element that is a dictionary with the same keys and equal values, or nothing.
inline std::optional<QVariantMap> dictionaryEqualToDictionary(const QVariantList &array,
                                                              const QVariantMap &dictionary)
{
    for (const QVariant &element : array) {
        if (element.typeId() == QMetaType::QVariantMap && element.toMap() == dictionary)
            return element.toMap();
    }
    return std::nullopt;
}

} // namespace VLArrayExtensions
