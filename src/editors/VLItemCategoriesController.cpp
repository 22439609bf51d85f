/*
 * Shows a window with a table of a feed's item categories and two fields for the selected one's
 * name and domain. The array controller owns the selection and the rules for adding, committing
 * and removing; this window moves values between the fields and the selected category.
 * showSelectedCategory fills the fields when the selection or the data changes, and
 * takeFieldValues writes them back when an edit ends or a commit asks for it. Closing commits
 * first and can be refused; once it succeeds, the sort order is stored and the closing is
 * announced.
 */
#include "VLItemCategoriesController.h"

#include "VLCategoryTableModel.h"
#include "VLItemCategoriesArrayController.h"
#include "VLItemEditController.h"
#include "VLItemEditManager.h"

#include "controls/VLAutoCompleteField.h"
#include "controls/VLItemCategoriesWindowTitleTransformer.h"
#include "controls/VLTableView.h"
#include "controls/VLWindowCloseNotifications.h"
#include "model/VLCategory.h"
#include "model/VLFeed.h"
#include "model/VLLibraryManager.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"

#include <QAction>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>

VLItemCategoriesController::VLItemCategoriesController(const std::shared_ptr<VLFeed> &feed,
                                                       VLItemEditManager *editManager)
    : QWidget(nullptr, Qt::Window), m_feed(feed), m_editManager(editManager),
      m_categoriesArrayController(new VLItemCategoriesArrayController(feed, this))
{
    setWindowTitle(VLItemCategoriesWindowTitleTransformer::transformedValue(feed->title()).toString());
    buildWindow();
    // The open table cell is committed before the fields. A data change from the cell refreshes
    // the fields through showSelectedCategory, so their older text does not overwrite it. The
    // answer is true because the check for a missing name follows in the array controller.
    m_categoriesArrayController->setPendingEditCommitter([this] {
        m_table->commitEditingCell();
        takeFieldValues();
        return true;
    });
    // This gives the table its model, and with it a new selection model, so the connection below
    // has to come afterwards.
    m_categoriesArrayController->awakeFromNib(this, m_table, m_nameField);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { showSelectedCategory(); });
    // The first row was selected before the connection existed, so the fields are filled once by
    // hand.
    showSelectedCategory();
}

void VLItemCategoriesController::buildWindow()
{
    m_table = new VLTableView(this);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);

    // The auto-complete keys tell the two fields apart when they ask this window, as their
    // completion delegate, for values.
    m_nameField = new VLAutoCompleteField(this);
    m_nameField->setAutoCompleteKey(QStringLiteral("name"));
    m_nameField->setCompletionDelegate(this);
    m_domainField = new VLAutoCompleteField(this);
    m_domainField->setAutoCompleteKey(QStringLiteral("domain"));
    m_domainField->setCompletionDelegate(this);
    auto *fields = new QFormLayout;
    fields->addRow(tr("Name:"), m_nameField);
    fields->addRow(tr("Domain:"), m_domainField);

    auto *addButton = new QPushButton(tr("Add"), this);
    auto *removeButton = new QPushButton(tr("Remove"), this);
    connect(addButton, &QPushButton::clicked, m_categoriesArrayController, &VLItemCategoriesArrayController::add);
    connect(removeButton, &QPushButton::clicked, m_categoriesArrayController,
            &VLItemCategoriesArrayController::remove);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(addButton);
    buttons->addWidget(removeButton);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(m_nameField, &QLineEdit::editingFinished, this, &VLItemCategoriesController::takeFieldValues);
    connect(m_domainField, &QLineEdit::editingFinished, this, &VLItemCategoriesController::takeFieldValues);
    // Catches changes made elsewhere than in the fields, such as an edit in a table cell, so that
    // table and fields show the same values.
    connect(m_categoriesArrayController->arrangedObjects(), &QAbstractItemModel::dataChanged, this,
            [this] { showSelectedCategory(); });

    // The actions appear in no menu; adding them to the window is what makes their shortcuts work
    // while it is active.
    auto *undo = new QAction(tr("Undo"), this);
    undo->setShortcut(QKeySequence::Undo);
    connect(undo, &QAction::triggered, this, [] { undoManager()->undo(); });
    auto *redo = new QAction(tr("Redo"), this);
    redo->setShortcut(QKeySequence::Redo);
    connect(redo, &QAction::triggered, this, [] { undoManager()->redo(); });
    addActions({undo, redo});
    resize(420, 360);
}

