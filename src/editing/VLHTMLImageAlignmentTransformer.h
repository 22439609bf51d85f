#pragma once

#include <QVariant>

// An image's "align" keyword as the index of the image sheet's ten-item pop-up: none, "top", "middle",
// "bottom", "left", "right", "texttop", "absmiddle", "baseline", "absbottom".
namespace VLHTMLImageAlignmentTransformer {

// The keyword's index; 0 for none or a keyword not in the list.
QVariant transformedValue(const QVariant &value);
// The keyword at the index; none for 0 and for an index outside the list.
QVariant reverseTransformedValue(const QVariant &value);

} // namespace VLHTMLImageAlignmentTransformer
