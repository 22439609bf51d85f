// The Standard pane's two tables: the channel categories and the stylesheets.

#include "VLStandardInfoViewController.h"

#include "VLCategoryArrayController.h"
#include "VLStylesheetsArrayController.h"
#include "controls/VLTableView.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QVBoxLayout>

// Builds a new controller each time instead of pointing the old one at another feed. The
// controller is passed by reference, so the caller's member follows: it is null without a feed,
// which the add and remove buttons test for.
template <class Controller>
void VLStandardInfoViewController::replaceTableController(Controller *&controller, VLTableView *table,
                                                          QPushButton *removeButton)
{
    // The controller takes its cells and the model off the table when it goes.
    delete controller;
    controller = nullptr;
    // Nothing is selected in the new controller's table yet; the button comes back with the first
    // selection.
    removeButton->setEnabled(false);
    const auto feed = selectedFeed();
    if (!feed)
        return;
    controller = new Controller(feed, table, this);
    // Connected only after the controller exists, and anew each time, because a view gets a new
    // selection model whenever a model is set on it.
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [table, removeButton] { removeButton->setEnabled(table->selectionModel()->hasSelection()); });
}

// Fills in table and removeButton for the caller, whose members they are, before it returns.
// Whether the remove button is enabled is left to replaceTableController.
QWidget *VLStandardInfoViewController::makeTableView(VLTableView *&table, QPushButton *&removeButton,
                                                     const QString &addToolTip, const QString &removeToolTip,
                                                     const std::function<void()> &add,
                                                     const std::function<void()> &remove)
{
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    table = new VLTableView(view);
    table->setMinimumHeight(100);
    layout->addWidget(table);
    auto *buttons = new QHBoxLayout;
    auto *addButton = new QPushButton(QStringLiteral("+"), view);
    addButton->setToolTip(addToolTip);
    removeButton = new QPushButton(QStringLiteral("−"), view);
    removeButton->setToolTip(removeToolTip);
    connect(addButton, &QPushButton::clicked, this, add);
    connect(removeButton, &QPushButton::clicked, this, remove);
    buttons->addWidget(addButton);
    buttons->addWidget(removeButton);
    buttons->addStretch();
    layout->addLayout(buttons);
    return view;
}

QWidget *VLStandardInfoViewController::makeCategoriesView()
{
    // The actions look up the member at each click instead of capturing a controller, since the
    // controller is replaced along with the feed. The add button stays enabled without a feed, so
    // the null test is needed.
    return makeTableView(
        m_categoriesTable, m_removeCategoryButton, tr("Add Category"), tr("Remove Category"),
        [this] {
            if (m_categoriesArrayController)
                m_categoriesArrayController->add();
        },
        [this] {
            if (m_categoriesArrayController)
                m_categoriesArrayController->remove();
        });
}

void VLStandardInfoViewController::updateCategoriesTable()
{
    // The table and button are used unchecked, so makeCategoriesView must have run first.
    replaceTableController(m_categoriesArrayController, m_categoriesTable, m_removeCategoryButton);
}

QWidget *VLStandardInfoViewController::makeStylesheetsView()
{
    QWidget *view = makeTableView(
        m_stylesheetsTable, m_removeStylesheetButton, tr("Add Stylesheet"), tr("Remove Stylesheet"),
        [this] {
            if (m_stylesheetsArrayController)
                m_stylesheetsArrayController->add();
        },
        [this] {
            if (m_stylesheetsArrayController)
                m_stylesheetsArrayController->remove();
        });
    // Named here because makeTableView serves both tables; it has set m_stylesheetsTable by now.
    m_stylesheetsTable->setObjectName(QStringLiteral("stylesheetsTable"));
    return view;
}

void VLStandardInfoViewController::updateStylesheetsTable()
{
    // The same helper as for the categories, instantiated for the other controller type;
    // makeStylesheetsView must have run first.
    replaceTableController(m_stylesheetsArrayController, m_stylesheetsTable, m_removeStylesheetButton);
}
