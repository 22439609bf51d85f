#pragma once

#include <QVariant>

// The colour of a file's name: plain while the file exists, red when it is missing.
namespace VLFileExistsColorTransformer {

// The palette's text colour for true, red for false.
QVariant transformedValue(const QVariant &value);

} // namespace VLFileExistsColorTransformer
