#pragma once

#include <QVariant>

// An item template's type shown as its kind: "Custom Template" (a feed's own or a saved one), "Standard
// Template", "Default Template".
namespace VLTemplateTypeStringTransformer {

// The kind's name for types 0 to 3; none for any other number.
QVariant transformedValue(const QVariant &value);

} // namespace VLTemplateTypeStringTransformer