void VLItemCategoriesController::showSelectedCategory()
{
    const std::shared_ptr<VLCategory> category = m_categoriesArrayController->selectedObject();
    m_nameField->setEnabled(bool(category));
    m_domainField->setEnabled(bool(category));
    const QString name = category ? category->name() : QString();
    const QString domain = category ? category->domain() : QString();
    // Text is set only where it differs, because setText moves the cursor to the end and clears
    // the field's own undo history, which would disturb someone still typing.
    if (m_nameField->text() != name)
        m_nameField->setText(name);
    if (m_domainField->text() != domain)
        m_domainField->setText(domain);
}

// Writes the fields to the selected category, touching just the values that differ. Leaving a
// field unchanged therefore calls no setter, and without a selection nothing happens.
void VLItemCategoriesController::takeFieldValues()
{
    const std::shared_ptr<VLCategory> category = m_categoriesArrayController->selectedObject();
    if (!category)
        return;
    if (m_nameField->text() != category->name())
        category->setName(m_nameField->text());
    if (m_domainField->text() != category->domain())
        category->setDomain(m_domainField->text());
}

bool VLItemCategoriesController::commitEditing()
{
    return m_categoriesArrayController->commitEditing();
}

VLUndoManager *VLItemCategoriesController::undoManager()
{
    return VLLibraryManager::undoManager();
}

bool VLItemCategoriesController::fieldShouldAutoComplete(VLAutoCompleteField *)
{
    return VLUserDefaults::standardUserDefaults().boolForKey(VLItemEditController::AutoCompleteFieldsKey);
}

QStringList VLItemCategoriesController::completionsForField(VLAutoCompleteField *field)
{
    QStringList values = possibleValuesForFieldWithKey(field->autoCompleteKey());
    // The feed's own link is offered as a domain in addition to those already used by its
    // categories.
    if (field->autoCompleteKey() == u"domain" && !m_feed->link().isEmpty())
        values.append(m_feed->link().toString());
    return values;
}

QStringList VLItemCategoriesController::possibleValuesForFieldWithKey(const QString &key) const
{
    QStringList values;
    for (const std::shared_ptr<VLCategory> &category : m_feed->itemCategories()) {
        // A key other than the two known ones gives empty values, which are skipped, so the list
        // comes back empty.
        const QString value = key == u"name" ? category->name() : key == u"domain" ? category->domain() : QString();
        if (!value.isEmpty())
            values.append(value);
    }
    return values;
}

void VLItemCategoriesController::closeEvent(QCloseEvent *event)
{
    // A further close event after a successful close is accepted at once, so the order is not
    // stored and the closing not announced a second time.
    if (m_closed) {
        event->accept();
        return;
    }
    // A refused commit leaves the window open and announces the cancelled close, so that whoever
    // is waiting for this window learns that it stays.
    if (!commitEditing()) {
        VLNotificationCenter::defaultCenter().postNotification(VLWindowDidCancelCloseNotification,
                                                               static_cast<QWidget *>(this));
        event->ignore();
        return;
    }
    // The flag is set before the notification goes out, so a listener that closes the window again
    // meets the early return above.
    m_closed = true;
    event->accept();
    m_categoriesArrayController->windowWillClose();
    VLNotificationCenter::defaultCenter().postNotification(VLWindowWillCloseNotification,
                                                           static_cast<QWidget *>(this));
    // The manager is told last, when this window has finished its own work for closing.
    if (m_editManager)
        m_editManager->removeCategoryEditor(this);
}
