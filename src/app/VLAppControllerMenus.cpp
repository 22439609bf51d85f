// The application controller's part that answers the application and Help menus.
#include "VLAppController.h"

#include "VLAboutPanel.h"
#include "VLNewsPanel.h"
#include "VLSoftwareUpdater.h"

#include "VLBuildSettings.h"
#include "model/VLApplicationInfo.h"
#include "model/VLFileManager.h"
#include "platform/VLAlert.h"
#include "platform/VLHelp.h"
#include "platform/VLLog.h"
#include "platform/VLZipArchive.h"
#include "publishing/VLPublishLogController.h"
#include "publishing/ui/VLPublishLogWindow.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

// An empty address does nothing and logs nothing; the log line is only for an address the desktop
// could not open.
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

// Without an updater the command does nothing.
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
    // Showing is not enough for a window already open behind others: raise() puts it on top and
    // activateWindow() asks for the keyboard focus.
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

// Tests the first character, so an empty address gives false; openWebPage() skips such an address
// by the same test.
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

// With the name Velmor, version 1.2 and build 34 the subject is "Velmor 1.2(34) Feedback", encoded
// as "Velmor%201.2%2834%29%20Feedback". The "@" is exempt from the encoding so that the recipient
// keeps the form of a mail address.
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

void VLAppController::sendSupportRequest()
{
    const VLAlert alert{
        tr("Get Support"),
        tr("Check the support page to get quick answers about known issues and frequently asked "
           "questions, or get in touch."),
        {tr("Support Page"), tr("Get In Touch"), tr("Cancel")}};
    // The answer is the index of the button in the list above; Cancel, index 2, and any other
    // value end without action.
    switch (alert.runModal()) {
    case 0:
        visitWebsite();
        return;
    case 1:
        composeSupportMailWithLogsFile(zipLogsForSupportRequest());
        return;
    default:
        return;
    }
}

// Returns the path of the finished archive, or an empty string if there is no temporary folder or
// the zipping fails. An empty result does not stop the request: composeSupportMailWithLogsFile()
// then writes the mail without an attachment.
QString VLAppController::zipLogsForSupportRequest()
{
    VLLog::log("Attaching log files for support request.");
    const QString logFolder = VLLog::applicationLogDirectory();
    // The publish log joins the application's own; a failure only leaves it out.
    VLPublishLogController::sharedLogController().writePublishLogToURL(
        QUrl::fromLocalFile(QDir(logFolder).filePath(QStringLiteral("Publish Log.txt"))), nullptr);
    const QString temporaryFolder = VLFileManager::temporaryDirectoryForApplication();
    if (temporaryFolder.isEmpty())
        return {};
    // The archive is named after the last part of the log folder's path: a folder ".../Logs" gives
    // "Logs.zip".
    const QString zip =
        QDir(temporaryFolder).filePath(QFileInfo(logFolder).fileName() + QStringLiteral(".zip"));
    // The name is the same for each request, so an archive left by an earlier one is cleared
    // first. Usually there is none, hence the ignored result.
    QFile::remove(zip);
    VLError error;
    if (!VLZipArchive::writeFolder(logFolder, zip, &error)) {
        VLLog::log("Cannot zip the logs for the support request: %@", error);
        return {};
    }
    return zip;
}

// Returns before the mail program has answered; the outcome arrives later in one of the two
// handlers, and either can fall back to a plain mailto: address without the logs.
void VLAppController::composeSupportMailWithLogsFile(const QString &zip)
{
    const QString address = QString::fromUtf8(VELMOR_SUPPORT_ADDRESS);
    const QString subject = tr("%1 Support Request").arg(VLApplicationInfo::applicationNameAndVersion());
    // Captures copies, because the handlers call this after the function has returned and its
    // locals are gone.
    const auto withoutAttachment = [address, subject] {
        QDesktopServices::openUrl(QUrl::fromEncoded(QByteArray("mailto:") +
                                                    QUrl::toPercentEncoding(address, "@") +
                                                    "?subject=" + QUrl::toPercentEncoding(subject)));
    };
    if (zip.isEmpty()) {
        withoutAttachment();
        return;
    }
    // The desktop's mail program, handed the parts as arguments, never through a shell.
    auto *composer = new QProcess(this);
    connect(composer, &QProcess::finished, this,
            [composer, withoutAttachment](int exitCode, QProcess::ExitStatus status) {
                // The process is still emitting its signal here, so it must not be deleted before
                // control is back in the event loop.
                composer->deleteLater();
                if (status != QProcess::NormalExit || exitCode != 0) {
                    VLLog::log(
                        "The mail program could not take the support request; writing it without the logs.");
                    withoutAttachment();
                }
            });
    connect(composer, &QProcess::errorOccurred, this,
            [composer, withoutAttachment](QProcess::ProcessError error) {
                // Only a failed start is handled here, since QProcess then emits no finished(). A
                // crash reports an error and finished() as well; acting on both would open two
                // mails.
                if (error != QProcess::FailedToStart)
                    return;
                composer->deleteLater();
                withoutAttachment();
            });
    // Started after both handlers are connected, as a failed start can be reported during this
    // very call.
    composer->start(QStringLiteral("xdg-email"),
                    {QStringLiteral("--subject"), subject, QStringLiteral("--attach"), zip, address});
}

// Without a support address nothing is opened, as the mail would have no recipient.
void VLAppController::sendFeedback()
{
    if (canSendFeedback() && !QDesktopServices::openUrl(feedbackURL()))
        VLLog::log("Cannot open the mail program for feedback.");
}
