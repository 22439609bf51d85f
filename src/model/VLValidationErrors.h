#pragma once

#include "platform/VLError.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

// The one form in which every model object reports what is wrong with it: the key of each faulty field
// (as the windows bind it: "title", "link", "guid" ...) mapped to a VLError, or, for a sub-object or a
// collection of them, to a nested dictionary of the same form. An object's isValid only adds to the
// dictionary; callers empty it first when they want a fresh result.
using VLValidationErrors = QVariantMap;

namespace VLValidation {

inline void addError(VLValidationErrors &errors, const QString &key, const VLError &error)
{
    errors.insert(key, QVariant::fromValue(error));
}

// The error stored under the key, or a null error when the key holds none (or holds a dictionary).
inline VLError errorForKey(const VLValidationErrors &errors, const QString &key)
{
    return errors.value(key).value<VLError>();
}

// The nested dictionary stored under the key; empty when there is none.
inline VLValidationErrors errorsForKey(const VLValidationErrors &errors, const QString &key)
{
    return errors.value(key).toMap();
}

} // namespace VLValidation
