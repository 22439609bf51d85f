#pragma once

#include "VLActivityJob.h"

#include <QWidget>

class QLayout;
class VLActivityView;

// The base of the activity window's rows: the job it shows and the background of every second row. A row
// shows one view at a time and is as high as that view.
class VLActivityItemView : public QWidget
{
    Q_OBJECT

public:
    explicit VLActivityItemView(QWidget *parent = nullptr);

    const VLActivityJob &job() const { return m_job; }
    // Subclasses follow the job from here on.
    virtual void setJob(const VLActivityJob &job) { m_job = job; }

    bool drawsAlternatingBackground() const { return m_drawsAlternatingBackground; }
    void setDrawsAlternatingBackground(bool draws);

    // The view that stacks the row; none before it is added.
    VLActivityView *activityView() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // Shows the view as the row's only content and makes the row as high as it; the window refits.
    void showView(QWidget *view);
    QWidget *shownView() const { return m_shownView; }
    // The margins and spacing of the rows' views, which must fit their texts and controls in a row's height.
    static void setRowLayoutMargins(QLayout *layout);
    // Takes the job and this row out of the activity view.
    void removeFromActivityView();

private:
    VLActivityJob m_job;
    bool m_drawsAlternatingBackground = false;
    QWidget *m_shownView = nullptr;
};
