#pragma once

#include "VLFeedInfoViewController.h"

// The settings view's Publishing pane.
class VLPublishSettingsInfoViewController : public VLFeedInfoViewController
{
    Q_OBJECT

public:
    explicit VLPublishSettingsInfoViewController(QWidget *parent = nullptr);

    QString displayName() const override;
    QIcon iconImage() const override;
    QIcon bulletImage() const override;
};
