#pragma once

#include <QList>
#include <QMenu>
#include <QPointer>
#include <QTableView>

#include <functional>

class VLTableViewDelegate;

// The base of the program's tables: hands Delete, Enter and Space to its delegate, selects the row under a
// context click before its menu opens unless the row is already among the selected ones, and brings itself
// into view when it gains the keyboard focus inside a scrolling pane.
class VLTableView : public QTableView
{
    Q_OBJECT

public:
    explicit VLTableView(QWidget *parent = nullptr);

    // Not owned; the delegate clears itself before it goes.
    VLTableViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(VLTableViewDelegate *delegate) { m_delegate = delegate; }

    // The context menu; not owned.
    QMenu *menu() const { return m_menu; }
    void setMenu(QMenu *menu) { m_menu = menu; }

    // Selects the row at the point (in the viewport's coordinates) alone unless it is selected already, then
    // answers the menu to show.
    QMenu *menuForEvent(const QPoint &position);

    // Takes the text of the cell being edited into the model and closes its editor; nothing when no cell
    // is being edited.
    void commitEditingCell();
    // Whether the cell's editor is open.
    bool isEditingIndex(const QModelIndex &index) const
    {
        return state() == EditingState && index.isValid() && currentIndex() == index;
    }

    // There is no disappearing effect for deleted rows on this desktop: the completion runs at once, so that
    // callers that delete from it go on as they would after the effect.
    void showDeleteAnimation(const std::function<void()> &completion);
    void showDeleteAnimationForRows(const QList<int> &rows, const std::function<void()> &completion);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    VLTableViewDelegate *m_delegate = nullptr;
    QPointer<QMenu> m_menu;
};
