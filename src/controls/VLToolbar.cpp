/*
 * Builds a toolbar from a list of item identifiers and a display mode, which together are its
 * whole configuration. Every change passes through allowedIdentifiers or displayModeFromValue and
 * then rebuild, which recreates the actions from items the delegate supplies. With autosaving on,
 * setters write the configuration to the user defaults under the toolbar's identifier, and a
 * change notification for that key reads it back. The state is therefore updated before saving, so
 * that the toolbar's own write compares equal and ends there.
 */
#include "VLToolbar.h"

#include "VLToolbarController.h"
#include "VLToolbarCustomizeDialog.h"
#include "VLToolbarItem.h"

#include "platform/VLNotificationCenter.h"
#include "platform/VLUserDefaults.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QSet>
#include <QToolButton>
#include <QVariantMap>
#include <QWidgetAction>

namespace {

const QString ItemIdentifiersKey = QStringLiteral("itemIdentifiers");
const QString DisplayModeKey = QStringLiteral("displayMode");
constexpr int SpaceWidth = 16;

Qt::ToolButtonStyle buttonStyleForDisplayMode(VLToolbar::DisplayMode displayMode)
{
    switch (displayMode) {
    case VLToolbar::DisplayModeIconOnly:
        return Qt::ToolButtonIconOnly;
    case VLToolbar::DisplayModeLabelOnly:
        return Qt::ToolButtonTextOnly;
    case VLToolbar::DisplayModeIconAndLabel:
        break;
    }
    // Reached for icon and label, and for a value outside the enumeration.
    return Qt::ToolButtonTextUnderIcon;
}

} // namespace

VLToolbar::VLToolbar(const QString &identifier, VLToolbarController *delegate, QWidget *parent)
    : QToolBar(parent), m_identifier(identifier), m_delegate(delegate)
{
    setObjectName(identifier);
    setMovable(false);
    setFloatable(false);
    // The delegate is dereferenced here, so construction needs one, while later methods cope with
    // its absence.
    m_itemIdentifiers = allowedIdentifiers(delegate->defaultItemIdentifiers());
    rebuild();
}

VLToolbar::~VLToolbar()
{
    // The callback captures this toolbar and must be gone before it is.
    if (m_defaultsObserver)
        VLNotificationCenter::defaultCenter().removeObserver(m_defaultsObserver);
    // The items belong to the controller: give their widgets back before the toolbar's children go.
    clear();
}

void VLToolbar::setItemIdentifiers(const QStringList &itemIdentifiers)
{
    m_itemIdentifiers = allowedIdentifiers(itemIdentifiers);
    rebuild();
    saveConfiguration();
}

void VLToolbar::setDisplayMode(DisplayMode displayMode)
{
    // The cast to int and back through the check turns an out-of-range mode into icon and label.
    m_displayMode = displayModeFromValue(int(displayMode));
    rebuild();
    saveConfiguration();
}

QList<VLToolbarItem *> VLToolbar::visibleItems() const
{
    QList<VLToolbarItem *> items;
    if (!m_delegate)
        return items;
    // Identifiers for which the delegate returns no item are skipped, so the result can be shorter
    // than the identifier list.
    for (const QString &itemIdentifier : m_itemIdentifiers) {
        if (VLToolbarItem *item = m_delegate->itemForItemIdentifier(itemIdentifier))
            items.append(item);
    }
    return items;
}

void VLToolbar::setAutosavesConfiguration(bool autosaves)
{
    m_autosavesConfiguration = autosaves;
    // Switching autosaving on lets a stored configuration replace the current one.
    if (autosaves)
        restoreConfiguration();
    // The observer is added once and stays when autosaving is switched off; the flag tested in its
    // callback then makes it idle.
    if (autosaves && !m_defaultsObserver) {
        m_defaultsObserver = VLNotificationCenter::defaultCenter().addObserver(
            VLUserDefaultsDidChangeNotification, &VLUserDefaults::standardUserDefaults(),
            [this](const VLNotification &notification) {
                // The notification covers all defaults, so changes to other keys are filtered out.
                if (m_autosavesConfiguration &&
                    notification.userInfo.value(QStringLiteral("key")).toString() == m_identifier)
                    restoreConfiguration();
            });
    }
}

void VLToolbar::runCustomizationPalette()
{
    auto *dialog = new VLToolbarCustomizeDialog(this, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the dialog lives on the heap and deletes itself when closed.
    dialog->open();
}

VLToolbar::DisplayMode VLToolbar::displayModeFromValue(const QVariant &value)
{
    bool isNumber = false;
    const int number = value.toInt(&isNumber);
    // The range test relies on icon and label being the lowest enumerator and label only the
    // highest. Missing or non-numeric values fall back to icon and label.
    if (isNumber && number >= DisplayModeIconAndLabel && number <= DisplayModeLabelOnly)
        return DisplayMode(number);
    return DisplayModeIconAndLabel;
}

void VLToolbar::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_allowsUserCustomization) {
        QToolBar::contextMenuEvent(event);
        return;
    }
    QMenu menu;
    menu.addAction(tr("Customize Toolbar…"), this, &VLToolbar::runCustomizationPalette);
    menu.exec(event->globalPos());
    event->accept();
}

