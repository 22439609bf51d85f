#pragma once

#include <QVariant>

// A date shown as short date and short time text of the user's locale.
namespace VLTimeDateFormatTransformer {

// The local date and time in the locale's short format; none for no date.
QVariant transformedValue(const QVariant &value);

} // namespace VLTimeDateFormatTransformer
