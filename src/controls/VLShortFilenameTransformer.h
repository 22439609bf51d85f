#pragma once

#include <QVariant>

// A path shown short: its folder with the home folder written "~", then the file's name.
namespace VLShortFilenameTransformer {

// "~/folder/name" for a path inside the home folder; none for no or an empty path.
QVariant transformedValue(const QVariant &value);
// The path with a leading "~" expanded to the home folder.
QVariant reverseTransformedValue(const QVariant &value);

} // namespace VLShortFilenameTransformer
