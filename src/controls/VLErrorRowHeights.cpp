/*
 * Measures wrapped row heights on demand and remembers them. heightOfRow compares the widths it is
 * given with those stored for the row and measures again only when they differ. Setting errors or
 * a font replaces the store with unmeasured rows, one per error.
 */
#include "VLErrorRowHeights.h"

#include "model/VLStringFormatting.h"

#include <cmath>

void VLErrorRowHeights::setErrors(const QList<VLError> &errors)
{
    m_errors = errors;
    // Fresh rows hold widths of -1, so the first request with ordinary widths measures them.
    m_rows = QList<MeasuredRow>(errors.size());
    m_measurementCount = 0;
}

void VLErrorRowHeights::setFont(const QFont &font)
{
    m_font = font;
    m_rows = QList<MeasuredRow>(m_errors.size());
}

int VLErrorRowHeights::heightOfRow(qsizetype row, int descriptionWidth, int reasonWidth)
{
    if (row < 0 || row >= m_errors.size())
        return VerticalPadding;
    MeasuredRow &measured = m_rows[row];
    if (measured.descriptionWidth != descriptionWidth || measured.reasonWidth != reasonWidth) {
        const VLError &error = m_errors.at(row);
        const qreal descriptionHeight =
            VLString::heightOfStringWithMaxWidth(error.localizedDescription(), descriptionWidth, m_font);
        const qreal reasonHeight =
            VLString::heightOfStringWithMaxWidth(error.localizedFailureReason(), reasonWidth, m_font);
        // Text heights of 30.2 and 14 give 31 + 8 = 39; rounding up keeps the last line from being
        // cut.
        measured = {descriptionWidth, reasonWidth,
                    int(std::ceil(std::max(descriptionHeight, reasonHeight))) + VerticalPadding};
        ++m_measurementCount;
    }
    return measured.height;
}
