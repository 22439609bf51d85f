/*
 * Runs update checks and shows their outcome. The single-shot timer and the user's command both
 * lead to startCheck, which gets the appcast from a local file or over the network; finishCheck
 * then records the time, arms the timer again and picks the alert. The settings are read from the
 * user defaults at each use, so a setter that affects the timing calls scheduleNextCheck.
 * m_checking is set from startCheck to finishCheck and keeps a second check from starting
 * meanwhile.
 */
#include "VLSoftwareUpdater.h"

#include "VLAppcast.h"
#include "VLBuildSettings.h"
#include "VLHTTPSRequest.h"
#include "model/VLApplicationInfo.h"
#include "platform/VLAlert.h"
#include "platform/VLLog.h"
#include "platform/VLUserDefaults.h"

#include <QDesktopServices>
#include <QFile>
#include <QPointer>

#include <algorithm>
#include <chrono>

// Values are stored under these strings, so changing one leaves what was saved under it unread.
// This one is also shown to the user when no address is set.
const QString VLSoftwareUpdater::UpdateURLKey = QStringLiteral("VLSoftwareUpdateURL");
const QString VLSoftwareUpdater::AutomaticallyChecksKey =
    QStringLiteral("VLSoftwareUpdateAutomaticallyChecks");
const QString VLSoftwareUpdater::CheckIntervalKey = QStringLiteral("VLSoftwareUpdateCheckInterval");
const QString VLSoftwareUpdater::AutomaticallyDownloadsKey =
    QStringLiteral("VLSoftwareUpdateAutomaticallyDownloads");
const QString VLSoftwareUpdater::LastCheckTimeKey = QStringLiteral("VLSoftwareUpdateLastCheckTime");

namespace {

const QString ErrorDomain = QStringLiteral("VLSoftwareUpdaterErrorDomain");
enum ErrorCode : qint64 {
    NoUpdateAddress = 1,
    UnreadableAppcast = 2,
};

// Real appcasts are a few kilobytes.
constexpr qint64 MaximumAppcastSize = qint64(16) << 20;
// QTimer counts in int milliseconds (under 25 days), less than the longest interval; a timer that fires
// before the check is due just waits again.
constexpr std::chrono::seconds LongestTimerWait = std::chrono::hours(24);

VLUserDefaults &updaterDefaults()
{
    return VLUserDefaults::standardUserDefaults();
}

// finishCheck compares this with the release's version segment by segment as numbers, so 1.10 is
// newer than 1.9.
QVersionNumber thisBuild()
{
    return QVersionNumber::fromString(QStringLiteral(VELMOR_BUILD_NUMBER));
}

} // namespace

VLSoftwareUpdater::VLSoftwareUpdater(QObject *parent) : QObject(parent)
{
    // Each wait is worked out anew, so the timer must not repeat by itself. A check that is
    // already due starts from the event loop, not inside the constructor.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &VLSoftwareUpdater::checkForUpdatesInBackground);
    scheduleNextCheck();
}

bool VLSoftwareUpdater::automaticallyChecksForUpdates() const
{
    // The raw value keeps a missing setting, which means on, apart from a stored false.
    const QVariant value = updaterDefaults().objectForKey(AutomaticallyChecksKey);
    return !value.isValid() || value.toBool();
}

void VLSoftwareUpdater::setAutomaticallyChecksForUpdates(bool automaticallyChecks)
{
    updaterDefaults().setObject(automaticallyChecks, AutomaticallyChecksKey);
    scheduleNextCheck();
}

qint64 VLSoftwareUpdater::updateCheckInterval() const
{
    const QVariant value = updaterDefaults().objectForKey(CheckIntervalKey);
    // The minimum is applied on reading, not in the setter: a stored 60 comes back as 3600, and so
    // does text that is no number.
    return value.isValid() ? std::max(value.toLongLong(), MinimumCheckInterval) : DefaultCheckInterval;
}

void VLSoftwareUpdater::setUpdateCheckInterval(qint64 seconds)
{
    updaterDefaults().setObject(seconds, CheckIntervalKey);
    scheduleNextCheck();
}

bool VLSoftwareUpdater::automaticallyDownloadsUpdates() const
{
    return updaterDefaults().boolForKey(AutomaticallyDownloadsKey);
}

void VLSoftwareUpdater::setAutomaticallyDownloadsUpdates(bool automaticallyDownloads)
{
    updaterDefaults().setObject(automaticallyDownloads, AutomaticallyDownloadsKey);
}

QUrl VLSoftwareUpdater::updateURL() const
{
    const QString text = updaterDefaults().stringForKey(UpdateURLKey).trimmed();
    // A plain path such as /srv/appcast.xml has no scheme; fromLocalFile adds the one that
    // startCheck's isLocalFile test needs.
    return text.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(text) : QUrl(text);
}

QDateTime VLSoftwareUpdater::lastUpdateCheckDate() const
{
    return QDateTime::fromString(updaterDefaults().stringForKey(LastCheckTimeKey), Qt::ISODate);
}

