/*
 * Binds three form fields to one shared ping service; edits go straight into that object.
 */
#include "VLPingServerController.h"

#include "publishing/VLPingService.h"
#include "publishing/VLPingServiceCheck.h"

#include <QFormLayout>
#include <QLineEdit>

void VLPingServerController::setPingService(const std::shared_ptr<VLPingService> &service)
{
    // The field getters read m_pingService, so it is replaced before the fields are reloaded.
    m_pingService = service;
    reloadFields();
}

const VLServerDisplay *VLPingServerController::displayedRecord() const
{
    return m_pingService.get();
}

std::optional<VLAlert> VLPingServerController::alertForCommitting() const
{
    return VLPingServiceCheck::alertForCommittingService(m_pingService.get());
}

void VLPingServerController::buildView(QWidget *, QFormLayout *form)
{
    // The lambdas capture this and not the service, so fields built once follow whichever service
    // is set; one must be set before they run.
    addTextField(
        form, tr("Name:"), [this] { return m_pingService->name(); },
        [this](const QString &name) { m_pingService->setName(name); });
    addURLField(
        form, tr("URL:"), [this] { return m_pingService->url(); },
        [this](const QUrl &url) { m_pingService->setUrl(url); });
    addTextField(
        form, tr("Method Name:"), [this] { return m_pingService->methodName(); },
        [this](const QString &method) { m_pingService->setMethodName(method); });
}
