#pragma once

#include <QChar>
#include <QtGlobal>

// What an edit of the description costs in colouring. Only "<" and ">" open or close a tag, so any other
// typed character keeps the colours it was given; everything longer waits for one pass shortly after.
namespace VLSyntaxColoringTrigger {

enum class Pass { None, VisibleNow, WholeTextLater };

// The pass for an edit that left `addedLength` new characters; `added` is the first of them.
Pass passForEdit(qsizetype addedLength, QChar added);

} // namespace VLSyntaxColoringTrigger
