/*
 * Builds the Pings pane around a VLPingServicesController, which does the listing and toggling,
 * and keeps that controller on the open library and the selected feed. The controller is a child
 * of the pane and lives as long as it does.
 */
#include "VLPingSettingsInfoViewController.h"

#include "VLPingServicesController.h"
#include "model/VLLibraryManager.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

VLPingSettingsInfoViewController::VLPingSettingsInfoViewController(QWidget *parent)
    : VLFeedInfoViewController(parent), m_pingServicesController(new VLPingServicesController(this))
{
    auto *detailView = new QWidget;
    auto *editButton = new QPushButton(tr("Edit Services…"), detailView);
    connect(editButton, &QPushButton::clicked, m_pingServicesController,
            &VLPingServicesController::editServices);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(editButton);
    auto *layout = new QVBoxLayout(detailView);
    // The layout gives the table a parent, which the controller leaves to its caller.
    layout->addWidget(m_pingServicesController->servicesTable());
    layout->addLayout(buttons);
    m_pingServicesController->setLibrary(VLLibraryManager::sharedManager().library());
    addSection(tr("Ping Services"), QStringLiteral("ping"), detailView, 300);
    // Comes after the section has been added.
    finishSections(QStringLiteral("pingSettings"));
}

QString VLPingSettingsInfoViewController::displayName() const
{
    return tr("Pings");
}

QIcon VLPingSettingsInfoViewController::iconImage() const
{
    return paneImage(QStringLiteral("PingSettings"));
}

QIcon VLPingSettingsInfoViewController::bulletImage() const
{
    return paneImage(QStringLiteral("PingSettingsBullet"));
}

void VLPingSettingsInfoViewController::selectedFeedDidChange()
{
    // The library of a feed is the open one; it is set again only after another library was opened.
    const auto &library = VLLibraryManager::sharedManager().library();
    if (m_pingServicesController->library() != library)
        m_pingServicesController->setLibrary(library);
    // Set after the library, so that the feed's check marks are matched against the right list of
    // services. With no feed selected the table is simply empty.
    m_pingServicesController->setFeed(selectedFeed());
}
