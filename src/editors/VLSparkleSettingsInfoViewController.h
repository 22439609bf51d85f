#pragma once

#include "VLFeedInfoViewController.h"

// The settings view's Sparkle Appcasting pane.
class VLSparkleSettingsInfoViewController : public VLFeedInfoViewController
{
    Q_OBJECT

public:
    explicit VLSparkleSettingsInfoViewController(QWidget *parent = nullptr);

    QString displayName() const override;
    QIcon iconImage() const override;
    QIcon bulletImage() const override;
};
