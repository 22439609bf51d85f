/*
 * Turns keys, gestures, edit commands and drags on the item table into calls on its delegate and
 * model. Delegate methods are looked up by signature through Qt's meta-object system, so a
 * delegate implements just the ones it needs. A drag takes its operation from VLItemsListModel
 * before the base class handles the event, and the drop indicator and the frame around the list
 * follow that operation. The table also stores its header layout under an autosave name and keeps
 * a placeholder view centred.
 */
#include "VLItemsTableView.h"

#include "VLItemsListModel.h"

#include "platform/VLUserDefaults.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QLocale>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <cmath>

const QString VLItemsTableView::DatePublishedColumnIdentifier = QStringLiteral("DatePublished");

namespace {

// Formats the dates the model returns through datePublishedText(); a value of another type is
// shown as its string.
class VLDatePublishedItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant &value, const QLocale &) const override
    {
        return value.typeId() == QMetaType::QDateTime ? VLItemsTableView::datePublishedText(value.toDateTime())
                                                      : value.toString();
    }
};

} // namespace

VLItemsTableView::VLItemsTableView(QWidget *parent) : VLTableView(parent)
{
    // The table is its own VLTableView delegate: the delete and space methods below pass the calls
    // on to m_delegate.
    VLTableView::setDelegate(this);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(true);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // Drops insert between rows instead of overwriting the cells under them.
    setDragDropOverwriteMode(false);
    setDropIndicatorShown(true);
    setDefaultDropAction(Qt::MoveAction);
}

// Delete removes the selected items: without a selection there is nothing to hand on.
bool VLItemsTableView::tableViewDeleteSelection(VLTableView *)
{
    if (!selectionModel() || !selectionModel()->hasSelection())
        return false;
    callDelegate("tableViewDeleteSelection()");
    return true;
}

bool VLItemsTableView::tableViewSpaceKeyPressed(VLTableView *, bool shiftKeyDown)
{
    callDelegate("tableViewSpaceKeyPressed(bool)", Q_ARG(bool, shiftKeyDown));
    return true;
}

QString VLItemsTableView::datePublishedText(const QDateTime &date)
{
    // Converted to local time before formatting; an invalid date gives an empty string.
    return date.isValid() ? QLocale().toString(date.toLocalTime(), QLocale::ShortFormat) : QString();
}

void VLItemsTableView::setPlaceholderView(QWidget *view)
{
    m_placeholderView = view;
    // Null only forgets the current view: hiding or deleting it is left to the caller.
    if (!view)
        return;
    // Changing a widget's parent hides it, so the caller has to show the view afterwards.
    view->setParent(this);
    centerPlaceholderView();
}

void VLItemsTableView::centerPlaceholderView()
{
    if (!m_placeholderView)
        return;
    const QSize size = m_placeholderView->size();
    // In a table of 500 by 301 a view of 260 by 80 goes to (120, 110). The floor also rounds down
    // when the view is the larger: a width of 201 gives -29.5, so x is -30.
    m_placeholderView->move(int(std::floor((width() - size.width()) * 0.5)),
                            int(std::floor((height() - size.height()) * 0.5)));
}

void VLItemsTableView::resizeEvent(QResizeEvent *event)
{
    VLTableView::resizeEvent(event);
    centerPlaceholderView();
}

// Call this once the model has its columns: the date delegate is set only on columns that exist
// now, recognised by the identifier in their header's Qt::UserRole data.
void VLItemsTableView::setAutosaveName(const QString &name)
{
    m_autosaveName = name;
    if (QAbstractItemModel *itemModel = model()) {
        for (int column = 0; column < itemModel->columnCount(); ++column) {
            if (itemModel->headerData(column, Qt::Horizontal, Qt::UserRole).toString() ==
                DatePublishedColumnIdentifier)
                setItemDelegateForColumn(column, new VLDatePublishedItemDelegate(this));
        }
    }
    // Applied after the columns are set up, so that the stored layout wins.
    QHeaderView *header = horizontalHeader();
    // With nothing stored the byte array is empty, and restoreState() leaves the header as it is.
    header->restoreState(VLUserDefaults::standardUserDefaults().objectForKey(name).toByteArray());
    // Connected after the restore, so that a first call does not save a layout that is still being
    // restored. The unique connections keep repeated calls from saving several times per change.
    connect(header, &QHeaderView::sectionResized, this, &VLItemsTableView::saveColumnLayout,
            Qt::UniqueConnection);
    connect(header, &QHeaderView::sectionMoved, this, &VLItemsTableView::saveColumnLayout,
            Qt::UniqueConnection);
}

void VLItemsTableView::saveColumnLayout() const
{
    if (!m_autosaveName.isEmpty())
        VLUserDefaults::standardUserDefaults().setObject(horizontalHeader()->saveState(), m_autosaveName);
}

// Returns whether a method was found and invoked, not what the method answered. The direct
// connection runs it before this returns, so arguments need to live only for the call.
bool VLItemsTableView::callDelegate(const char *signature, QGenericArgument argument) const
{
    if (!m_delegate)
        return false;
    const QMetaObject *meta = m_delegate->metaObject();
    const int index = meta->indexOfMethod(QMetaObject::normalizedSignature(signature).constData());
    if (index < 0)
        return false;
    return meta->method(index).invoke(m_delegate.data(), Qt::DirectConnection, argument);
}

