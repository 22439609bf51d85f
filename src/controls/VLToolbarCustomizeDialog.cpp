/*
 * Edits a working copy of the arrangement that lives in the rows of the toolbar list, each row
 * carrying its identifier under Qt::UserRole. Whatever adds or drops rows ends in
 * refillAvailableList(), which works out the other list from those rows. accept() reads the rows
 * back in order and hands them to the toolbar, while cancelling leaves the toolbar as it was. The
 * toolbar and its delegate must both live as long as the dialog is in use.
 */
#include "VLToolbarCustomizeDialog.h"

#include "VLToolbar.h"
#include "VLToolbarController.h"
#include "VLToolbarItem.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

VLToolbarCustomizeDialog::VLToolbarCustomizeDialog(VLToolbar *toolbar, QWidget *parent)
    : QDialog(parent), m_toolbar(toolbar), m_availableList(new QListWidget), m_toolbarList(new QListWidget),
      m_displayModeBox(new QComboBox)
{
    setWindowTitle(tr("Customize Toolbar"));
    m_availableList->setObjectName(QStringLiteral("availableItems"));
    m_toolbarList->setObjectName(QStringLiteral("toolbarItems"));
    m_displayModeBox->setObjectName(QStringLiteral("displayMode"));
    m_displayModeBox->addItem(tr("Icon and Text"), int(VLToolbar::DisplayModeIconAndLabel));
    m_displayModeBox->addItem(tr("Icon Only"), int(VLToolbar::DisplayModeIconOnly));
    m_displayModeBox->addItem(tr("Text Only"), int(VLToolbar::DisplayModeLabelOnly));
    m_displayModeBox->setCurrentIndex(m_displayModeBox->findData(int(toolbar->displayMode())));

    // The slot parameter is generic because some buttons pass a member function and others a
    // lambda.
    auto makeButton = [this](const QString &title, const QString &name, auto slot) {
        auto *button = new QPushButton(title);
        button->setObjectName(name);
        connect(button, &QPushButton::clicked, this, slot);
        return button;
    };
    auto *buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(makeButton(tr("Add"), QStringLiteral("add"), &VLToolbarCustomizeDialog::addSelected));
    buttons->addWidget(
        makeButton(tr("Remove"), QStringLiteral("remove"), &VLToolbarCustomizeDialog::removeSelected));
    buttons->addWidget(makeButton(tr("Move Up"), QStringLiteral("moveUp"), [this] { moveSelected(-1); }));
    buttons->addWidget(makeButton(tr("Move Down"), QStringLiteral("moveDown"), [this] { moveSelected(1); }));
    // Replaces the rows in the dialog only; the chosen display mode stays as it is.
    buttons->addWidget(makeButton(tr("Use Default Set"), QStringLiteral("useDefaultSet"), [this] {
        setItemIdentifiers(m_toolbar->delegate()->defaultItemIdentifiers());
    }));
    buttons->addStretch();

    auto *lists = new QGridLayout;
    lists->addWidget(new QLabel(tr("Available items:")), 0, 0);
    lists->addWidget(new QLabel(tr("Toolbar:")), 0, 2);
    lists->addWidget(m_availableList, 1, 0);
    lists->addLayout(buttons, 1, 1);
    lists->addWidget(m_toolbarList, 1, 2);

    auto *show = new QHBoxLayout;
    show->addWidget(new QLabel(tr("Show:")));
    show->addWidget(m_displayModeBox);
    show->addStretch();

    auto *dialogButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(dialogButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(dialogButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The lists, buttons and labels were made without a parent. Adding the nested layouts to this
    // one, which is installed on the dialog, makes them the dialog's children, so it deletes them.
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(show);
    layout->addWidget(dialogButtons);

    setItemIdentifiers(toolbar->itemIdentifiers());
}

QStringList VLToolbarCustomizeDialog::itemIdentifiers() const
{
    QStringList itemIdentifiers;
    // The identifier comes from the row's data, since its text is a translated label and need not
    // be unique.
    for (int row = 0; row < m_toolbarList->count(); ++row)
        itemIdentifiers.append(m_toolbarList->item(row)->data(Qt::UserRole).toString());
    return itemIdentifiers;
}

void VLToolbarCustomizeDialog::setItemIdentifiers(const QStringList &itemIdentifiers)
{
    m_toolbarList->clear();
    for (const QString &itemIdentifier : itemIdentifiers)
        m_toolbarList->addItem(makeListItem(itemIdentifier));
    // Comes after the rows are in place, because the available list is worked out from them.
    refillAvailableList();
}

void VLToolbarCustomizeDialog::accept()
{
    m_toolbar->setItemIdentifiers(itemIdentifiers());
    // A box without a current entry gives an invalid value, which displayModeFromValue() turns
    // into the default mode.
    m_toolbar->setDisplayMode(VLToolbar::displayModeFromValue(m_displayModeBox->currentData()));
    QDialog::accept();
}

QString VLToolbarCustomizeDialog::paletteLabel(const QString &itemIdentifier) const
{
    // The spaces are named here because the controller has no items for them. Any other identifier
    // without an item is shown as it stands.
    if (itemIdentifier == VLToolbar::SpaceItemIdentifier)
        return tr("Space");
    if (itemIdentifier == VLToolbar::FlexibleSpaceItemIdentifier)
        return tr("Flexible Space");
    const VLToolbarItem *item = m_toolbar->delegate()->itemForItemIdentifier(itemIdentifier);
    return item ? item->paletteLabel() : itemIdentifier;
}

QListWidgetItem *VLToolbarCustomizeDialog::makeListItem(const QString &itemIdentifier) const
{
    // List items show their text as plain text.
    auto *listItem = new QListWidgetItem(paletteLabel(itemIdentifier));
    // The new row belongs to no list yet; the list it is added to takes ownership.
    listItem->setData(Qt::UserRole, itemIdentifier);
    return listItem;
}

// The allowed items not on the toolbar yet, and the spaces, which may be added any number of times.
void VLToolbarCustomizeDialog::refillAvailableList()
{
    // With A, B, FlexibleSpace and Space allowed, and A and Space on the toolbar, the available
    // list becomes B, FlexibleSpace, Space.
    const QStringList shown = itemIdentifiers();
    m_availableList->clear();
    for (const QString &itemIdentifier : m_toolbar->delegate()->allowedItemIdentifiers()) {
        const bool isSpace = itemIdentifier == VLToolbar::SpaceItemIdentifier ||
                             itemIdentifier == VLToolbar::FlexibleSpaceItemIdentifier;
        if (isSpace || !shown.contains(itemIdentifier))
            m_availableList->addItem(makeListItem(itemIdentifier));
    }
}

void VLToolbarCustomizeDialog::addSelected()
{
    const QListWidgetItem *selected = m_availableList->currentItem();
    if (!selected)
        return;
    // The new row goes below the current one, or to the end when there is none: with row 1 current
    // it lands at row 2. It then becomes current, so items added one after another keep their
    // order.
    const int row =
        m_toolbarList->currentRow() < 0 ? m_toolbarList->count() : m_toolbarList->currentRow() + 1;
    m_toolbarList->insertItem(row, makeListItem(selected->data(Qt::UserRole).toString()));
    m_toolbarList->setCurrentRow(row);
    // Clearing the available list deletes the row that selected points to, so this must stay after
    // the last use of it.
    refillAvailableList();
}

void VLToolbarCustomizeDialog::removeSelected()
{
    // takeItem() gives up ownership, hence the delete. Without a current row it is asked for row
    // -1 and returns null, and nothing is deleted.
    delete m_toolbarList->takeItem(m_toolbarList->currentRow());
    refillAvailableList();
}

void VLToolbarCustomizeDialog::moveSelected(int offset)
{
    const int row = m_toolbarList->currentRow();
    const int target = row + offset;
    if (row < 0 || target < 0 || target >= m_toolbarList->count())
        return;
    // The row is taken out before insertItem() runs, so target counts in the shortened list.
    // Moving A down in A, B, C leaves B, C, and inserting at 1 gives B, A, C. The set of items
    // stays the same, so the available list needs no refill.
    m_toolbarList->insertItem(target, m_toolbarList->takeItem(row));
    m_toolbarList->setCurrentRow(target);
}
