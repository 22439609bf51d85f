#pragma once

#include "VLActivityJob.h"

#include <QStyle>
#include <QWidget>

class QLabel;
class QLayout;
class QPushButton;
class QToolButton;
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
    // The visible view's controls.
    QWidget *currentView() const { return shownView(); }

protected:
    // A failed job's view and the controls the row connects.
    struct RowErrorView
    {
        QWidget *view = nullptr;
        QLabel *messageLabel = nullptr;
        QLabel *informativeLabel = nullptr;
        QPushButton *retryButton = nullptr;
        QToolButton *dismissButton = nullptr;
    };

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // Shows the view as the row's only content and makes the row as high as it; the window refits.
    void showView(QWidget *view);
    QWidget *shownView() const { return m_shownView; }
    // The margins and spacing of the rows' views, which must fit their texts and controls in a row's height.
    static void setRowLayoutMargins(QLayout *layout);
    // A label of a row's view that shows its text as it is.
    static QLabel *makeRowLabel(QWidget *parent);
    static QToolButton *makeRowToolButton(QWidget *parent, QStyle::StandardPixmap icon, const QString &toolTip,
                                          const QString &name);
    // The message in bold over the word-wrapped description, beside a button that runs the job again and one
    // that dismisses the row; as high as a failed job's row, hidden until shown.
    static RowErrorView makeRowErrorView(QWidget *parent, const QString &name, const QString &retryText,
                                         const QString &retryName);
    // Takes the job and this row out of the activity view.
    void removeFromActivityView();

private:
    VLActivityJob m_job;
    bool m_drawsAlternatingBackground = false;
    QWidget *m_shownView = nullptr;
};
