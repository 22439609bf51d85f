#pragma once

#include <QVariant>

// A file shown by its name.
namespace VLFileDisplayNameTransformer {

// The file's name without its folders; none for no or an empty path.
QVariant transformedValue(const QVariant &value);

} // namespace VLFileDisplayNameTransformer
