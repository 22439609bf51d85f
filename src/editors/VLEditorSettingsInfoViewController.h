#pragma once

#include "VLFeedInfoViewController.h"

// The settings view's Editor pane. It shares its remembered section states with the General pane.
class VLEditorSettingsInfoViewController : public VLFeedInfoViewController
{
    Q_OBJECT

public:
    explicit VLEditorSettingsInfoViewController(QWidget *parent = nullptr);

    QString displayName() const override;
    QIcon iconImage() const override;
    QIcon bulletImage() const override;
};
