#pragma once

#include "VLItemStatusIndicator.h"

#include <QColor>
#include <QPalette>
#include <QRect>
#include <QString>
#include <QStringList>

class QAbstractItemModel;
class QEvent;
class QAbstractItemView;
class QFont;
class QSize;
class QHelpEvent;
class QModelIndex;
class QPainter;
class QStyleOptionViewItem;
class VLFeedItem;

// What the painting delegates of the item lists share: the row's item, its colours, plain text, the status
// mark and the error popup the mark opens. Item text is always drawn as plain text.
namespace VLItemCellPainting {

// The row's item; none on a header row.
VLFeedItem *itemAt(const QModelIndex &index);

// A selected row: its texts take the highlighted text colour.
bool isEmphasised(const QStyleOptionViewItem &option);
// The colour of the role (Text, Highlight for the accent, PlaceholderText for secondary text) on the row;
// every role is the highlighted text colour on an emphasised row.
QColor textColor(const QStyleOptionViewItem &option, QPalette::ColorRole role);
// The row's background as the style draws it, without text.
void drawBackground(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index);
// The text as one line shows it in the width, elided at the right.
QString elidedLine(const QString &text, const QFont &font, int width);
// A line made by elidedLine or wrappedLines, as it stands.
void drawShownLine(QPainter *painter, const QRect &rect, const QString &shown, const QFont &font,
                   const QColor &color, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
// The text on one line, elided at the right.
void drawLine(QPainter *painter, const QRect &rect, const QString &text, const QFont &font,
              const QColor &color, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
// The lines of the text wrapped at words over as many lines as fit in the size, the last one elided.
QStringList wrappedLines(const QString &text, const QFont &font, const QSize &size);
// Lines made by wrappedLines, one under the other from the rectangle's top.
void drawShownLines(QPainter *painter, const QRect &rect, const QStringList &lines, const QFont &font,
                    const QColor &color);
// The text wrapped at words over as many lines as fit in the rectangle, the last one elided.
void drawWrapped(QPainter *painter, const QRect &rect, const QString &text, const QFont &font,
                 const QColor &color);
// The mark, centred in the rectangle: a template image in the colour, any other in its own colours.
void drawIndicator(QPainter *painter, const VLItemStatusIndicator &indicator, const QRect &rect,
                   const QColor &color);

// The item's validation errors as its feed found them.
VLValidationErrors validationErrorsOfItem(const VLFeedItem &item);
// The mark of an item row of the portrait and seasons lists: the warning for validation errors, else the
// item's status when shown.
VLItemStatusIndicator indicatorForItem(VLFeedItem &item, bool showStatus, bool emphasised);
// A release of the left button on a warning mark opens the item's errors in the error popup, pointing at
// the mark; true when it did.
bool showItemErrorOnClick(const QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index,
                          const QRect &markRect);

// A tooltip request over a shown mark shows the mark's tooltip; true when it did.
bool showIndicatorToolTip(QHelpEvent *event, QAbstractItemView *view, const QRect &markRect,
                          const VLItemStatusIndicator &indicator);

} // namespace VLItemCellPainting
