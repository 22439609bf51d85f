/*
 * Shows errors in a two-column table whose rows are as tall as their wrapped texts. New errors set
 * the row heights at once, while a change of column width starts a zero-length timer that sets
 * them from the event loop. Both end in updateRowHeights, which takes the heights from
 * m_rowHeights, so rows whose widths are unchanged are not measured again.
 */
#include "VLErrorTableView.h"

#include "controls/VLErrorCellDelegate.h"
#include "controls/VLErrorListModel.h"

#include <QHeaderView>

namespace {

// The small size of the desktop's font beside its regular one, as 11 points stand to 13.
constexpr qreal ErrorTableSmallFontRatio = 11.0 / 13.0;

QFont smallFontOf(QFont font)
{
    // A font set in pixels reports a point size of -1. 13 points become 11; 16 pixels become
    // 13.54, rounded to 14.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * ErrorTableSmallFontRatio);
    else
        font.setPixelSize(qRound(font.pixelSize() * ErrorTableSmallFontRatio));
    return font;
}

} // namespace

VLErrorTableView::VLErrorTableView(QWidget *parent) : QTableView(parent), m_model(new VLErrorListModel(this))
{
    const QFont smallFont = smallFontOf(font());
    // Measured for the screen the rows are drawn on, whose resolution may differ from the default one.
    m_rowHeights.setFont(QFont(smallFont, viewport()));
    setModel(m_model);
    setItemDelegate(new VLErrorCellDelegate(smallFont, this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setStretchLastSection(true);
    // Needs the model set above: without one the header has no sections to resize.
    horizontalHeader()->resizeSection(VLErrorListModel::ErrorDescription, 260);

    m_columnResizeTimer.setSingleShot(true);
    // Several columns can change width in one go; restarting the timer folds their signals into a
    // single pass over the rows.
    m_columnResizeTimer.setInterval(0);
    connect(&m_columnResizeTimer, &QTimer::timeout, this, &VLErrorTableView::updateRowHeights);
    connect(horizontalHeader(), &QHeaderView::sectionResized, &m_columnResizeTimer,
            qOverload<>(&QTimer::start));
}

const QList<VLError> &VLErrorTableView::errors() const
{
    return m_model->errors();
}

void VLErrorTableView::setErrors(const QList<VLError> &errors)
{
    // Model and height store must hold the same list before updateRowHeights walks the rows of one
    // and asks the other for their heights.
    m_model->setErrors(errors);
    m_rowHeights.setErrors(errors);
    updateRowHeights();
}

int VLErrorTableView::heightOfRow(int row)
{
    return m_rowHeights.heightOfRow(
        row, VLErrorCellDelegate::textWidthForColumnWidth(columnWidth(VLErrorListModel::ErrorDescription)),
        VLErrorCellDelegate::textWidthForColumnWidth(columnWidth(VLErrorListModel::ErrorReason)));
}

void VLErrorTableView::updateRowHeights()
{
    m_columnResizeTimer.stop();
    const int rows = m_model->rowCount();
    for (int row = 0; row < rows; ++row)
        setRowHeight(row, heightOfRow(row));
}
