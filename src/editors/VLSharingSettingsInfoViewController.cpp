/*
 * Shows a feed's Twitter options and drives the sign-in they need. The two switches write their
 * change into the feed's settings and then run a follow-up step, which may start authentication or
 * open the link shortener's panel. The connection is kept in the settings, not in the pane, and
 * reports back through a delegate the pane creates. A reply may come after another feed is
 * selected, so the delegate compares the connection with the current feed's before it touches the
 * pane. Alert handlers likewise check what still applies when the user answers.
 */
#include "VLSharingSettingsInfoViewController.h"

#include "VLBuildSettings.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "platform/VLAlert.h"
#include "platform/VLError.h"
#include "platform/VLLog.h"
#include "weblogs/VLSharingButtonTitleTransformer.h"
#include "weblogs/VLSharingServiceSession.h"
#include "weblogs/VLTwitterConnection.h"
#include "weblogs/VLTwitterSettings.h"
#include "weblogs/ui/VLURLShortenerSettingsPanel.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

// The pane's side of its Twitter connections; it outlives no pane.
class VLSharingSettingsInfoViewController::ConnectionDelegate : public VLTwitterConnectionDelegate
{
public:
    // The QPointer turns null when the pane is destroyed, so a late callback finds no pane instead
    // of a dangling one.
    explicit ConnectionDelegate(VLSharingSettingsInfoViewController *pane) : m_pane(pane) {}

    void sharingConnectionDidStart(VLSharingConnection &connection) override
    {
        if (m_pane && m_pane->isCurrentConnection(connection))
            m_pane->setTwitterConnectionInProgress(true);
    }

    void sharingConnectionDidEnd(VLSharingConnection &connection) override
    {
        if (!m_pane || !m_pane->isCurrentConnection(connection))
            return;
        m_pane->setTwitterConnectionInProgress(false);
        // The settings may have changed while the connection ran, so the account name and switches
        // are read again.
        m_pane->updateControls();
    }

    void sharingConnectionDidEncounterAuthorizationError(VLSharingConnection &connection,
                                                         const VLError &error) override
    {
        if (!m_pane || !m_pane->isCurrentConnection(connection))
            return;
        m_pane->setTwitterConnectionInProgress(false);
        // An authorization error offers another try; the general error below is just reported.
        m_pane->showAuthorizationError(error);
    }

    void sharingConnectionDidEncounterError(VLSharingConnection &connection, const VLError &error) override
    {
        if (!m_pane || !m_pane->isCurrentConnection(connection))
            return;
        m_pane->setTwitterConnectionInProgress(false);
        VLAlert{VLSharingSettingsInfoViewController::tr("An error occurred getting user details from Twitter."),
                error.localizedDescription(), {VLSharingSettingsInfoViewController::tr("OK")}}
            .beginSheetModalForWindow(m_pane->window(), [](const VLAlert::Response &) {});
    }

    // Each path answers the continuation once, with true after the page is handed to the browser
    // and false otherwise, so the connection learns the outcome in either case.
    void twitterConnectionNeedsWebAuthenticationAtURL(VLTwitterConnection &connection, const QUrl &url,
                                                      const std::function<void(bool)> &continuation) override
    {
        // A connection of a feed the pane has left asks nobody.
        if (!m_pane || !m_pane->isCurrentConnection(connection)) {
            continuation(false);
            return;
        }
        // The alert's handler may run after this method has returned, so it captures a guarded
        // pane pointer and its own copies of the address and the continuation.
        QPointer<VLSharingSettingsInfoViewController> pane = m_pane;
        VLAlert{VLSharingSettingsInfoViewController::tr("Twitter authorization needed."),
                VLSharingSettingsInfoViewController::tr("Continue to approve Velmor on Twitter in your web browser."),
                {VLSharingSettingsInfoViewController::tr("Continue"), VLSharingSettingsInfoViewController::tr("Cancel")}}
            .beginSheetModalForWindow(m_pane->window(), [pane, url, continuation](const VLAlert::Response &response) {
                // Button 0 is Continue. A page that fails the check ends as Cancel does, with a
                // log line in addition.
                if (response.button == 0 && isTrustedAuthorizationPage(url)) {
                    QDesktopServices::openUrl(url);
                    continuation(true);
                    return;
                }
                if (response.button == 0)
                    VLLog::log("Not opening the Twitter authorization page %@: not the service's", url.toString());
                // The progress bar needs the pane, but the continuation below is answered even
                // when the pane is gone.
                if (pane)
                    pane->setTwitterConnectionInProgress(false);
                continuation(false);
            });
    }

private:
    QPointer<VLSharingSettingsInfoViewController> m_pane;
};