// Keeps the given order while dropping identifiers that are not allowed and repeats of ordinary
// items. A QAction can stand in a toolbar only once, but each space gets an action of its own:
// open, space, open, space becomes open, space, space.
QStringList VLToolbar::allowedIdentifiers(const QStringList &itemIdentifiers) const
{
    if (!m_delegate)
        return {};
    const QStringList allowed = m_delegate->allowedItemIdentifiers();
    QStringList result;
    QSet<QString> shown;
    for (const QString &itemIdentifier : itemIdentifiers) {
        const bool isSpace =
            itemIdentifier == SpaceItemIdentifier || itemIdentifier == FlexibleSpaceItemIdentifier;
        if (!allowed.contains(itemIdentifier) || (!isSpace && shown.contains(itemIdentifier)))
            continue;
        shown.insert(itemIdentifier);
        result.append(itemIdentifier);
    }
    return result;
}

void VLToolbar::rebuild()
{
    // clear() only detaches actions. The delegate's items survive it for reuse, while the spaces
    // made here must be deleted or they would pile up with each rebuild.
    clear();
    qDeleteAll(m_spaces);
    m_spaces.clear();
    setToolButtonStyle(buttonStyleForDisplayMode(m_displayMode));
    for (const QString &itemIdentifier : std::as_const(m_itemIdentifiers)) {
        if (itemIdentifier == SpaceItemIdentifier || itemIdentifier == FlexibleSpaceItemIdentifier)
            m_spaces.append(addSpace(itemIdentifier == FlexibleSpaceItemIdentifier));
        else if (VLToolbarItem *item =
                     m_delegate ? m_delegate->itemForItemIdentifier(itemIdentifier) : nullptr)
            addItem(item);
    }
}

// The returned action goes into m_spaces, through which rebuild later deletes it.
QAction *VLToolbar::addSpace(bool flexible)
{
    auto *space = new QWidget;
    if (flexible)
        space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    else
        space->setFixedWidth(SpaceWidth);
    auto *action = new QWidgetAction(this);
    // The action takes ownership of the parentless widget, so deleting the action frees both.
    action->setDefaultWidget(space);
    addAction(action);
    return action;
}

void VLToolbar::addItem(VLToolbarItem *item)
{
    const QList<QAction *> menuForms = item->menuFormRepresentations();
    // In label-only mode an item with menu forms is represented by those actions instead of its
    // own view.
    if (m_displayMode == DisplayModeLabelOnly && !menuForms.isEmpty()) {
        for (QAction *menuForm : menuForms) {
            // The toolbar creates the button as the action is added, so widgetForAction finds it
            // only afterwards. InstantPopup makes a plain click open the menu.
            addAction(menuForm);
            if (auto *button = qobject_cast<QToolButton *>(widgetForAction(menuForm));
                button && menuForm->menu())
                button->setPopupMode(QToolButton::InstantPopup);
        }
        return;
    }
    // A button supplied by the item doesn't follow the toolbar's own style setting, so the style
    // is passed on by hand.
    if (auto *button = qobject_cast<QToolButton *>(item->view()))
        button->setToolButtonStyle(buttonStyleForDisplayMode(m_displayMode));
    addAction(item);
}

void VLToolbar::saveConfiguration() const
{
    if (!m_autosavesConfiguration)
        return;
    VLUserDefaults::standardUserDefaults().setObject(
        QVariantMap{{ItemIdentifiersKey, m_itemIdentifiers}, {DisplayModeKey, int(m_displayMode)}},
        m_identifier);
}

void VLToolbar::restoreConfiguration()
{
    const QVariant stored = VLUserDefaults::standardUserDefaults().objectForKey(m_identifier);
    // Nothing stored, or a value of another type, leaves the toolbar as it is.
    if (stored.typeId() != QMetaType::QVariantMap)
        return;
    const QVariantMap configuration = stored.toMap();
    const QVariant itemIdentifiers = configuration.value(ItemIdentifiersKey);
    // Without a stored list the current arrangement stays, whereas a missing display mode reads as
    // icon and label.
    QStringList arrangement = m_itemIdentifiers;
    if (itemIdentifiers.typeId() == QMetaType::QStringList ||
        itemIdentifiers.typeId() == QMetaType::QVariantList)
        arrangement = allowedIdentifiers(itemIdentifiers.toStringList());
    const DisplayMode displayMode = displayModeFromValue(configuration.value(DisplayModeKey));
    // The toolbar's own store comes back here too: what it shows already is not rebuilt.
    if (arrangement == m_itemIdentifiers && displayMode == m_displayMode)
        return;
    m_itemIdentifiers = arrangement;
    m_displayMode = displayMode;
    // Rebuilds without saving, since the configuration has just come from the store.
    rebuild();
}
