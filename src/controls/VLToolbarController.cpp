/*
 * Keeps the items of one toolbar under their identifiers and passes them the application
 * controller. createToolbarItemWithIdentifier() builds an item around a control and recordItem()
 * files it, after which it can be looked up by identifier. Each change of the focus widget
 * validates the shown items again.
 */
#include "VLToolbarController.h"

#include "VLToolbar.h"
#include "VLToolbarItem.h"
#include "VLViewToolbarItem.h"

#include <QAbstractButton>
#include <QApplication>

VLToolbarController::VLToolbarController(QObject *parent) : QObject(parent)
{
    // What the focus widget answers decides what the items may do.
    if (auto *application = qobject_cast<QApplication *>(QCoreApplication::instance()))
        connect(application, &QApplication::focusChanged, this, &VLToolbarController::validateVisibleItems);
}

VLToolbarController::~VLToolbarController()
{
    // A toolbar without a parent is still owned here; one with a parent goes with that parent. The
    // QPointer is null when the toolbar has already been deleted.
    if (m_toolbar && !m_toolbar->parent())
        delete m_toolbar;
}

VLToolbar *VLToolbarController::toolbar() const
{
    return m_toolbar;
}

VLToolbarItem *VLToolbarController::itemForItemIdentifier(const QString &itemIdentifier) const
{
    return m_itemsDict.value(itemIdentifier);
}

QStringList VLToolbarController::allowedItemIdentifiers() const
{
    return m_itemIdentifiersArray +
           QStringList{VLToolbar::FlexibleSpaceItemIdentifier, VLToolbar::SpaceItemIdentifier};
}

void VLToolbarController::setApplicationController(QObject *controller)
{
    m_applicationController = controller;
    // Items recorded later get the controller from recordItem(), so this may be called before or
    // after they are made.
    for (VLToolbarItem *item : std::as_const(m_itemsDict))
        item->setApplicationController(controller);
}

void VLToolbarController::validateVisibleItems()
{
    if (!m_toolbar)
        return;
    for (VLToolbarItem *item : m_toolbar->visibleItems())
        item->validate();
}

VLToolbarItem *VLToolbarController::createToolbarItemWithIdentifier(const QString &itemIdentifier,
                                                                    QWidget *view, const QString &label)
{
    auto *item = new VLViewToolbarItem(itemIdentifier, view, this);
    if (!label.isEmpty()) {
        item->setLabel(label);
        item->setPaletteLabel(label);
    }
    if (auto *button = qobject_cast<QAbstractButton *>(view)) {
        button->setText(label);
        // The action has no parent until setMenuFormRepresentation() gives it to the item.
        auto *menuForm = new QAction(label);
        connect(menuForm, &QAction::triggered, item, &VLViewToolbarItem::sendControlAction);
        item->setMenuFormRepresentation(menuForm);
    }
    recordItem(item);
    return item;
}

void VLToolbarController::recordItem(VLToolbarItem *item)
{
    item->setApplicationController(m_applicationController);
    // The hash has no dependable order, so the list keeps the order of creation.
    m_itemIdentifiersArray.append(item->itemIdentifier());
    m_itemsDict.insert(item->itemIdentifier(), item);
}

void VLToolbarController::setToolbar(VLToolbar *toolbar)
{
    m_toolbar = toolbar;
}