VLSharingSettingsInfoViewController::VLSharingSettingsInfoViewController(QWidget *parent)
    : VLFeedInfoViewController(parent), m_connectionDelegate(std::make_shared<ConnectionDelegate>(this)),
      m_twitterView(new QWidget), m_sendUpdatesSwitch(new QCheckBox(tr("Send updates to Twitter"), m_twitterView)),
      m_accountNameLabel(new QLabel(m_twitterView)),
      m_chooseAccountButton(new QPushButton(tr("Choose Account..."), m_twitterView)),
      m_twitterProgress(new QProgressBar(m_twitterView)),
      m_useShortenerSwitch(new QCheckBox(tr("Shorten links with bit.ly"), m_twitterView)),
      m_shortenerButton(new QPushButton(m_twitterView))
{
    // Account names come from the service: never markup.
    m_accountNameLabel->setTextFormat(Qt::PlainText);
    // An equal minimum and maximum make the bar show activity without a percentage.
    m_twitterProgress->setRange(0, 0);
    m_twitterProgress->setTextVisible(false);
    m_twitterProgress->setMaximumWidth(60);
    m_twitterProgress->hide();
    // The clicked signal, unlike toggled, is not sent by setChecked(). That lets updateControls()
    // set the switches without writing settings back or starting a sign-in.
    connect(m_sendUpdatesSwitch, &QCheckBox::clicked, this, [this](bool checked) {
        // Stored before the follow-up step, which reads the setting to decide what to do.
        if (const auto settings = twitterSettings())
            settings->setSendUpdates(checked);
        changeSendTwitterUpdates();
    });
    connect(m_chooseAccountButton, &QPushButton::clicked, this, &VLSharingSettingsInfoViewController::chooseTwitterAccount);
    // The same order as above: the follow-up opens the panel on the strength of the value just
    // stored.
    connect(m_useShortenerSwitch, &QCheckBox::clicked, this, [this](bool checked) {
        if (const auto settings = twitterSettings())
            settings->setUseURLShortener(checked);
        chooseUseURLShortener();
    });
    connect(m_shortenerButton, &QPushButton::clicked, this,
            &VLSharingSettingsInfoViewController::showConfigureURLShortenerPanel);

    auto *layout = new QGridLayout(m_twitterView);
    layout->addWidget(m_sendUpdatesSwitch, 0, 0, 1, 3);
    layout->addWidget(new QLabel(tr("Account:"), m_twitterView), 1, 0);
    layout->addWidget(m_accountNameLabel, 1, 1);
    layout->addWidget(m_twitterProgress, 1, 2);
    layout->addWidget(m_chooseAccountButton, 1, 3);
    layout->addWidget(m_useShortenerSwitch, 2, 0, 1, 3);
    layout->addWidget(m_shortenerButton, 2, 3);
    layout->setColumnStretch(1, 1);
    // Rows 0 to 2 hold the controls; the empty row 3 takes the spare height and keeps them at the
    // top.
    layout->setRowStretch(3, 1);

    addSection(tr("Twitter"), QStringLiteral("twitter"), m_twitterView, 300);
    finishSections(QStringLiteral("announcementSettings"));
    updateControls();
}

VLSharingSettingsInfoViewController::~VLSharingSettingsInfoViewController() = default;

QString VLSharingSettingsInfoViewController::displayName() const
{
    return tr("Sharing");
}

QIcon VLSharingSettingsInfoViewController::iconImage() const
{
    return paneImage(QStringLiteral("SharingSettings"));
}

QIcon VLSharingSettingsInfoViewController::bulletImage() const
{
    return paneImage(QStringLiteral("SharingSettingsBullet"));
}

