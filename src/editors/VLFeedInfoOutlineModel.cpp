/*
 * Presents panes and their sections as a two-level tree for a Qt view. There are no node objects:
 * an index carries its parent's position in its internal id, and parent, paneForIndex and
 * sectionForIndex decode it by arithmetic. Section rows come from a snapshot that reloadData takes
 * inside a model reset, so they stay fixed until the next reload even if a pane's filter changes
 * meanwhile. Titles, icons and error state are read from the panes live in data, so a change of
 * errors needs only dataChanged.
 */
#include "VLFeedInfoOutlineModel.h"

#include "VLFeedInfoViewController.h"
#include "controls/VLDisclosureItemView.h"

#include <QSize>

namespace {

// Pane rows have internal id 0; a section row's id is its pane's row plus one.
constexpr quintptr OutlinePaneRowId = 0;

} // namespace

VLFeedInfoOutlineModel::VLFeedInfoOutlineModel(QObject *parent) : QAbstractItemModel(parent) {}

void VLFeedInfoOutlineModel::setPanes(const QList<VLFeedInfoViewController *> &panes)
{
    m_panes = panes;
    reloadData();
}

void VLFeedInfoOutlineModel::reloadData()
{
    beginResetModel();
    m_sectionRows.clear();
    for (const VLFeedInfoViewController *pane : std::as_const(m_panes)) {
        const QList<VLDisclosureItemView *> visible = pane->visibleItemViews();
        // Each pane gets an entry, empty when fewer than two sections show, so that m_sectionRows
        // and m_panes share row numbers. Skipping a pane would shift the ids of those after it.
        m_sectionRows.append(visible.size() < 2 ? QList<VLDisclosureItemView *>{} : visible);
    }
    endResetModel();
}

void VLFeedInfoOutlineModel::errorsDidChange()
{
    // Without panes there is no first or last row to name. Section rows are left out because
    // HasErrorsRole is false for them.
    if (!m_panes.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_panes.size()) - 1, 0), {HasErrorsRole, Qt::ToolTipRole});
}

VLFeedInfoViewController *VLFeedInfoOutlineModel::paneForIndex(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    // Id 3 decodes to pane row 2, whatever the section's own row is; id 0 marks a pane, whose row
    // counts directly.
    const qsizetype paneRow =
        index.internalId() == OutlinePaneRowId ? index.row() : qsizetype(index.internalId() - 1);
    return m_panes.value(paneRow);
}

VLDisclosureItemView *VLFeedInfoOutlineModel::sectionForIndex(const QModelIndex &index) const
{
    if (!index.isValid() || index.internalId() == OutlinePaneRowId)
        return nullptr;
    return m_sectionRows.value(qsizetype(index.internalId() - 1)).value(index.row());
}

QModelIndex VLFeedInfoOutlineModel::indexForPane(const VLFeedInfoViewController *pane) const
{
    const qsizetype row = m_panes.indexOf(pane);
    return row < 0 ? QModelIndex() : createIndex(int(row), 0, OutlinePaneRowId);
}

QModelIndex VLFeedInfoOutlineModel::indexForSection(const VLDisclosureItemView *section) const
{
    for (qsizetype paneRow = 0; paneRow < m_sectionRows.size(); ++paneRow) {
        const qsizetype row = m_sectionRows.at(paneRow).indexOf(section);
        if (row >= 0)
            return createIndex(int(row), 0, quintptr(paneRow + 1));
    }
    return {};
}

VLFeedInfoViewController *VLFeedInfoOutlineModel::parentForItemView(const VLDisclosureItemView *section) const
{
    for (VLFeedInfoViewController *pane : m_panes) {
        // Looks through all of a pane's sections, not the snapshot, so a section hidden by a
        // filter still finds its pane.
        if (pane->itemViews().contains(section))
            return pane;
    }
    return nullptr;
}

QModelIndex VLFeedInfoOutlineModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0 || row >= rowCount(parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, 0, OutlinePaneRowId);
    return createIndex(row, 0, quintptr(parent.row() + 1));
}

QModelIndex VLFeedInfoOutlineModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == OutlinePaneRowId)
        return {};
    return createIndex(int(child.internalId() - 1), 0, OutlinePaneRowId);
}

int VLFeedInfoOutlineModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_panes.size());
    if (parent.column() != 0 || parent.internalId() != OutlinePaneRowId)
        return 0;
    return int(m_sectionRows.value(parent.row()).size());
}

int VLFeedInfoOutlineModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() && parent.internalId() != OutlinePaneRowId ? 0 : 1;
}

bool VLFeedInfoOutlineModel::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return !m_panes.isEmpty();
    if (parent.internalId() != OutlinePaneRowId)
        return false;
    const VLFeedInfoViewController *pane = paneForIndex(parent);
    // Counts all sections, whereas rowCount counts the listed ones: a pane with three sections, of
    // which a search leaves one, keeps its arrow but has no child rows.
    return pane && pane->itemViews().size() > 1;
}

QVariant VLFeedInfoOutlineModel::data(const QModelIndex &index, int role) const
{
    VLFeedInfoViewController *pane = paneForIndex(index);
    if (!pane)
        return {};
    const VLDisclosureItemView *section = sectionForIndex(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return section ? section->title() : pane->displayName();
    case Qt::DecorationRole:
        // With error buttons on, the icon is withheld here and reaches the delegate through
        // IconRole; otherwise both roles give the same icon.
        if (m_showsErrorButtons)
            return {};
        [[fallthrough]];
    case IconRole:
        return section ? pane->bulletImage() : pane->iconImage();
    case Qt::SizeHintRole:
        return QSize(-1, section ? SectionRowHeight : PaneRowHeight);
    case HasErrorsRole:
        return !section && m_showsErrorButtons && pane->subviewsHaveErrors();
    default:
        return {};
    }
}
