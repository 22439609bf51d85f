#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

// The equality test of the model's undoable setters, made on the new value: a missing new value is never
// equal to the stored one, so that clearing a field always takes effect and records an undo step. Null and
// empty strings are different values here.
namespace VLSetterEquality {

inline bool isSameValue(const QString &value, const QString &current)
{
    return !value.isNull() && !current.isNull() && value == current;
}

inline bool isSameValue(const QUrl &value, const QUrl &current)
{
    return !value.isEmpty() && value == current;
}

inline bool isSameValue(const QDateTime &value, const QDateTime &current)
{
    return value.isValid() && value == current;
}

} // namespace VLSetterEquality