VLValidationErrors VLSharingSettingsInfoViewController::subviewErrors() const
{
    return selectedFeed() ? selectedFeed()->feedAttributes()->sharingErrors() : VLValidationErrors();
}

// Null while no feed is selected, so callers test the result. It is looked up anew on every call
// and therefore follows the selection.
std::shared_ptr<VLTwitterSettings> VLSharingSettingsInfoViewController::twitterSettings() const
{
    return selectedFeed() ? selectedFeed()->feedAttributes()->twitterSettings() : nullptr;
}

void VLSharingSettingsInfoViewController::selectedFeedDidChange()
{
    // The bar may still be showing for the previous feed's connection. Callbacks from that
    // connection are now ignored, so the bar has to be hidden here.
    setTwitterConnectionInProgress(false);
    updateControls();
}

// Without settings the four controls are disabled, both switches are off and the account name is
// blank, so nothing of an earlier feed stays visible.
void VLSharingSettingsInfoViewController::updateControls()
{
    const std::shared_ptr<VLTwitterSettings> settings = twitterSettings();
    for (QWidget *control : {static_cast<QWidget *>(m_sendUpdatesSwitch), static_cast<QWidget *>(m_chooseAccountButton),
                             static_cast<QWidget *>(m_useShortenerSwitch), static_cast<QWidget *>(m_shortenerButton)})
        control->setEnabled(settings != nullptr);
    m_sendUpdatesSwitch->setChecked(settings && settings->sendUpdates());
    m_accountNameLabel->setText(settings ? settings->accountName() : QString());
    m_useShortenerSwitch->setChecked(settings && settings->useURLShortener());
    const QString shortenerAccount = settings ? settings->shortenerUsername() : QString();
    // An empty user name is passed as a null QVariant, so the transformer receives no value rather
    // than an empty string.
    m_shortenerButton->setText(VLSharingButtonTitleTransformer::transformedValue(
                                   shortenerAccount.isEmpty() ? QVariant() : QVariant(shortenerAccount))
                                   .toString());
}

void VLSharingSettingsInfoViewController::setTwitterConnectionInProgress(bool inProgress)
{
    m_twitterConnectionInProgress = inProgress;
    m_twitterProgress->setVisible(inProgress);
}

const std::shared_ptr<VLSharingConnection> &
VLSharingSettingsInfoViewController::connectionOfSettings(VLTwitterSettings &settings)
{
    // Made on first need and stored in the settings, so later calls reuse it. The settings must be
    // owned by a shared_ptr, as shared_from_this() requires, and must stay alive while the caller
    // uses the returned reference.
    if (!settings.connection())
        settings.setConnection(VLTwitterConnection::connectionWithDelegate(
            m_connectionDelegate, std::static_pointer_cast<VLTwitterSettings>(settings.shared_from_this())));
    return settings.connection();
}

// Compares addresses, not accounts: connections of two feeds signed in to the same account are
// still different. With no settings the answer is false.
bool VLSharingSettingsInfoViewController::isCurrentConnection(const VLSharingConnection &connection) const
{
    const std::shared_ptr<VLTwitterSettings> settings = twitterSettings();
    return settings && settings->connection().get() == &connection;
}

void VLSharingSettingsInfoViewController::changeSendTwitterUpdates()
{
    const std::shared_ptr<VLTwitterSettings> settings = twitterSettings();
    if (!settings)
        return;
    // With an account the authorization is checked, and that check returns early if sending is
    // off. Without one, turning the switch on starts a sign-in and turning it off does nothing.
    if (!settings->accountName().isEmpty())
        checkTwitterAuthorization();
    else if (settings->sendUpdates())
        startTwitterAuthentication();
}

// Signs in whether or not an account is already set, and whatever the send switch says.
void VLSharingSettingsInfoViewController::chooseTwitterAccount()
{
    startTwitterAuthentication();
}

void VLSharingSettingsInfoViewController::startTwitterAuthentication()
{
    const std::shared_ptr<VLTwitterSettings> settings = twitterSettings();
    if (!settings)
        return;
    VLError error;
    // False means that the sign-in could not be started; errors met later arrive through the
    // delegate.
    if (!connectionOfSettings(*settings)->authenticateWithService(&error)) {
        VLLog::log("Error starting Twitter authentication: %@", error.toString());
        showAuthorizationError(error);
    }
}

