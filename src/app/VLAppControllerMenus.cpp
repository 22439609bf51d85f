// The application controller's part that answers the application and Help menus.
#include "VLAppController.h"

#include "VLAboutPanel.h"
#include "VLNewsPanel.h"
#include "VLSoftwareUpdater.h"

#include "VLBuildSettings.h"
#include "model/VLApplicationInfo.h"
#include "platform/VLHelp.h"
#include "platform/VLLog.h"
#include "publishing/VLPublishLogController.h"
#include "publishing/ui/VLPublishLogWindow.h"

#include <QDesktopServices>

namespace {

void openWebPage(const char *address)
{
    if (*address && !QDesktopServices::openUrl(QUrl(QString::fromUtf8(address))))
        VLLog::log("Cannot open the web page %@.", QString::fromUtf8(address));
}

} // namespace

void VLAppController::showAboutPanel()
{
    VLAboutPanel::sharedAboutPanel().showWindow();
}

void VLAppController::checkForUpdates()
{
    if (m_softwareUpdater)
        m_softwareUpdater->checkForUpdates();
}

void VLAppController::signUpForNews()
{
    VLNewsPanel::showSubscribePanelForProductCode(VLApplicationInfo::applicationName());
}

void VLAppController::showPublishLog()
{
    // One window for the whole run; closing it only hides it.
    if (!m_publishLogWindow)
        m_publishLogWindow =
            std::make_unique<VLPublishLogWindow>(VLPublishLogController::sharedLogController());
    m_publishLogWindow->show();
    m_publishLogWindow->raise();
    m_publishLogWindow->activateWindow();
}

void VLAppController::openLogsFolder()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(VLLog::applicationLogDirectory()));
}

void VLAppController::showWhatIsNew()
{
    VLHelp::openHelpAnchor(QStringLiteral("whats_new"));
}

void VLAppController::showPodcastTutorial()
{
    VLHelp::openHelpAnchor(QStringLiteral("podcast_tutorial"));
}

void VLAppController::showAcknowledgements()
{
    VLHelp::openHelpAnchor(QStringLiteral("ack"));
}

void VLAppController::visitWebsite()
{
    openWebPage(VELMOR_SUPPORT_PAGE_URL);
}

void VLAppController::showVelmorFAQ()
{
    openWebPage(VELMOR_FAQ_URL);
}

bool VLAppController::canVisitWebsite() const
{
    return *VELMOR_SUPPORT_PAGE_URL != '\0';
}

bool VLAppController::canShowVelmorFAQ() const
{
    return *VELMOR_FAQ_URL != '\0';
}

bool VLAppController::canSendFeedback() const
{
    return *VELMOR_SUPPORT_ADDRESS != '\0';
}

QUrl VLAppController::feedbackURL()
{
    const QString subject =
        QStringLiteral("%1 %2(%3) Feedback")
            .arg(VLApplicationInfo::applicationName(), QStringLiteral(VELMOR_SHORT_VERSION),
                 QStringLiteral(VELMOR_BUILD_NUMBER));
    // Encoded whole, so that the subject can add no header or recipient.
    return QUrl::fromEncoded(QByteArray("mailto:") +
                             QUrl::toPercentEncoding(QString::fromUtf8(VELMOR_SUPPORT_ADDRESS), "@") +
                             "?Subject=" + QUrl::toPercentEncoding(subject));
}

void VLAppController::sendFeedback()
{
    if (canSendFeedback() && !QDesktopServices::openUrl(feedbackURL()))
        VLLog::log("Cannot open the mail program for feedback.");
}
