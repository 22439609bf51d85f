#include "VLItemCategoriesController.h"

#include "VLItemEditManager.h"

#include "controls/VLItemCategoriesWindowTitleTransformer.h"
#include "controls/VLWindowCloseNotifications.h"
#include "model/VLFeed.h"
#include "platform/VLNotificationCenter.h"

#include <QCloseEvent>

VLItemCategoriesController::VLItemCategoriesController(const std::shared_ptr<VLFeed> &feed,
                                                       VLItemEditManager *editManager)
    : QWidget(nullptr, Qt::Window), m_feed(feed), m_editManager(editManager)
{
    setWindowTitle(VLItemCategoriesWindowTitleTransformer::transformedValue(feed->title()).toString());
}

void VLItemCategoriesController::closeEvent(QCloseEvent *event)
{
    if (m_closed) {
        event->accept();
        return;
    }
    if (!commitEditing()) {
        VLNotificationCenter::defaultCenter().postNotification(VLWindowDidCancelCloseNotification,
                                                               static_cast<QWidget *>(this));
        event->ignore();
        return;
    }
    m_closed = true;
    event->accept();
    VLNotificationCenter::defaultCenter().postNotification(VLWindowWillCloseNotification,
                                                           static_cast<QWidget *>(this));
    if (m_editManager)
        m_editManager->removeCategoryEditor(this);
}
