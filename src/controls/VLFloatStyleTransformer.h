#pragma once

#include <QVariant>

// A CSS float keyword as the index of its pop-up: none, left, right.
namespace VLFloatStyleTransformer {

// 1 for exactly "left", 2 for exactly "right", else 0.
QVariant transformedValue(const QVariant &value);
// "left" for 1, "right" for 2, none for any other index.
QVariant reverseTransformedValue(const QVariant &value);

} // namespace VLFloatStyleTransformer
