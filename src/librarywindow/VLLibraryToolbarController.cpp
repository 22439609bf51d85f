/*
 * Makes the library window's toolbar items once, in the constructor, and puts them in a toolbar
 * created after them. Buttons carry the name of an action instead of a connection to a receiver,
 * while the menu buttons carry a menu and no action. The three menus belong to this controller and
 * are lent as plain pointers to both the buttons and the text-only menu entries, so they must
 * exist before the items and outlive them.
 */
#include "VLLibraryToolbarController.h"

#include "VLPublishButton.h"

#include "controls/VLControlAction.h"
#include "controls/VLToolbar.h"
#include "controls/VLToolbarButton.h"
#include "controls/VLToolbarItemGroup.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>

namespace {

// A menu entry opening the menu, titled as the item it stands for.
QAction *submenuEntry(const QString &title, QMenu *menu)
{
    // The entry has no parent and does not own the menu: QAction::setMenu takes no ownership, so
    // the controller's unique_ptr stays the owner.
    auto *entry = new QAction(title);
    entry->setMenu(menu);
    return entry;
}

} // namespace

VLLibraryToolbarController::VLLibraryToolbarController(QObject *parent)
    : VLToolbarController(parent), m_addFeedMenu(std::make_unique<QMenu>()),
      m_shareMenu(std::make_unique<QMenu>()), m_linksMenu(std::make_unique<QMenu>())
{
    // The initialiser list has made the menus by now; createToolbar hands out their raw pointers.
    createToolbar();
}

VLLibraryToolbarController::~VLLibraryToolbarController()
{
    // The items, and with them the buttons using the menus, go before the menus.
    delete toolbar();
    qDeleteAll(itemsDict());
}

QStringList VLLibraryToolbarController::defaultItemIdentifiers() const
{
    // Apart from the space identifiers, each name must match one given to an item in createToolbar
    // or addShareGroup.
    return {QStringLiteral("NewFeed"),      QStringLiteral("NewItem"),
            VLToolbar::SpaceItemIdentifier, QStringLiteral("Reload"),
            QStringLiteral("Publish"),      VLToolbar::SpaceItemIdentifier,
            QStringLiteral("ShareGroup"),   VLToolbar::FlexibleSpaceItemIdentifier,
            QStringLiteral("Search")};
}

void VLLibraryToolbarController::createToolbar()
{
    m_addFeedButton = makeButton(QStringLiteral("NewFeedTemplate"), {});
    m_addFeedButton->setMenu(m_addFeedMenu.get());
    // InstantPopup opens the menu as soon as the button is pressed, which is why makeButton got an
    // empty action name.
    m_addFeedButton->setPopupMode(QToolButton::InstantPopup);
    createToolbarItemWithIdentifier(QStringLiteral("NewFeed"), m_addFeedButton, tr("New Feed"))
        ->setMenuFormRepresentation(submenuEntry(tr("New Feed"), m_addFeedMenu.get()));

    m_addItemButton = makeButton(QStringLiteral("NewItemTemplate"), "newItem");
    createToolbarItemWithIdentifier(QStringLiteral("NewItem"), m_addItemButton, tr("New Item"));

    addShareGroup();

    m_reloadButton = makeButton(QStringLiteral("ReloadTemplate"), "reloadFeed");
    createToolbarItemWithIdentifier(QStringLiteral("Reload"), m_reloadButton, tr("Reload"));

    m_publishButton = new VLPublishButton;
    createToolbarItemWithIdentifier(QStringLiteral("Publish"), m_publishButton, tr("Publish"));

    m_searchField = new QLineEdit;
    m_searchField->setClearButtonEnabled(true);
    m_searchField->setPlaceholderText(tr("Search"));
    createToolbarItemWithIdentifier(QStringLiteral("Search"), m_searchField, tr("Search"));

    // Made although defaultItemIdentifiers leaves it out, so that the item exists when the user
    // adds it.
    m_removeItemButton = makeButton(QStringLiteral("RemoveTemplate"), "removeSelectedItems");
    createToolbarItemWithIdentifier(QStringLiteral("Remove"), m_removeItemButton, tr("Remove"));

    auto *toolbar = new VLToolbar(QStringLiteral("LibraryToolbar"), this);
    toolbar->setAllowsUserCustomization(true);
    toolbar->setAutosavesConfiguration(true);
    setToolbar(toolbar);
}

QToolButton *VLLibraryToolbarController::makeButton(const QString &templateImageName,
                                                    const QByteArray &action)
{
    auto *button = new VLToolbarButton(templateImageName);
    // An empty name means the button only opens a menu, and no action is attached.
    if (!action.isEmpty())
        VLControlAction::setAction(button, action);
    return button;
}

// Two buttons side by side, each opening its menu; a text-only toolbar shows the two menus instead.
void VLLibraryToolbarController::addShareGroup()
{
    auto *segments = new QWidget;
    auto *layout = new QHBoxLayout(segments);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QList<VLToolbarItem *> subitems;
    // Each row holds the address of a member pointer, so the one loop can fill both m_linksButton
    // and m_shareButton.
    const struct
    {
        QString identifier;
        QString label;
        QMenu *menu;
        QToolButton **button;
    } segmentsMade[] = {{QStringLiteral("Links"), tr("Links"), m_linksMenu.get(), &m_linksButton},
                        {QStringLiteral("Share"), tr("Share"), m_shareMenu.get(), &m_shareButton}};
    for (const auto &segment : segmentsMade) {
        auto *button = new QToolButton;
        button->setText(segment.label);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setAutoRaise(true);
        button->setMenu(segment.menu);
        button->setPopupMode(QToolButton::InstantPopup);
        layout->addWidget(button);
        *segment.button = button;

        auto *subitem = new VLToolbarItem(segment.identifier, this);
        subitem->setLabel(segment.label);
        subitem->setMenuFormRepresentation(submenuEntry(segment.label, segment.menu));
        subitems.append(subitem);
    }
    auto *group = new VLToolbarItemGroup(QStringLiteral("ShareGroup"), segments, subitems, this);
    group->setPaletteLabel(tr("Share"));
    // The group is put together here and not by createToolbarItemWithIdentifier, so it has to be
    // recorded explicitly. Only the group is recorded; its two subitems are reached through it.
    recordItem(group);
}