void VLSharingSettingsInfoViewController::checkTwitterAuthorization()
{
    const std::shared_ptr<VLTwitterSettings> settings = twitterSettings();
    if (!settings || !settings->sendUpdates())
        return;
    // A copy rather than a reference, so the connection stays alive through the calls below even
    // if the settings let go of it.
    const std::shared_ptr<VLSharingConnection> connection = connectionOfSettings(*settings);
    VLError error;
    // Stays true when the connection is authenticated and already verified, as there is nothing to
    // start. Otherwise one request is made: a sign-in if needed, else a verification.
    bool started = true;
    if (connection->needsToAuthenticateWithService())
        started = connection->authenticateWithService(&error);
    else if (!connection->verifiedAuthentication())
        started = connection->verifyAuthorizationWithService(&error);
    if (!started) {
        VLLog::log("Error starting Twitter authentication check: %@", error.toString());
        showAuthorizationError(error);
    }
}

void VLSharingSettingsInfoViewController::showAuthorizationError(const VLError &error)
{
    QPointer<VLSharingSettingsInfoViewController> pane(this);
    // Remembers which settings the error belongs to without keeping them alive while the alert is
    // open.
    const std::weak_ptr<VLTwitterSettings> erring = twitterSettings();
    VLAlert{tr("An error occurred getting authorization from Twitter."), error.localizedDescription(),
            {tr("Try Again..."), tr("Cancel")}}
        .beginSheetModalForWindow(window(), [pane, erring](const VLAlert::Response &response) {
            const std::shared_ptr<VLTwitterSettings> settings = erring.lock();
            // The answer applies to the settings that failed. If another feed was selected
            // meanwhile, trying again would sign in the wrong feed, so the answer is dropped.
            if (!pane || !settings || settings != pane->twitterSettings())
                return;
            if (response.button == 0) {
                pane->startTwitterAuthentication();
                return;
            }
            // Cancel stops sending for this feed, and the refresh makes the switch show it.
            settings->setSendUpdates(false);
            pane->updateControls();
        });
}

bool VLSharingSettingsInfoViewController::isTrustedAuthorizationPage(const QUrl &url)
{
    const QUrl service = VLSharingServiceSession::serviceURLForSetting(QStringLiteral("VLTwitterAPIURL"),
                                                                       QStringLiteral(VELMOR_TWITTER_API_URL));
    // An empty host is refused first, because it would compare equal to a service address that has
    // no host either.
    if (url.host().isEmpty() || url.host().compare(service.host(), Qt::CaseInsensitive) != 0)
        return false;
    // A matching host is not enough; the session class's own test of the address decides the
    // result.
    return VLSharingServiceSession::isAcceptableServiceURL(url);
}

void VLSharingSettingsInfoViewController::chooseUseURLShortener()
{
    const std::shared_ptr<VLTwitterSettings> settings = twitterSettings();
    // The panel opens when the option was just turned on but the shortener is not configured.
    // Turning it off needs no further step.
    if (settings && settings->useURLShortener() && !settings->isURLShortenerConfigured())
        showURLShortenerPanel();
}

void VLSharingSettingsInfoViewController::showConfigureURLShortenerPanel()
{
    showURLShortenerPanel();
}

void VLSharingSettingsInfoViewController::showURLShortenerPanel()
{
    const std::shared_ptr<VLTwitterSettings> settings = twitterSettings();
    if (!settings)
        return;
    QPointer<VLSharingSettingsInfoViewController> pane(this);
    // The handler holds the settings themselves, so its change reaches the feed the panel was
    // opened for even if another is selected by then.
    VLURLShortenerSettingsPanel::sharedPanel().showSheetForSettings(settings, window(), [pane, settings](int code) {
        // Code 0 with the shortener still unconfigured turns the option off again, so it is not
        // left on with nothing to use. Settings that were already configured keep their switch.
        if (code == 0 && !settings->isURLShortenerConfigured())
            settings->setUseURLShortener(false);
        // Refreshed whatever the code, since both the switch and the account in the button title
        // may have changed.
        if (pane)
            pane->updateControls();
    });
}
