#pragma once

#include "platform/VLError.h"

#include <QFont>
#include <QList>

// The heights of the rows of an error list: the larger of the description wrapped at the description
// column's text width and the failure reason wrapped at the reason column's, plus room above and below.
// Each row is measured once for a pair of widths, so painting and scrolling measure nothing.
class VLErrorRowHeights
{
public:
    // Space above and below the text of a row, together.
    static constexpr int VerticalPadding = 8;

    // Forgets every measured height.
    void setErrors(const QList<VLError> &errors);
    void setFont(const QFont &font);
    const QFont &font() const { return m_font; }

    int heightOfRow(qsizetype row, int descriptionWidth, int reasonWidth);
    // How many rows were measured since the errors were set; for the benchmark.
    qint64 measurementCount() const { return m_measurementCount; }

private:
    struct MeasuredRow
    {
        int descriptionWidth = -1;
        int reasonWidth = -1;
        int height = 0;
    };

    QList<VLError> m_errors;
    QList<MeasuredRow> m_rows;
    QFont m_font;
    qint64 m_measurementCount = 0;
};
