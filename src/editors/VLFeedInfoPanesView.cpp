/*
 * Keeps an outline and a stack of panes in step. A selection change in the outline runs
 * outlineSelectionDidChange, which picks the current pane and sets which of its sections show. A
 * search goes the other way: it changes the panes first and then rebuilds the outline from what
 * they show, with selection signals blocked so that the rebuild does not act like a user's choice.
 * The current pane is null until setPanes has run with at least one pane.
 */
#include "VLFeedInfoPanesView.h"

#include "VLFeedInfoCellDelegate.h"
#include "VLFeedInfoOutlineModel.h"
#include "VLFeedInfoViewController.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTreeView>

namespace {

constexpr int PanesOutlineWidth = 200;

} // namespace

VLFeedInfoPanesView::VLFeedInfoPanesView(QWidget *parent) : QWidget(parent)
{
    m_outlineModel = new VLFeedInfoOutlineModel(this);
    m_viewsOutline = new QTreeView(this);
    m_viewsOutline->setHeaderHidden(true);
    m_viewsOutline->setUniformRowHeights(false);
    m_viewsOutline->setSelectionMode(QAbstractItemView::SingleSelection);
    m_viewsOutline->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_viewsOutline->setItemDelegate(new VLFeedInfoCellDelegate(m_viewsOutline));
    m_viewsOutline->setModel(m_outlineModel);
    m_viewsOutline->setFixedWidth(PanesOutlineWidth);
    m_detailBox = new QStackedWidget(this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_viewsOutline);
    layout->addWidget(m_detailBox, 1);
    // This must follow setModel, which gives the view a new selection model; a later setModel
    // would leave the connection on the old one.
    connect(m_viewsOutline->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &VLFeedInfoPanesView::outlineSelectionDidChange);
}

void VLFeedInfoPanesView::setPanes(const QList<VLFeedInfoViewController *> &panes)
{
    m_infoControllers = panes;
    for (VLFeedInfoViewController *pane : panes) {
        pane->setSelectedFeed(m_selectedFeed);
        m_detailBox->addWidget(pane);
    }
    m_outlineModel->setPanes(panes);
    m_viewsOutline->expandAll();
    if (!panes.isEmpty()) {
        makeCurrent(panes.first());
        m_viewsOutline->setCurrentIndex(m_outlineModel->indexForPane(panes.first()));
    }
}

void VLFeedInfoPanesView::storeSelectedFeed(const std::shared_ptr<VLFeed> &feed)
{
    m_selectedFeed = feed;
    for (VLFeedInfoViewController *pane : std::as_const(m_infoControllers))
        pane->setSelectedFeed(feed);
}

bool VLFeedInfoPanesView::commitEditing()
{
    // Asks the current pane alone; with no current pane the answer is true.
    return !m_currentController || m_currentController->commitEditing();
}

void VLFeedInfoPanesView::search(const QString &text)
{
    for (VLFeedInfoViewController *pane : std::as_const(m_infoControllers)) {
        if (pane == m_currentController)
            continue;
        // The term is stored first, so the reload done by restrictToItems already filters by it
        // and one reload per pane is enough.
        pane->setSearchTerm(text);
        pane->restrictToItems({});
    }
    if (m_currentController) {
        m_currentController->setSearchTerm(text);
        m_currentController->restrictToItems({});
    }
    reloadOutline();
}

void VLFeedInfoPanesView::reloadOutline()
{
    // The selected pane and section are remembered as pointers because the model reset makes the
    // old index invalid.
    const QModelIndex selected = m_viewsOutline->currentIndex();
    const VLFeedInfoViewController *selectedPane = m_outlineModel->paneForIndex(selected);
    const auto *selectedSection = m_outlineModel->sectionForIndex(selected);
    // Reselecting the row would otherwise run outlineSelectionDidChange and alter the panes'
    // restrictions. The view misses the blocked signals too, hence the explicit viewport update at
    // the end.
    const QSignalBlocker blocker(m_viewsOutline->selectionModel());
    m_outlineModel->reloadData();
    m_viewsOutline->expandAll();
    QModelIndex reselect = m_outlineModel->indexForSection(selectedSection);
    // A section that is no longer listed gives way to its pane's row.
    if (!reselect.isValid())
        reselect = m_outlineModel->indexForPane(selectedPane);
    m_viewsOutline->selectionModel()->setCurrentIndex(reselect, QItemSelectionModel::ClearAndSelect);
    m_viewsOutline->viewport()->update();
}

void VLFeedInfoPanesView::selectPane(const VLFeedInfoViewController *pane)
{
    // Changing the selection is enough: outlineSelectionDidChange then makes the pane current and
    // shows all its sections.
    m_viewsOutline->selectionModel()->setCurrentIndex(m_outlineModel->indexForPane(pane),
                                                      QItemSelectionModel::ClearAndSelect);
}

void VLFeedInfoPanesView::outlineSelectionDidChange()
{
    const QModelIndexList selected = m_viewsOutline->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    const QModelIndex index = selected.first();
    if (auto *section = m_outlineModel->sectionForIndex(index)) {
        VLFeedInfoViewController *pane = m_outlineModel->parentForItemView(section);
        if (!pane)
            return;
        if (pane != m_currentController)
            makeCurrent(pane);
        m_currentController->restrictToItems({section});
        return;
    }
    // The pane being left gets all its sections back, so that it is not still restricted when it
    // is shown again.
    if (m_currentController)
        m_currentController->restrictToItems({});
    makeCurrent(m_outlineModel->paneForIndex(index));
    m_currentController->restrictToItems({});
}

void VLFeedInfoPanesView::makeCurrent(VLFeedInfoViewController *pane)
{
    m_currentController = pane;
    m_detailBox->setCurrentWidget(pane);
}
