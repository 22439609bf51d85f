#pragma once

#include "VLFeedInfoViewController.h"

// The settings view's General pane. It shares its remembered section states with the Editor pane.
class VLGeneralSettingsInfoViewController : public VLFeedInfoViewController
{
    Q_OBJECT

public:
    explicit VLGeneralSettingsInfoViewController(QWidget *parent = nullptr);

    QString displayName() const override;
    QIcon iconImage() const override;
    QIcon bulletImage() const override;
};
