#pragma once

#include "VLFeedInfoViewController.h"

// The feed view's Dublin Core pane: the feed has no Dublin Core values of its own.
class VLDublinCoreInfoViewController : public VLFeedInfoViewController
{
    Q_OBJECT

public:
    explicit VLDublinCoreInfoViewController(QWidget *parent = nullptr);

    QString displayName() const override;
    QIcon iconImage() const override;
};