qint64 VLSoftwareUpdater::secondsUntilNextCheck() const
{
    const QDateTime last = lastUpdateCheckDate();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A last check "in the future" (the clock was turned back) would put off every check for good.
    if (!last.isValid() || last > now)
        return 0;
    // With an interval of 3600, a check 1000 seconds ago leaves 2600; one 5000 seconds ago gives
    // -1400, raised to 0, which means due now.
    return std::max(updateCheckInterval() - last.secsTo(now), qint64(0));
}

void VLSoftwareUpdater::scheduleNextCheck()
{
    m_timer.stop();
    // With an interval of 604800 just begun, the timer is set to 86400; when it fires,
    // checkForUpdatesInBackground finds 518400 left and comes back here. With checks off or no
    // address the timer stays stopped.
    if (automaticallyChecksForUpdates() && !updateURL().isEmpty())
        m_timer.start(
            std::chrono::seconds(std::min(secondsUntilNextCheck(), qint64(LongestTimerWait.count()))));
}

void VLSoftwareUpdater::checkForUpdates()
{
    startCheck(true);
}

void VLSoftwareUpdater::checkForUpdatesInBackground()
{
    if (secondsUntilNextCheck() > 0)
        scheduleNextCheck();
    else
        startCheck(false);
}

void VLSoftwareUpdater::startCheck(bool userInitiated)
{
    // A second request while one runs would only show the same answer twice.
    if (m_checking)
        return;
    m_checking = true;
    const QUrl url = updateURL();
    if (url.isEmpty()) {
        finishCheck(userInitiated, {},
                    VLError::withDescription(ErrorDomain, NoUpdateAddress, tr("No update address is set."),
                                             tr("Velmor reads the releases it can tell you about from the "
                                                "address in the setting \"%1\".")
                                                 .arg(UpdateURLKey)));
    } else if (url.isLocalFile()) {
        readLocalAppcast(userInitiated, url.toLocalFile());
    } else {
        // The answer may arrive after the updater is destroyed; the QPointer is then null and the
        // answer is dropped.
        VLHTTPSRequest::get(
            url, MaximumAppcastSize,
            [self = QPointer(this), userInitiated](const QByteArray &data, const VLError &error) {
                if (self)
                    self->finishCheck(userInitiated, data, error);
            });
    }
}

void VLSoftwareUpdater::readLocalAppcast(bool userInitiated, const QString &path)
{
    QFile file(path);
    QByteArray data;
    // A file over the limit is not read at all, so data stays empty as it does after a failed open
    // or for an empty file. Only a file error brings its own reason below.
    if (file.open(QIODevice::ReadOnly) && file.size() <= MaximumAppcastSize)
        data = file.read(MaximumAppcastSize);
    if (data.isEmpty()) {
        const QString reason =
            file.error() != QFileDevice::NoError ? file.errorString() : tr("The file is empty or too large.");
        finishCheck(userInitiated, {},
                    VLError::withDescription(ErrorDomain, UnreadableAppcast,
                                             tr("The appcast \"%1\" cannot be read.").arg(path), reason));
        return;
    }
    finishCheck(userInitiated, data, {});
}

void VLSoftwareUpdater::finishCheck(bool userInitiated, const QByteArray &data, VLError error)
{
    // All state is settled before an alert opens, and the time is stored first because
    // scheduleNextCheck counts from it. A failed check counts too, so the next automatic one waits
    // a full interval.
    m_checking = false;
    updaterDefaults().setObject(QDateTime::currentDateTimeUtc().toString(Qt::ISODate), LastCheckTimeKey);
    scheduleNextCheck();

    std::optional<VLAppcast> newest;
    if (error.isNull())
        newest = VLAppcast::newestReleaseInData(data, &error);
    // A background check shows an alert only for a newer release; its failures go to the log
    // alone.
    if (!newest) {
        VLLog::log("Checking for updates failed: %@", error);
        if (userInitiated)
            presentFailure(error);
    } else if (newest->version > thisBuild()) {
        presentNewerRelease(*newest);
    } else if (userInitiated) {
        presentUpToDate();
    }
}

void VLSoftwareUpdater::presentNewerRelease(const VLAppcast &release)
{
    VLAlert alert;
    alert.messageText = tr("A new version of Velmor is available.");
    alert.informativeText = tr("Velmor %1 is out; you have %2. Updates are installed by your system's "
                               "package manager.")
                                .arg(release.displayVersion, VLApplicationInfo::applicationNameAndVersion());
    if (release.link.isEmpty()) {
        alert.buttonTitles = {tr("OK")};
        alert.runModal();
    } else {
        alert.buttonTitles = {tr("Open Release Page"), tr("Not Now")};
        // The result is the index of the chosen button, so 0 depends on the order of the titles
        // above.
        if (alert.runModal() == 0)
            QDesktopServices::openUrl(release.link);
    }
}

void VLSoftwareUpdater::presentUpToDate()
{
    VLAlert alert;
    alert.messageText = tr("You're up to date!");
    alert.informativeText =
        tr("%1 is the newest version available.").arg(VLApplicationInfo::applicationNameAndVersion());
    alert.buttonTitles = {tr("OK")};
    alert.runModal();
}

void VLSoftwareUpdater::presentFailure(const VLError &error)
{
    VLAlert alert;
    alert.messageText = tr("Velmor could not check for updates.");
    alert.informativeText = error.toString();
    alert.buttonTitles = {tr("OK")};
    alert.runModal();
}
