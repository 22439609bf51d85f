/*
 * Edits a feed's channel categories through a table. Each change goes through the category model
 * to the feed, whose list observer then updates the rows, while the base class handles selection,
 * delayed editing and the error column.
 */
#include "VLCategoryArrayController.h"

#include "VLCategoryTableModel.h"

#include "controls/VLTableView.h"
#include "model/VLCategory.h"
#include "model/VLFeed.h"
#include "model/VLLibraryManager.h"
#include "platform/VLUndoManager.h"

namespace {

// The name is edited; the error cell is the second column.
const QStringList CategoryColumns = {QStringLiteral("name"), QStringLiteral("error")};

} // namespace

// The base constructor puts the new model into the table, so m_model can be read back from there.
// Columns 0 and 1 are the places of "name" and "error" in CategoryColumns.
VLCategoryArrayController::VLCategoryArrayController(const std::shared_ptr<VLFeed> &feed,
                                                     VLTableView *categoriesTable, QObject *parent)
    : VLChannelListArrayController(
          feed, categoriesTable,
          new VLCategoryTableModel(feed, VLFeed::ChannelList::Categories, CategoryColumns), 0, 1, parent),
      m_model(static_cast<VLCategoryTableModel *>(categoriesTable->model()))
{
    // The model was created without a parent; this makes it go with the controller.
    m_model->setParent(this);
}

std::shared_ptr<VLCategory> VLCategoryArrayController::selectedObject() const
{
    return m_model->categoryAtRow(selectedRow());
}

void VLCategoryArrayController::add()
{
    const int row = m_model->addCategory();
    // Named with the change itself: once its undo group has closed, a name would no longer reach it.
    VLLibraryManager::undoManager()->setActionName(tr("Add Category"));
    didAddRow(row);
}

void VLCategoryArrayController::remove()
{
    // Categories are collected before any removal because rows move: with rows 1 and 3 selected,
    // removing row 1 puts the other category at row 2.
    QList<std::shared_ptr<VLCategory>> selected;
    for (const int row : selectedRows())
        selected.append(m_model->categoryAtRow(row));
    for (const std::shared_ptr<VLCategory> &category : std::as_const(selected))
        m_model->removeCategory(category);
    VLLibraryManager::undoManager()->setActionName(tr("Remove Category"));
}

bool VLCategoryArrayController::commitEditing()
{
    // The open cell is committed first, or a name just typed would not yet be in the category and
    // its row would be removed as nameless.
    table()->commitEditingCell();
    if (const std::shared_ptr<VLCategory> category = selectedObject(); category && category->name().isEmpty())
        m_model->removeCategory(category);
    return true;
}

VLValidationErrors VLCategoryArrayController::errorsForRow(int row) const
{
    const std::shared_ptr<VLCategory> category = m_model->categoryAtRow(row);
    if (!category || category->isEmpty())
        return {};
    using namespace VLValidation;
    // Errors are nested by key: first the feed's "categories", then the category's identifier.
    return errorsForKey(errorsForKey(feed()->channelErrors(), QStringLiteral("categories")),
                        category->identifier());
}
