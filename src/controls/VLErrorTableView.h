#pragma once

#include "controls/VLErrorRowHeights.h"
#include "platform/VLError.h"

#include <QTableView>
#include <QTimer>

class VLErrorListModel;

// The table of an error panel: one row per error, the description beside the failure reason, both wrapped
// in the small font. Each row is as high as its longer text; resizing a column measures the rows again.
class VLErrorTableView : public QTableView
{
    Q_OBJECT

public:
    explicit VLErrorTableView(QWidget *parent = nullptr);

    VLErrorListModel *errorsModel() const { return m_model; }
    const QList<VLError> &errors() const;
    // Replaces the rows and sets their heights.
    void setErrors(const QList<VLError> &errors);

    // The row's height for the current column widths.
    int heightOfRow(int row);
    // Sets the height of every row.
    void updateRowHeights();
    const VLErrorRowHeights &rowHeights() const { return m_rowHeights; }

private:
    VLErrorListModel *m_model;
    VLErrorRowHeights m_rowHeights;
    // Dragging a column resizes its neighbour too: the rows are measured once for both.
    QTimer m_columnResizeTimer;
};
