/*
 * Edits a blog's name in place: the field reads and writes the shared record directly, so
 * setWeblog stores the record before the fields are reloaded.
 */
#include "VLWeblogController.h"

#include "weblogs/VLWeblog.h"

#include <QFormLayout>
#include <QLineEdit>

void VLWeblogController::setWeblog(const std::shared_ptr<VLWeblog> &weblog)
{
    m_weblog = weblog;
    reloadFields();
}

const VLServerDisplay *VLWeblogController::displayedRecord() const
{
    return m_weblog.get();
}

void VLWeblogController::buildView(QWidget *, QFormLayout *form)
{
    addTextField(
        form, tr("Name:"), [this] { return m_weblog->name(); },
        [this](const QString &name) { m_weblog->setName(name); });
}
