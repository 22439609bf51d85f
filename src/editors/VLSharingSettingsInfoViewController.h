#pragma once

#include "VLFeedInfoViewController.h"

// The settings view's Sharing pane.
class VLSharingSettingsInfoViewController : public VLFeedInfoViewController
{
    Q_OBJECT

public:
    explicit VLSharingSettingsInfoViewController(QWidget *parent = nullptr);

    QString displayName() const override;
    QIcon iconImage() const override;
    QIcon bulletImage() const override;
};
