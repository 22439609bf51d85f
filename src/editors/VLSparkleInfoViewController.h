#pragma once

#include "VLFeedInfoViewController.h"

// The feed view's Sparkle Appcasting pane: the appcast values live in the items and the settings view.
class VLSparkleInfoViewController : public VLFeedInfoViewController
{
    Q_OBJECT

public:
    explicit VLSparkleInfoViewController(QWidget *parent = nullptr);

    QString displayName() const override;
    QIcon iconImage() const override;
};
