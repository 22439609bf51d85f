/*
 * Builds the split view around a table of episodes drawn by their own delegate, with the seasons
 * array controller supplying the rows. Row heights are set here, not measured from the content.
 */
#include "VLSeasonsViewController.h"

#include "VLEpisodeCellDelegate.h"
#include "VLItemsListModel.h"
#include "VLItemsTableView.h"
#include "VLSeasonsItemsArrayController.h"

#include <QHeaderView>

namespace {

constexpr int SeasonsEpisodeRowHeight = 86;
constexpr int SeasonsHeaderRowHeight = 20;

} // namespace

VLSeasonsViewController::VLSeasonsViewController(VLLibraryItemsController *libraryItemsController,
                                                 QWidget *parent)
    : VLItemsViewController(libraryItemsController, new VLSeasonsItemsArrayController, Qt::Horizontal,
                            QStringLiteral("VLSeasonsSplitView"), parent)
{
    setSplitLimits(150, 300);
    // The heights follow the row kind: episodes take the default, the few header rows their own.
    VLItemsTableView *table = itemsTable();
    table->setItemDelegate(new VLEpisodeCellDelegate(table));
    // Fixed sections can be resized only from code, so neither the user nor the content changes a
    // height.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(SeasonsEpisodeRowHeight);
    VLItemsListModel *model = itemsArrayController()->model();
    // Which rows are headers is known only once the model is filled, so each reset walks the rows
    // and sets headers to 20 instead of 86.
    connect(model, &QAbstractItemModel::modelReset, table, [table, model] {
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->isHeaderRow(row))
                table->setRowHeight(row, SeasonsHeaderRowHeight);
        }
    });
}
