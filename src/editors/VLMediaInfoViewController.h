#pragma once

#include "VLFeedInfoViewController.h"

// The feed view's Media RSS pane: the feed has no Media RSS values of its own.
class VLMediaInfoViewController : public VLFeedInfoViewController
{
    Q_OBJECT

public:
    explicit VLMediaInfoViewController(QWidget *parent = nullptr);

    QString displayName() const override;
    QIcon iconImage() const override;
};
