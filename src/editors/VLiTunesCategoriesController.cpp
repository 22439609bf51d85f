/*
 * Edits a feed's podcast categories through a tree view, a menu of known categories and a row of
 * buttons. Adding, removing and moving by button change the attributes object directly, name the
 * undo step and then call reloadData, which resets the model, expands the tree and restores the
 * selection. Drops are carried out by the model, which reports them through categoryMoved; undo,
 * redo and feed reloads also end in reloadData. m_selectedCategory mirrors the view's selection
 * and decides where additions go and which buttons are enabled, so selectionDidChange has to run
 * after each reset.
 */
#include "VLiTunesCategoriesController.h"

#include "VLiTunesCategoriesModel.h"
#include "controls/VLActionButton.h"
#include "feedxml/VLiTunesCategory.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "model/VLFeed.h"
#include "model/VLLibraryManager.h"
#include "platform/VLUndoManager.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// A category without a localised name shows its stored text. Doubling turns "A & B" into "A && B",
// which the menu draws with a single ampersand.
QString categoriesMenuTitle(const VLiTunesCategory &category)
{
    const QString name = category.localizedText().isEmpty() ? category.text() : category.localizedText();
    // Category names are plain text: an "&" is no mnemonic.
    return QString(name).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

VLiTunesCategoriesController::VLiTunesCategoriesController(QObject *parent)
    : QObject(parent), m_view(new QWidget), m_model(new VLiTunesCategoriesModel(this))
{
    m_outlineView = new QTreeView(m_view);
    m_outlineView->setHeaderHidden(true);
    m_outlineView->setModel(m_model);
    m_outlineView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_outlineView->setDragDropMode(QAbstractItemView::InternalMove);
    m_outlineView->setDefaultDropAction(Qt::MoveAction);
    m_outlineView->setDragEnabled(true);
    m_outlineView->setAcceptDrops(true);
    m_outlineView->setDropIndicatorShown(true);

    m_addCategoryButton = new VLActionButton(m_view);
    m_addCategoryButton->setText(tr("Add"));
    m_addCategoryButton->setAccessibleName(tr("Add Category"));
    m_removeButton = new QToolButton(m_view);
    m_removeButton->setText(QStringLiteral("−"));
    m_removeButton->setAccessibleName(tr("Remove Category"));
    m_moveUpButton = new QToolButton(m_view);
    m_moveUpButton->setArrowType(Qt::UpArrow);
    m_moveUpButton->setAccessibleName(tr("Move Category Up"));
    m_moveDownButton = new QToolButton(m_view);
    m_moveDownButton->setArrowType(Qt::DownArrow);
    m_moveDownButton->setAccessibleName(tr("Move Category Down"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_addCategoryButton);
    buttons->addWidget(m_removeButton);
    buttons->addStretch();
    buttons->addWidget(m_moveUpButton);
    buttons->addWidget(m_moveDownButton);
    auto *layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_outlineView);
    layout->addLayout(buttons);

    buildCategoryMenu();
    connect(m_removeButton, &QToolButton::clicked, this, &VLiTunesCategoriesController::removeCategory);
    // The filter sees key presses before the tree view handles them, which lets eventFilter take
    // the removal keys.
    m_outlineView->installEventFilter(this);
    connect(m_moveUpButton, &QToolButton::clicked, this, &VLiTunesCategoriesController::moveCategoryUp);
    connect(m_moveDownButton, &QToolButton::clicked, this, &VLiTunesCategoriesController::moveCategoryDown);
    // The selection model belongs to the model set above, so this connection has to follow
    // setModel; another setModel call would bring a new selection model that is not connected.
    connect(m_outlineView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &VLiTunesCategoriesController::selectionDidChange);
    // The model has reset itself by the time it emits this, which costs the view its expansion and
    // selection; both are restored here, with the moved entry selected.
    connect(m_model, &VLiTunesCategoriesModel::categoryMoved, this,
            [this](const std::shared_ptr<VLiTunesCategory> &category) {
                reloadData();
                selectCategory(category.get());
            });

    auto &center = VLNotificationCenter::defaultCenter();
    const auto reload = [this](const VLNotification &) { reloadData(); };
    VLUndoManager *undoManager = VLLibraryManager::undoManager();
    // The callbacks capture this, so the tokens are kept for the destructor to unregister them.
    m_observers << center.addObserver(VLUndoManagerDidUndoChangeNotification, undoManager, reload)
                << center.addObserver(VLUndoManagerDidRedoChangeNotification, undoManager, reload)
                << center.addObserver(VLFeedDidReloadNotification, nullptr, reload);
    // Nothing is selected yet, so the remove and move buttons start disabled.
    updateButtons();
}

VLiTunesCategoriesController::~VLiTunesCategoriesController()
{
    // Observers go before the view, so that no notification can reach reloadData once the widgets
    // are gone.
    for (const auto token : std::as_const(m_observers))
        VLNotificationCenter::defaultCenter().removeObserver(token);
    // m_view is a QPointer: if a parent widget has already destroyed the view, it is null and the
    // delete does nothing.
    delete m_view;
}

bool VLiTunesCategoriesController::canAddCategory(const VLiTunesChannelAttributes &attributes,
                                                  const VLiTunesCategory &listCategory)
{
    const qsizetype listSubcategories = VLiTunesCategory::subcategoriesForCategory(listCategory).size();
    const auto chosen = attributes.categoryWithText(listCategory.text());
    // A category with subcategories is a submenu, which must stay enabled while one of them can
    // still be added. Only the counts are compared: with 3 in the list and 2 chosen it is enabled,
    // with 3 chosen it is not.
    if (listSubcategories > 0)
        return !chosen || chosen->countOfSubcategories() < listSubcategories;
    return !chosen;
}

bool VLiTunesCategoriesController::canAddSubcategory(const VLiTunesChannelAttributes &attributes,
                                                     const VLiTunesCategory &listSubcategory)
{
    const auto listParent = listSubcategory.parentCategory();
    const auto chosen = listParent ? attributes.categoryWithText(listParent->text()) : nullptr;
    // A category the feed has not chosen yet does not stand in the way, because addSubcategory
    // adds it together with the subcategory.
    return !chosen || !chosen->subcategoryWithText(listSubcategory.text());
}

qsizetype VLiTunesCategoriesController::insertionIndex(const VLiTunesChannelAttributes &attributes,
                                                       const VLiTunesCategory *selectedCategory)
{
    if (!selectedCategory)
        return 0;
    const auto parent = selectedCategory->parentCategory();
    // New categories go between top-level entries. With A, B, C chosen and a subcategory of B
    // selected, topLevel is B at index 1 and the result is 2.
    const VLiTunesCategory *topLevel = parent ? parent.get() : selectedCategory;
    const auto &categories = attributes.categories();
    for (qsizetype index = 0; index < categories.size(); ++index) {
        if (categories.at(index).get() == topLevel)
            return index + 1;
    }
    // A selected entry whose top-level category is not in these attributes counts as no selection.
    return 0;
}

const std::shared_ptr<VLiTunesChannelAttributes> &VLiTunesCategoriesController::iTunesAttributes() const
{
    return m_model->iTunesAttributes();
}

void VLiTunesCategoriesController::setITunesAttributes(
    const std::shared_ptr<VLiTunesChannelAttributes> &attributes)
{
    m_model->setITunesAttributes(attributes);
    // Setting the attributes resets the model, which leaves the tree collapsed and the buttons out
    // of date; reloadData puts both right.
    reloadData();
}

// Runs once, from the constructor. The menu's entries then stay the same, and validateMenuItems
// changes only whether they are enabled.
void VLiTunesCategoriesController::buildCategoryMenu()
{
    m_categoryMenu = new QMenu(tr("Podcast Categories"), m_view);
    for (const auto &category : VLiTunesCategory::categories()) {
        const auto subcategories = VLiTunesCategory::subcategoriesForCategory(*category);
        if (subcategories.isEmpty()) {
            QAction *action = m_categoryMenu->addAction(categoriesMenuTitle(*category));
            // The captured shared pointer keeps the list entry alive for as long as the
            // connection, which the raw pointer stored on the action relies on.
            connect(action, &QAction::triggered, this, [this, category] { addCategory(category); });
            action->setData(QVariant::fromValue(static_cast<void *>(category.get())));
            continue;
        }
        QMenu *submenu = m_categoryMenu->addMenu(categoriesMenuTitle(*category));
        submenu->menuAction()->setData(QVariant::fromValue(static_cast<void *>(category.get())));
        for (const auto &subcategory : subcategories) {
            QAction *action = submenu->addAction(categoriesMenuTitle(*subcategory));
            // Subcategories keep their pointer in the "category" property and top-level entries in
            // the action's data. validateMenuItems reads each from its own place, so a change here
            // has to be made there too.
            action->setProperty("category", QVariant::fromValue(static_cast<void *>(subcategory.get())));
            connect(action, &QAction::triggered, this, [this, subcategory] { addSubcategory(subcategory); });
        }
        connect(submenu, &QMenu::aboutToShow, this, &VLiTunesCategoriesController::validateMenuItems);
    }
    // Enabled states are worked out as a menu opens, so the code that changes categories need not
    // update the menu.
    connect(m_categoryMenu, &QMenu::aboutToShow, this, &VLiTunesCategoriesController::validateMenuItems);
    m_addCategoryButton->setMenu(m_categoryMenu);
}

void VLiTunesCategoriesController::validateMenuItems()
{
    // Without attributes the items that carry a category are disabled, as there is nothing to add
    // to.
    const auto attributes = iTunesAttributes();
    for (QAction *action : m_categoryMenu->actions()) {
        const auto *category = static_cast<const VLiTunesCategory *>(action->data().value<void *>());
        if (category)
            action->setEnabled(attributes && canAddCategory(*attributes, *category));
        if (QMenu *submenu = action->menu()) {
            for (QAction *subaction : submenu->actions()) {
                const auto *subcategory =
                    static_cast<const VLiTunesCategory *>(subaction->property("category").value<void *>());
                subaction->setEnabled(attributes && subcategory &&
                                      canAddSubcategory(*attributes, *subcategory));
            }
        }
    }
}

bool VLiTunesCategoriesController::eventFilter(QObject *watched, QEvent *event)
{
    // The Delete key removes the selection, as the remove button does.
    if (watched == m_outlineView && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && canRemoveCategory()) {
            removeCategory();
            // Returning true keeps the key from the tree view; with nothing selected the key
            // passes on to it as usual.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Callers use this once per action, after the last change, so that adding a category together with
// its first subcategory gets one name.
void VLiTunesCategoriesController::nameUndoAction(const QString &actionName) const
{
    if (VLUndoManager *undoManager = VLLibraryManager::undoManager())
        undoManager->setActionName(actionName);
}

void VLiTunesCategoriesController::addCategory(const std::shared_ptr<VLiTunesCategory> &listCategory)
{
    const auto attributes = iTunesAttributes();
    if (!attributes || !listCategory)
        return;
    // A category the feed already has is selected instead of being added a second time.
    if (const auto chosen = attributes->categoryWithText(listCategory->text())) {
        selectCategory(chosen.get());
        return;
    }
    // The feed receives a copy, so the list entry that the menu goes on using stays out of the
    // feed's own tree.
    const auto category = listCategory->copy();
    attributes->insertObjectInCategoriesAtIndex(category,
                                                insertionIndex(*attributes, m_selectedCategory.get()));
    nameUndoAction(tr("Add Category"));
    reloadData();
    selectCategory(category.get());
}

void VLiTunesCategoriesController::addSubcategory(const std::shared_ptr<VLiTunesCategory> &listSubcategory)
{
    const auto attributes = iTunesAttributes();
    const auto listParent = listSubcategory ? listSubcategory->parentCategory() : nullptr;
    // An entry without a parent in the list is refused here; addCategory handles top-level
    // entries.
    if (!attributes || !listParent)
        return;
    const auto subcategory = listSubcategory->copy();
    if (const auto chosen = attributes->categoryWithText(listParent->text())) {
        // The place depends on the selection: last when the category itself is selected, right
        // after a selected sibling, otherwise first. With X, Y, Z present and X selected, the
        // index is 0 + 1 = 1, between X and Y.
        qsizetype index = 0;
        if (m_selectedCategory == chosen)
            index = chosen->countOfSubcategories();
        else if (m_selectedCategory && m_selectedCategory->parentCategory() == chosen)
            index = chosen->subcategories().indexOf(m_selectedCategory) + 1;
        chosen->insertObjectInSubcategoriesAtIndex(subcategory, index);
        nameUndoAction(tr("Add Category"));
        // The selection stays where it was, so while the category is selected, several picks in a
        // row are appended in the order they were picked.
        reloadData();
        return;
    }
    // The category is not chosen yet, so both are added: the category after the selected top-level
    // entry, then the subcategory as its first child, which becomes the selection.
    const auto category = listParent->copy();
    attributes->insertObjectInCategoriesAtIndex(category,
                                                insertionIndex(*attributes, m_selectedCategory.get()));
    category->insertObjectInSubcategoriesAtIndex(subcategory, 0);
    nameUndoAction(tr("Add Category"));
    reloadData();
    selectCategory(subcategory.get());
}

void VLiTunesCategoriesController::removeCategory()
{
    const auto attributes = iTunesAttributes();
    // A copy of the pointer is needed because clearing the selection below empties
    // m_selectedCategory, while the view's indexes hold raw pointers to the entry until the model
    // resets.
    const auto category = m_selectedCategory;
    if (!attributes || !category)
        return;
    if (const auto parent = category->parentCategory()) {
        parent->removeObjectFromSubcategoriesAtIndex(parent->subcategories().indexOf(category));
        // Removing the last subcategory takes its category out as well, so one click can remove
        // two entries.
        if (parent->countOfSubcategories() == 0)
            attributes->removeObjectFromCategoriesAtIndex(attributes->categories().indexOf(parent));
    } else {
        attributes->removeObjectFromCategoriesAtIndex(attributes->categories().indexOf(category));
    }
    nameUndoAction(tr("Remove Category"));
    // Clearing first makes m_selectedCategory null, so reloadData does not look up the removed
    // entry as the selection to restore.
    m_outlineView->clearSelection();
    reloadData();
}

// Moves the selected entry within its own list by removing and reinserting it. The target index is
// not checked here, so callers must first make sure that a neighbour exists in that direction.
void VLiTunesCategoriesController::moveCategory(qsizetype offset, const QString &actionName)
{
    const auto attributes = iTunesAttributes();
    // This pointer keeps the entry alive while it is in neither position, between the removal and
    // the insertion.
    const auto category = m_selectedCategory;
    if (!attributes || !category)
        return;
    const auto parent = category->parentCategory();
    const qsizetype from = m_model->siblingsOfCategory(*category).indexOf(category);
    // The index needs no correction for the removal when moving down: A in A, B, C has from 0, the
    // removal leaves B, C, and inserting at 0 + 1 gives B, A, C.
    if (parent) {
        parent->removeObjectFromSubcategoriesAtIndex(from);
        parent->insertObjectInSubcategoriesAtIndex(category, from + offset);
    } else {
        attributes->removeObjectFromCategoriesAtIndex(from);
        attributes->insertObjectInCategoriesAtIndex(category, from + offset);
    }
    nameUndoAction(actionName);
    reloadData();
    selectCategory(category.get());
}

void VLiTunesCategoriesController::moveCategoryUp()
{
    // The disabled button is not enough of a guard, since this method is public and moveCategory
    // does not check the range.
    if (canMoveCategoryUp())
        moveCategory(-1, tr("Move Category Up"));
}

void VLiTunesCategoriesController::moveCategoryDown()
{
    if (canMoveCategoryDown())
        moveCategory(1, tr("Move Category Down"));
}

bool VLiTunesCategoriesController::canRemoveCategory() const
{
    return m_selectedCategory != nullptr;
}

bool VLiTunesCategoriesController::canMoveCategoryUp() const
{
    // An entry that is not found has index −1 and fails this test, as the first entry does with 0.
    return m_selectedCategory &&
           m_model->siblingsOfCategory(*m_selectedCategory).indexOf(m_selectedCategory) > 0;
}

bool VLiTunesCategoriesController::canMoveCategoryDown() const
{
    if (!m_selectedCategory)
        return false;
    const auto siblings = m_model->siblingsOfCategory(*m_selectedCategory);
    const qsizetype index = siblings.indexOf(m_selectedCategory);
    // Of 3 siblings the last has index 2, and 2 < 2 is false. The lower bound rules out −1 for an
    // entry that is not found.
    return index >= 0 && index < siblings.size() - 1;
}

void VLiTunesCategoriesController::reloadData()
{
    // Holding the entry here keeps it alive across the reset, so that its pointer can still be
    // looked up afterwards.
    const auto previous = m_selectedCategory;
    m_model->reloadData();
    m_outlineView->expandAll();
    selectCategory(previous.get());
}

void VLiTunesCategoriesController::selectCategory(const VLiTunesCategory *category)
{
    // A null or unknown category gives an invalid index, which clears the selection.
    const QModelIndex index = m_model->indexForCategory(category);
    if (index.isValid())
        m_outlineView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    else
        m_outlineView->selectionModel()->clearSelection();
    // Called directly because a model reset clears the selection model without emitting
    // selectionChanged. If the selection above did emit it, this only works out the same state
    // again.
    selectionDidChange();
}

void VLiTunesCategoriesController::selectionDidChange()
{
    const QModelIndexList selected = m_outlineView->selectionModel()->selectedIndexes();
    // Single selection on a one-column model yields at most one index, so the first is the whole
    // selection.
    m_selectedCategory = selected.isEmpty() ? nullptr : m_model->categoryForIndex(selected.first());
    updateButtons();
}

// Also needed when the selection stays the same, since a move or an undo can make the selected
// entry the first or last of its list.
void VLiTunesCategoriesController::updateButtons()
{
    m_removeButton->setEnabled(canRemoveCategory());
    m_moveUpButton->setEnabled(canMoveCategoryUp());
    m_moveDownButton->setEnabled(canMoveCategoryDown());
}
