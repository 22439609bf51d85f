#include "VLEditorSettingsInfoViewController.h"

VLEditorSettingsInfoViewController::VLEditorSettingsInfoViewController(QWidget *parent)
    : VLFeedInfoViewController(parent)
{
    addSection(tr("Editing"), QStringLiteral("editingSettings"), new QWidget, 300);
    addSection(tr("Warnings"), QStringLiteral("warningSettings"), new QWidget, 300);
    finishSections(QStringLiteral("generalSettings"));
}

QString VLEditorSettingsInfoViewController::displayName() const
{
    return tr("Editor");
}

QIcon VLEditorSettingsInfoViewController::iconImage() const
{
    return paneImage(QStringLiteral("EditorSettings"));
}

QIcon VLEditorSettingsInfoViewController::bulletImage() const
{
    return paneImage(QStringLiteral("EditorSettingsBullet"));
}
