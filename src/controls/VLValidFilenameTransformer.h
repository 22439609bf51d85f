#pragma once

#include <QVariant>

// A typed name made fit for a local file.
namespace VLValidFilenameTransformer {

// The name sanitised: trimmed, a leading "." and every "/", ":" and "~" made "-", cut at the first line
// break.
QVariant transformedValue(const QVariant &value);
// The name unchanged.
QVariant reverseTransformedValue(const QVariant &value);

} // namespace VLValidFilenameTransformer
