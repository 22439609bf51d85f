#pragma once

#include <QMenu>
#include <QPointer>
#include <QTreeView>

class QLineEdit;
class VLOutlineViewDelegate;

// The base of the program's tree lists: hands Enter and Ctrl+Delete to its delegate, selects the row
// under a context click before its menu opens, and starts renaming a row, or editing a line edit of a cell
// widget, only once the row is selected.
class VLOutlineView : public QTreeView
{
    Q_OBJECT

public:
    explicit VLOutlineView(QWidget *parent = nullptr);

    // Not owned; the delegate clears itself before it goes.
    VLOutlineViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(VLOutlineViewDelegate *delegate) { m_delegate = delegate; }

    // The context menu; not owned.
    QMenu *menu() const { return m_menu; }
    void setMenu(QMenu *menu) { m_menu = menu; }

    // Selects the row at the point (in the viewport's coordinates) alone unless it is the selected row,
    // then answers the menu to show.
    QMenu *menuForEvent(const QPoint &position);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchCellWidget(QWidget *widget);
    // The viewport's child (the cell widget) that holds the widget.
    QWidget *cellWidgetOf(QWidget *widget) const;
    // A line edit of a cell widget edits only in a selected row.
    bool mayEditFieldInCell(QLineEdit *field) const;

    VLOutlineViewDelegate *m_delegate = nullptr;
    QPointer<QMenu> m_menu;
};
