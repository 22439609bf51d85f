#pragma once

#include "VLFeedInfoViewController.h"

#include <memory>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QUrl;
class VLError;
class VLSharingConnection;
class VLTwitterSettings;

// The settings view's Sharing pane: whether the feed announces its new items on Twitter, with which account
// (authorized in the browser), and whether links are shortened with a bit.ly account.
class VLSharingSettingsInfoViewController : public VLFeedInfoViewController
{
    Q_OBJECT

public:
    explicit VLSharingSettingsInfoViewController(QWidget *parent = nullptr);
    ~VLSharingSettingsInfoViewController() override;

    QString displayName() const override;
    QIcon iconImage() const override;
    QIcon bulletImage() const override;
    VLValidationErrors subviewErrors() const override;

    // The selected feed's Twitter settings; none without a feed.
    std::shared_ptr<VLTwitterSettings> twitterSettings() const;
    bool twitterConnectionInProgress() const { return m_twitterConnectionInProgress; }

    QWidget *twitterView() const { return m_twitterView; }
    QCheckBox *sendUpdatesSwitch() const { return m_sendUpdatesSwitch; }
    QLabel *accountNameLabel() const { return m_accountNameLabel; }
    QProgressBar *twitterProgress() const { return m_twitterProgress; }
    QCheckBox *useShortenerSwitch() const { return m_useShortenerSwitch; }
    QPushButton *shortenerButton() const { return m_shortenerButton; }

    // Whether the connection may send the user's browser to the address: https on the Twitter service's host
    // (plain http only on a loopback host, where the service is a local stand-in).
    static bool isTrustedAuthorizationPage(const QUrl &url);

public slots:
    void changeSendTwitterUpdates();
    void chooseTwitterAccount();
    void chooseUseURLShortener();
    void showConfigureURLShortenerPanel();

protected:
    void selectedFeedDidChange() override;

private:
    class ConnectionDelegate;
    friend class ConnectionDelegate;

    void startTwitterAuthentication();
    void checkTwitterAuthorization();
    const std::shared_ptr<VLSharingConnection> &connectionOfSettings(VLTwitterSettings &settings);
    bool isCurrentConnection(const VLSharingConnection &connection) const;
    void setTwitterConnectionInProgress(bool inProgress);
    void showAuthorizationError(const VLError &error);
    void showURLShortenerPanel();
    void updateControls();

    std::shared_ptr<ConnectionDelegate> m_connectionDelegate;
    bool m_twitterConnectionInProgress = false;
    QWidget *m_twitterView;
    QCheckBox *m_sendUpdatesSwitch;
    QLabel *m_accountNameLabel;
    QPushButton *m_chooseAccountButton;
    QProgressBar *m_twitterProgress;
    QCheckBox *m_useShortenerSwitch;
    QPushButton *m_shortenerButton;
};
