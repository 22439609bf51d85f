#pragma once

#include "model/VLValidationErrors.h"

#include <QList>
#include <QString>
#include <QVariant>

// Reading the model's error dictionaries for display: the value a warning button's key path reaches, and
// every error of a dictionary as one flat list. Entries that are neither errors nor dictionaries are
// skipped wherever errors are expected.
namespace VLErrorDictionary {

// The value at the key path ("title", "image.url"; a leading "selection." is the controller's own and is
// ignored), walking through nested dictionaries; none when a key is missing or a step before the last is
// not a dictionary.
QVariant valueAtKeyPath(const VLValidationErrors &errors, const QString &keyPath);
// The error the value holds; a null error for anything else (a string, a number, a dictionary).
VLError errorFromValue(const QVariant &value);

// Every error of the dictionary at any depth, depth first; the keys of one dictionary in ascending order,
// so that the same errors always read the same way.
QList<VLError> errorsFromDictionary(const VLValidationErrors &errors);

} // namespace VLErrorDictionary
