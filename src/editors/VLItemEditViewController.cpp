#include "VLItemEditViewController.h"

#include "VLItemEditController.h"

#include <QWidget>

VLItemEditViewController::VLItemEditViewController(VLItemEditController &itemEditController)
    : m_itemEditController(itemEditController)
{
}

VLItemEditViewController::~VLItemEditViewController()
{
    for (const QPointer<QWidget> &view : std::as_const(m_itemViews))
        delete view.data();
}

std::shared_ptr<VLFeedItem> VLItemEditViewController::item() const
{
    return m_itemEditController.item();
}

std::shared_ptr<VLFeed> VLItemEditViewController::feed() const
{
    return m_itemEditController.feed();
}

VLUndoManager *VLItemEditViewController::undoManager() const
{
    return m_itemEditController.undoManager();
}

void VLItemEditViewController::addItemView(const QString &identifier, QWidget *view)
{
    m_itemViews.insert(identifier, view);
    m_itemIdentifiers.append(identifier);
}
