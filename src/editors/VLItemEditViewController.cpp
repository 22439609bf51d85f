/*
 * Holds what the extension panes share: the item, the rows they add, and one object controller,
 * made on first use, that binds rows to the item. Refreshes and commits go through that controller
 * and do nothing while no pane has asked for it. Undo and redo notifications refresh it too.
 */
#include "VLItemEditViewController.h"

#include "VLItemEditController.h"
#include "VLItemObjectController.h"

#include "platform/VLNotificationCenter.h"
#include "platform/VLUndoManager.h"

#include <QWidget>

VLItemEditViewController::VLItemEditViewController(std::shared_ptr<VLFeedItem> item,
                                                   VLItemEditController &itemEditController)
    : m_itemEditController(itemEditController), m_item(std::move(item))
{
}

VLItemEditViewController::~VLItemEditViewController()
{
    // The observers hold a plain pointer to the object controller, which is a child of this object
    // and is deleted after this body. They have to be gone before that.
    for (const quint64 observer : std::as_const(m_undoObservers))
        VLNotificationCenter::defaultCenter().removeObserver(observer);
    // A row that was destroyed with the editor's window reads as null here, and deleting null does
    // nothing.
    for (const QPointer<QWidget> &view : std::as_const(m_itemViews))
        delete view.data();
}

void VLItemEditViewController::setItem(const std::shared_ptr<VLFeedItem> &item)
{
    // The new item is stored first, because the refresh reads it back through the controller's
    // getter.
    m_item = item;
    if (m_attributesController)
        m_attributesController->refresh();
}

void VLItemEditViewController::refresh()
{
    if (m_attributesController)
        m_attributesController->refresh();
}

bool VLItemEditViewController::commitEditing()
{
    // Without a controller no row is bound, so there is nothing that could fail to commit.
    return !m_attributesController || m_attributesController->commitEditing();
}

VLItemObjectController *VLItemEditViewController::attributesController()
{
    if (!m_attributesController) {
        // The getter reads m_item at the time of the call, so the same controller keeps working
        // after setItem puts another item in place.
        m_attributesController = new VLItemObjectController([this] { return m_item; }, this);
        // Registered together with the controller's creation, so repeated calls do not add further
        // observers.
        for (const QString *name : {&VLUndoManagerDidUndoChangeNotification, &VLUndoManagerDidRedoChangeNotification})
            m_undoObservers.append(VLNotificationCenter::defaultCenter().addObserver(
                *name, nullptr, [controller = m_attributesController](const VLNotification &) { controller->refresh(); }));
    }
    return m_attributesController;
}

std::shared_ptr<VLFeed> VLItemEditViewController::feed() const
{
    return m_itemEditController.feed();
}

VLUndoManager *VLItemEditViewController::undoManager() const
{
    return m_itemEditController.undoManager();
}

QHash<QString, QWidget *> VLItemEditViewController::itemViews() const
{
    QHash<QString, QWidget *> views;
    // A row that has been destroyed keeps its identifier here, with a null widget.
    for (auto view = m_itemViews.cbegin(); view != m_itemViews.cend(); ++view)
        views.insert(view.key(), view.value().data());
    return views;
}

void VLItemEditViewController::addItemView(const QString &identifier, QWidget *view)
{
    // The hash has no order, so the list keeps it. Identifiers must be distinct: adding one twice
    // would replace the first view in the hash, leaving it undeleted by the destructor, and list
    // the identifier twice.
    m_itemViews.insert(identifier, view);
    m_itemIdentifiers.append(identifier);
}

QWidget *VLItemEditViewController::parentWindow() const
{
    return m_itemEditController.isWindowLoaded() ? m_itemEditController.window() : nullptr;
}
