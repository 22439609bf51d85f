#pragma once

#include <QWidget>

class QToolButton;
class QVariantAnimation;

// A section of a window whose detail area below its header can be shown or hidden. Showing it makes the whole
// window taller by the detail's height with the window's top edge kept in place, so the controls above the
// section stay where they are and those below it move down with the window's bottom edge; hiding it shrinks
// the window back. The detail slides in from under the header while the window grows.
class VLPublishDisclosureView : public QWidget
{
    Q_OBJECT

public:
    explicit VLPublishDisclosureView(const QString &title, QWidget *parent = nullptr);

    // Takes the detail area out of wherever it was and hosts it, hidden, under the header.
    void setDetailView(QWidget *detailView);
    QWidget *detailView() const { return m_detailView; }
    // Checked while the detail is visible.
    QToolButton *disclosureButton() const { return m_disclosureButton; }

    bool detailVisible() const { return m_detailVisible; }
    // The flag alone: nothing is shown, hidden or moved.
    void setDetailVisible(bool detailVisible) { m_detailVisible = detailVisible; }

    // How long the window takes to grow or shrink; 0 changes it at once.
    void setAnimationDuration(int milliseconds) { m_animationDuration = milliseconds; }

public slots:
    // Shows or hides the detail, growing or shrinking the window by its height.
    void toggleDetailVisible();
    // The same change inside the window, which keeps its size: the views around the section make room.
    void toggleDetailWithoutAnimation();

signals:
    // After a toggle has run to its end: the window has its new size and the detail its new visibility.
    void detailVisibleChanged(bool detailVisible);

private:
    // The height change of the toggle about to run, and the first steps of either toggle.
    int beginToggle();
    void setClipHeight(int height);
    void finishToggle();

    QToolButton *m_disclosureButton = nullptr;
    QWidget *m_clipView = nullptr;
    QWidget *m_detailView = nullptr;
    QVariantAnimation *m_animation = nullptr;
    bool m_detailVisible = false;
    int m_animationDuration = 200;
};
