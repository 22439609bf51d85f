#pragma once

#include "controls/VLOutlineView.h"

#include <QPointer>

class VLSidebarOutlineDelegate;

// The sidebar's outline of folders and feeds. A click on a row's status button that has an action goes to
// the button alone, and so does a click on a row's progress indicator; a click on empty space clears the selection; the keyboard focus is taken only when the
// delegate allows it, and a refused focus goes back to the widget that had it.
class VLSidebarOutlineView : public VLOutlineView
{
    Q_OBJECT

public:
    explicit VLSidebarOutlineView(QWidget *parent = nullptr);
    // Stops hearing of focus changes first: destroying the widgets gives the focus away, and that news
    // must not reach a view that is half gone.
    ~VLSidebarOutlineView() override;

    // The delegate when it is a sidebar delegate.
    VLSidebarOutlineDelegate *sidebarDelegate() const;

    // The rectangle of the row's status button or progress indicator, in the viewport's coordinates.
    QRect accessoryRect(const QModelIndex &index) const;

    // Whether the outline's Paste can run now; Cut and Copy never can (rows are dragged, not cut).
    bool validateAction(const QByteArray &action) const;

signals:
    // The row's status button was clicked; the rectangle is in the viewport's coordinates.
    void statusButtonClicked(const QModelIndex &index, const QRect &buttonRect);
    // The progress indicator of a publishing feed's row was clicked; the row is not selected.
    void progressIndicatorClicked(const QModelIndex &index);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    // Cut and Copy do nothing; Paste goes to the delegate.
    void keyPressEvent(QKeyEvent *event) override;
    // A row leaves as a copy only: a file manager must never move a library file away. Inside the
    // outline the drop of a row is a move whatever the drag's operation says.
    void startDrag(Qt::DropActions supportedActions) override;

private:
    void pasteFromClipboard();
    void focusDidChange(QWidget *oldWidget, QWidget *newWidget);
};
