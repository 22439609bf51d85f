#pragma once

#include "controls/VLTableView.h"
#include "controls/VLTableViewDelegate.h"

#include <QByteArray>
#include <QPointer>

class QClipboard;

// The table of every item list. Return or Enter, Delete and Space (both through the program's table,
// Space with or without Shift), Cut, Copy and Paste and touchpad swipes become calls of its delegate, the
// list's controller, which it asks by name and may lack:
//   tableViewEnterKeyPressed(), tableViewDeleteSelection(), tableViewSpaceKeyPressed(bool shiftKeyDown),
//   tableViewSwipeWithDelta(QPointF),
//   tableViewCutSelectedItemsToPasteboard(QClipboard*), tableViewCopySelectedItemsToPasteboard(QClipboard*),
//   tableViewPasteDataFromPasteboard(QClipboard*) and their predicates
//   tableViewCanCutSelectedItemsToPasteboard, tableViewCanCopySelectedItemsToPasteboard,
//   tableViewCanPasteDataFromPasteboard (each taking the clipboard, answering bool).
// It also keeps a placeholder view centred over itself and keeps its column layout under an autosave name.
class VLItemsTableView : public VLTableView, private VLTableViewDelegate
{
    Q_OBJECT

public:
    // The identifier of the publication-date column, as its header's Qt::UserRole data gives it.
    static const QString DatePublishedColumnIdentifier;

    explicit VLItemsTableView(QWidget *parent = nullptr);

    QObject *delegate() const { return m_delegate; }
    void setDelegate(QObject *delegate) { m_delegate = delegate; }

    QWidget *placeholderView() const { return m_placeholderView; }
    // Adds the view over the table, centred.
    void setPlaceholderView(QWidget *view);

    // Restores the stored column layout and stores it again whenever it changes. Call once the model is
    // set: the "DatePublished" column then shows short dates and times, wrapped.
    void setAutosaveName(const QString &name);
    const QString &autosaveName() const { return m_autosaveName; }
    static QString datePublishedText(const QDateTime &date);

    // Whether a drag held over the list drops on the whole list (shown as a frame round the viewport).
    bool highlightsWholeTable() const { return m_highlightsWholeTable; }

    // Whether the edit command of that name ("cut", "copy", "paste") can run; any other is enabled.
    bool validateAction(const QByteArray &action) const;

public slots:
    void cut();
    void copy();
    void paste();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // Drags and drops do what the list's controller proposes (see VLItemsListModel): a reorder moves
    // between rows, everything else copies onto the whole list.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The program's table hands Delete and Space to these, which pass them on to the list's controller.
    bool tableViewDeleteSelection(VLTableView *) override;
    bool tableViewSpaceKeyPressed(VLTableView *, bool shiftKeyDown) override;
    void centerPlaceholderView();
    void saveColumnLayout() const;
    // Calls the delegate's method by its signature; false when the delegate lacks it.
    bool callDelegate(const char *signature, QGenericArgument argument = QGenericArgument()) const;
    void sendEditCommand(const char *signature);
    // The controller's operation for the drag, made the event's drop action when the drag allows it.
    Qt::DropAction adoptDropOperation(QDropEvent *event);
    void setHighlightsWholeTable(bool highlights);

    QPointer<QObject> m_delegate;
    QPointer<QWidget> m_placeholderView;
    QString m_autosaveName;
    bool m_highlightsWholeTable = false;
};
