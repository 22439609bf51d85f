#pragma once

#include "VLActivityJob.h"
#include "VLActivityLayout.h"

#include <QHash>
#include <QList>
#include <QWidget>

class VLActivityItemView;

// The activity window's content: one row per job, stacked from the top in the order of addition, and the
// window kept as high as the rows. "No jobs in progress" stands in the empty view.
class VLActivityView : public QWidget
{
    Q_OBJECT

public:
    explicit VLActivityView(QWidget *parent = nullptr);

    // The jobs that have rows, in the order of addition.
    QList<VLActivityJob> jobs() const;
    bool hasJob(const void *jobObject) const { return m_rowOfJob.contains(jobObject); }
    VLActivityItemView *rowOfJob(const void *jobObject) const { return m_rowOfJob.value(jobObject); }
    // The rows top to bottom.
    const QList<VLActivityItemView *> &itemViews() const { return m_rows; }

    // Adds the job's row below the last one; a job that has a row already gets none.
    void addJob(const VLActivityJob &job);
    // Takes the job's row away; the window refits while rows remain.
    void removeJob(const void *jobObject);
    // Takes the row of a job that ended away; the window may hide now, as after a manager's removal.
    void removeEndedJob(const void *jobObject);
    // A row took the height of another of its views.
    void setRowHeight(VLActivityItemView *row, int height);
    // Makes the window as high as the rows, keeping its top edge on the screen.
    void adjustWindowToFit();

    static QString emptyText();

signals:
    void endedJobDidLeave();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    VLActivityItemView *makeRow(const VLActivityJob &job);
    void placeRowsFrom(qsizetype index);

    VLActivityLayout m_layout;
    QList<VLActivityItemView *> m_rows;
    QHash<const void *, VLActivityItemView *> m_rowOfJob;
};
