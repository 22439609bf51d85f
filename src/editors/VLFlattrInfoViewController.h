#pragma once

#include "VLFeedInfoViewController.h"

// The feed view's Flattr pane.
class VLFlattrInfoViewController : public VLFeedInfoViewController
{
    Q_OBJECT

public:
    explicit VLFlattrInfoViewController(QWidget *parent = nullptr);

    QString displayName() const override;
    QIcon iconImage() const override;
    QIcon bulletImage() const override;
};
