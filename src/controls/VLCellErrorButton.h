#pragma once

#include <QRect>

class QEvent;
class QPainter;
class QPalette;

// The warning button that list cells draw at the right end of a row whose item has errors: where it lies,
// how it is drawn (in the text colour of an unselected row, so that it reads the same in a highlighted row),
// and whether an event is a click on it.
namespace VLCellErrorButton {

constexpr int Size = 16;

// The button of a row with that rectangle, the margin away from its right edge, centred vertically.
QRect rectInRow(const QRect &rowRect, int rightMargin);
void paint(QPainter *painter, const QRect &buttonRect, const QPalette &palette);
// A left-button release inside the button.
bool isClick(const QEvent *event, const QRect &buttonRect);

} // namespace VLCellErrorButton
