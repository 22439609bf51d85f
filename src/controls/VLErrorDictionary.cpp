/*
 * Finds single values in nested error dictionaries and flattens whole ones into lists, the
 * recursive walk handing one output list down through every level so that errors are appended in
 * the order they are met.
 */
#include "VLErrorDictionary.h"

#include <QMetaType>

namespace VLErrorDictionary {

namespace {

const QString ControllerSelectionPrefix = QStringLiteral("selection.");

void appendErrorsOfDictionary(const VLValidationErrors &errors, QList<VLError> &list)
{
    // QVariantMap iterates in ascending key order.
    for (const QVariant &value : errors) {
        if (value.metaType() == QMetaType::fromType<QVariantMap>()) {
            appendErrorsOfDictionary(value.toMap(), list);
            continue;
        }
        const VLError error = errorFromValue(value);
        if (!error.isNull())
            list.append(error);
    }
}

} // namespace

QVariant valueAtKeyPath(const VLValidationErrors &errors, const QString &keyPath)
{
    QStringView path(keyPath);
    if (path.startsWith(ControllerSelectionPrefix))
        path = path.mid(ControllerSelectionPrefix.size());
    QVariant value = errors;
    // For "image.url" the first pass leaves the dictionary under "image" in the variable, and the
    // second leaves the entry under "url".
    for (const QStringView key : path.split(u'.')) {
        if (value.metaType() != QMetaType::fromType<QVariantMap>())
            return {};
        // Held separately, so that the iterator stays valid while the variable that contained the
        // dictionary is overwritten below.
        const QVariantMap dictionary = value.toMap();
        const auto found = dictionary.constFind(key.toString());
        if (found == dictionary.constEnd())
            return {};
        value = *found;
    }
    return value;
}

VLError errorFromValue(const QVariant &value)
{
    if (value.metaType() != QMetaType::fromType<VLError>())
        return {};
    return value.value<VLError>();
}

QList<VLError> errorsFromDictionary(const VLValidationErrors &errors)
{
    QList<VLError> list;
    appendErrorsOfDictionary(errors, list);
    return list;
}

} // namespace VLErrorDictionary
