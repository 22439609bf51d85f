#include "VLGeneralSettingsInfoViewController.h"

#include "controls/VLPathControl.h"
#include "model/VLFeed.h"
#include "platform/VLWorkspace.h"

#include <QFormLayout>

VLGeneralSettingsInfoViewController::VLGeneralSettingsInfoViewController(QWidget *parent)
    : VLFeedInfoViewController(parent)
{
    addSection(tr("Feed"), QStringLiteral("feedSettings"), makeFeedView(), 300);
    addSection(tr("Items"), QStringLiteral("itemSettings"), new QWidget, 300);
    addSection(tr("Enclosures"), QStringLiteral("enclosures"), new QWidget, 300);
    finishSections(QStringLiteral("generalSettings"));
}

QWidget *VLGeneralSettingsInfoViewController::makeFeedView()
{
    auto *view = new QWidget;
    auto *form = new QFormLayout(view);
    m_pathControl = new VLPathControl(view);
    connect(m_pathControl, &VLPathControl::pathItemDoubleClicked, this,
            &VLGeneralSettingsInfoViewController::pathClicked);
    form->addRow(tr("File:"), m_pathControl);
    return view;
}

QString VLGeneralSettingsInfoViewController::displayName() const
{
    return tr("General");
}

QIcon VLGeneralSettingsInfoViewController::iconImage() const
{
    return paneImage(QStringLiteral("GeneralSettings"));
}

QIcon VLGeneralSettingsInfoViewController::bulletImage() const
{
    return paneImage(QStringLiteral("GeneralSettingsBullet"));
}

void VLGeneralSettingsInfoViewController::pathClicked(const QString &path)
{
    VLWorkspace::revealFile(path);
}

void VLGeneralSettingsInfoViewController::selectedFeedDidChange()
{
    const auto feed = selectedFeed();
    m_pathControl->setPath(feed ? feed->absoluteFilename() : QString());
}