bool VLItemsTableView::validateAction(const QByteArray &action) const
{
    const char *signature = nullptr;
    if (action == "cut")
        signature = "tableViewCanCutSelectedItemsToPasteboard(QClipboard*)";
    else if (action == "copy")
        signature = "tableViewCanCopySelectedItemsToPasteboard(QClipboard*)";
    else if (action == "paste")
        signature = "tableViewCanPasteDataFromPasteboard(QClipboard*)";
    else
        return true;
    if (!m_delegate)
        return false;
    const QMetaObject *meta = m_delegate->metaObject();
    // The signatures above are already in normalized form, so they are looked up as they stand.
    const int index = meta->indexOfMethod(signature);
    if (index < 0)
        return false;
    // Stays false if the invocation fails, which leaves the action disabled.
    bool answer = false;
    QClipboard *clipboard = QApplication::clipboard();
    meta->method(index).invoke(m_delegate.data(), Qt::DirectConnection, Q_RETURN_ARG(bool, answer),
                               Q_ARG(QClipboard *, clipboard));
    return answer;
}

void VLItemsTableView::sendEditCommand(const char *signature)
{
    QClipboard *clipboard = QApplication::clipboard();
    // The beep means that no delegate method could be called; a delegate that was called but had
    // nothing to do causes none here.
    if (!callDelegate(signature, Q_ARG(QClipboard *, clipboard)))
        QApplication::beep();
}

void VLItemsTableView::cut()
{
    sendEditCommand("tableViewCutSelectedItemsToPasteboard(QClipboard*)");
}

void VLItemsTableView::copy()
{
    sendEditCommand("tableViewCopySelectedItemsToPasteboard(QClipboard*)");
}

void VLItemsTableView::paste()
{
    sendEditCommand("tableViewPasteDataFromPasteboard(QClipboard*)");
}

void VLItemsTableView::keyPressEvent(QKeyEvent *event)
{
    // The edit keys are taken before the base class sees them, because Qt's item views have their
    // own handling of Copy, which would put the current cell's text on the clipboard.
    if (event == QKeySequence::Cut) {
        cut();
        return;
    }
    if (event == QKeySequence::Copy) {
        copy();
        return;
    }
    if (event == QKeySequence::Paste) {
        paste();
        return;
    }
    // Enter on the numeric keypad carries the keypad modifier; with it masked out, both Enter keys
    // count as unmodified.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool enterKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // With a modifier held, or without a delegate method for it, the key goes on to the base
    // class.
    if (enterKey && modifiers == Qt::NoModifier && callDelegate("tableViewEnterKeyPressed()"))
        return;
    VLTableView::keyPressEvent(event);
}

bool VLItemsTableView::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::SwipeNativeGesture) {
            callDelegate("tableViewSwipeWithDelta(QPointF)", Q_ARG(QPointF, gesture->delta()));
            // A swipe ends here even if the delegate has no method for it; other native gestures
            // go to the base class.
            return true;
        }
    }
    return VLTableView::event(event);
}

// Puts the model's operation on the event in place of the one Qt proposed. If the model answers
// copy but the drag source allows only move, the result is IgnoreAction and the event is left
// unchanged.
Qt::DropAction VLItemsTableView::adoptDropOperation(QDropEvent *event)
{
    const auto *listModel = qobject_cast<const VLItemsListModel *>(model());
    const Qt::DropAction operation =
        listModel && event->mimeData() ? listModel->dropOperation(*event->mimeData()) : Qt::IgnoreAction;
    if (operation == Qt::IgnoreAction || !(event->possibleActions() & operation))
        return Qt::IgnoreAction;
    event->setDropAction(operation);
    return operation;
}

void VLItemsTableView::setHighlightsWholeTable(bool highlights)
{
    // Drag moves arrive in quick succession; this repaints only when the state changes.
    if (m_highlightsWholeTable == highlights)
        return;
    m_highlightsWholeTable = highlights;
    viewport()->update();
}

void VLItemsTableView::dragEnterEvent(QDragEnterEvent *event)
{
    if (adoptDropOperation(event) == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    VLTableView::dragEnterEvent(event);
}

void VLItemsTableView::dragMoveEvent(QDragMoveEvent *event)
{
    const Qt::DropAction operation = adoptDropOperation(event);
    if (operation == Qt::IgnoreAction) {
        setHighlightsWholeTable(false);
        event->ignore();
        return;
    }
    // Only a reorder lands between rows; the other drops take the whole list.
    setDropIndicatorShown(operation == Qt::MoveAction);
    VLTableView::dragMoveEvent(event);
    // The base class may accept the event with another action, so the model's operation is set
    // again.
    if (event->isAccepted())
        event->setDropAction(operation);
    // A move shows the drop indicator between rows, any other accepted operation the frame around
    // the list.
    setHighlightsWholeTable(event->isAccepted() && operation != Qt::MoveAction);
}

void VLItemsTableView::dragLeaveEvent(QDragLeaveEvent *event)
{
    setHighlightsWholeTable(false);
    VLTableView::dragLeaveEvent(event);
}

void VLItemsTableView::dropEvent(QDropEvent *event)
{
    // A drop is not followed by a leave event, so the frame has to be removed here.
    setHighlightsWholeTable(false);
    // The drop is an event of its own, so the operation chosen during the drag has to be set on it
    // again.
    if (adoptDropOperation(event) == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    VLTableView::dropEvent(event);
}

void VLItemsTableView::paintEvent(QPaintEvent *event)
{
    // The rows are painted first, so that the frame lies on top of them.
    VLTableView::paintEvent(event);
    if (!m_highlightsWholeTable)
        return;
    QPainter painter(viewport());
    QPen pen(palette().color(QPalette::Highlight), 3);
    painter.setPen(pen);
    // The inset keeps the whole 3-pixel pen inside the viewport: at a width of 200 the lines run
    // at x = 1 and x = 198, covering pixels 0 to 2 and 197 to 199.
    painter.drawRect(viewport()->rect().adjusted(1, 1, -2, -2));
}
