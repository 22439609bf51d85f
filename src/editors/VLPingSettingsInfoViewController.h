#pragma once

#include "VLFeedInfoViewController.h"

class VLPingServicesController;

// The settings view's Pings pane: which of the library's ping services the feed notifies after publishing.
class VLPingSettingsInfoViewController : public VLFeedInfoViewController
{
    Q_OBJECT

public:
    explicit VLPingSettingsInfoViewController(QWidget *parent = nullptr);

    QString displayName() const override;
    QIcon iconImage() const override;
    QIcon bulletImage() const override;

    VLPingServicesController *pingServicesController() const { return m_pingServicesController; }

protected:
    void selectedFeedDidChange() override;

private:
    VLPingServicesController *m_pingServicesController = nullptr;
};
