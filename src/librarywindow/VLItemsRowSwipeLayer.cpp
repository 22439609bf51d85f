#include "VLItemsRowSwipeLayer.h"

#include "VLItemsArrayController.h"
#include "VLItemsTableView.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace {

constexpr int MinimumButtonWidth = 72;

// A pan counts as horizontal when it moves at least twice as far across as down.
bool isMostlyHorizontal(const QPointF &delta)
{
    return delta.x() != 0 && std::abs(delta.x()) >= 2 * std::abs(delta.y());
}

} // namespace

VLItemsRowSwipeLayer::VLItemsRowSwipeLayer(VLItemsTableView *table, VLItemsArrayController *controller)
    : QObject(table), m_table(table), m_controller(controller), m_viewport(table->viewport()),
      m_removeButton(new QPushButton(tr("Remove"), table->viewport()))
{
    m_removeButton->setObjectName(QStringLiteral("VLRowRemoveButton"));
    m_removeButton->setFocusPolicy(Qt::NoFocus);
    m_removeButton->setAutoFillBackground(true);
    QPalette palette = m_removeButton->palette();
    palette.setColor(QPalette::Button, QColor(0xd9, 0x30, 0x25));
    palette.setColor(QPalette::ButtonText, Qt::white);
    m_removeButton->setPalette(palette);
    m_removeButton->hide();
    connect(m_removeButton, &QPushButton::clicked, this, &VLItemsRowSwipeLayer::removeRevealedRow);
    table->installEventFilter(this);
    table->viewport()->installEventFilter(this);
    for (QScrollBar *bar : {table->verticalScrollBar(), table->horizontalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, &VLItemsRowSwipeLayer::hide);
    QAbstractItemModel *model = table->model();
    connect(model, &QAbstractItemModel::modelReset, this, &VLItemsRowSwipeLayer::hide);
    connect(model, &QAbstractItemModel::layoutChanged, this, &VLItemsRowSwipeLayer::hide);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &VLItemsRowSwipeLayer::hide);
    connect(model, &QAbstractItemModel::rowsInserted, this, &VLItemsRowSwipeLayer::hide);
}

void VLItemsRowSwipeLayer::reveal(const QModelIndex &row)
{
    if (!m_controller || !m_removeButton || !row.isValid() || !m_controller->rowOffersRemoveAction(row.row()))
        return;
    m_revealedRow = row.siblingAtColumn(0);
    placeButton();
    m_removeButton->show();
    m_removeButton->raise();
}

void VLItemsRowSwipeLayer::hide()
{
    m_revealedRow = QPersistentModelIndex();
    if (m_removeButton)
        m_removeButton->hide();
}

void VLItemsRowSwipeLayer::placeButton()
{
    if (!m_table || !m_removeButton || !m_revealedRow.isValid())
        return;
    // At the trailing edge of what shows of the row.
    const QRect row = m_table->visualRect(m_revealedRow);
    const int width = std::max(MinimumButtonWidth, m_removeButton->sizeHint().width());
    m_removeButton->setGeometry(m_table->viewport()->width() - width, row.top(), width, row.height());
}

void VLItemsRowSwipeLayer::removeRevealedRow()
{
    const QModelIndex row = m_revealedRow;
    hide();
    if (m_controller && row.isValid())
        m_controller->removeRowItemBySwipe(row.row());
}

bool VLItemsRowSwipeLayer::handleWheel(const QWheelEvent &event)
{
    if (event.phase() == Qt::ScrollBegin)
        m_panDistance = 0;
    const QPointF delta = event.pixelDelta();
    // A mouse wheel, or a scroll up or down: the table scrolls, which hides the button.
    if (delta.isNull() || !isMostlyHorizontal(delta)) {
        hide();
        return false;
    }
    const QModelIndex row = m_table->indexAt(event.position().toPoint()).siblingAtColumn(0);
    if (!row.isValid() || !m_controller || !m_controller->rowOffersRemoveAction(row.row()))
        return false;
    if (row != m_panRow) {
        m_panRow = row;
        m_panDistance = 0;
    }
    // Panning toward the leading edge pulls the button in from the trailing one.
    m_panDistance += event.inverted() ? -delta.x() : delta.x();
    if (m_panDistance <= -RevealDistance) {
        reveal(row);
        m_panDistance = 0;
    } else if (m_panDistance >= RevealDistance) {
        if (m_revealedRow == row)
            hide();
        m_panDistance = 0;
    }
    return true;
}

bool VLItemsRowSwipeLayer::eventFilter(QObject *watched, QEvent *event)
{
    // Only the events it handles touch the table: the others come in while the table is destroyed too.
    switch (event->type()) {
    case QEvent::Wheel:
        return watched == m_viewport && handleWheel(*static_cast<QWheelEvent *>(event));
    case QEvent::MouseButtonPress:
        // The button takes its own clicks: a press that reaches the list is elsewhere.
        if (watched == m_viewport)
            hide();
        return false;
    case QEvent::Resize:
        if (watched == m_viewport)
            placeButton();
        return false;
    case QEvent::KeyPress:
        if (watched != m_viewport && m_revealedRow.isValid() &&
            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            hide();
            return true;
        }
        return false;
    default:
        return false;
    }
}
