#pragma once

#include "platform/VLError.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

class QLabel;
class QTableView;
class VLCalloutView;
class VLErrorMessageWindow;

// The one callout of the process that explains a validation error beside the control it concerns: the
// error's description as a title line, its failure reason below, sized to the two texts and pointing at a
// rectangle of a view. It fades away as soon as the user does anything else: another window becomes
// active, Escape, the anchor's window closes or is minimised, or the list holding the anchor scrolls.
class VLErrorMessagePopupPanel : public QObject
{
    Q_OBJECT

public:
    static VLErrorMessagePopupPanel &sharedPanel();

    VLErrorMessagePopupPanel();
    ~VLErrorMessagePopupPanel() override;

    VLError error() const { return m_error; }
    void setError(const VLError &error);

    // Points at the whole view (at the screen's corner when the view is null).
    void showPanelToPopupFromView(QWidget *view, const VLError &error);
    // Points at the cell where the row and the column cross.
    void showPanelToPopupFromTableView(QTableView *tableView, int row, int column, const VLError &error);
    // Points at the rectangle, given in the view's coordinates. An open callout only takes the new texts; a
    // hidden or fading one is sized, placed and shown afresh.
    void showPanelToPopupFromRect(const QRect &rect, QWidget *view, const VLError &error);

    // Sizes the window to the current error's texts; nothing without an error.
    void resizeWindowToFit();

    VLErrorMessageWindow *window() const { return m_window; }
    VLCalloutView *calloutView() const { return m_calloutView; }
    QLabel *titleField() const { return m_titleField; }
    QLabel *messageField() const { return m_messageField; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void observeAnchor(QWidget *view);
    void stopObservingAnchor();

    VLError m_error;
    VLErrorMessageWindow *m_window;
    VLCalloutView *m_calloutView;
    QLabel *m_titleField;
    QLabel *m_messageField;
    // One anchor is observed at a time; each showing replaces the observations of the one before.
    QPointer<QWidget> m_anchorWindow;
    QList<QMetaObject::Connection> m_scrollConnections;
};
