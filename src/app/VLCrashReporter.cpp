/*
 * Turns a crash record left by the previous run into a log entry, an alert and, if the user
 * agrees, an upload. The file is read and removed before the alert appears, so the bytes held in
 * memory serve all three. A send button exists only when the stored address passes the https:
 * check, so the meaning of the button numbers depends on that check too. The upload's outcome
 * reaches the log from a callback.
 */
#include "VLCrashReporter.h"

#include "VLExceptionHandler.h"
#include "VLHTTPSRequest.h"
#include "platform/VLAlert.h"
#include "platform/VLLog.h"
#include "platform/VLUserDefaults.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>

namespace {

// A record is a few lines; anything longer was not written by us.
constexpr qint64 MaximumRecordSize = 16 * 1024;

QString crashReporterTr(const char *text)
{
    return QCoreApplication::translate("VLCrashReporter", text);
}

void sendRecord(const QUrl &address, const QByteArray &record)
{
    VLHTTPSRequest::post(address, record, "text/plain; charset=utf-8",
                         [](const QByteArray &, const VLError &error) {
                             if (error.isNull())
                                 VLLog::log("Crash record sent.");
                             else
                                 VLLog::log("Sending the crash record failed: %@", error);
                         });
}

} // namespace

const QString VLCrashReporter::CrashReportURLKey = QStringLiteral("VLCrashReportURL");

void VLCrashReporter::checkForCrash()
{
    QFile file(VLExceptionHandler::crashRecordPath());
    // No record, or one that cannot be opened, ends the check without an alert or a log line.
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Whatever lies beyond the first 16384 bytes is not read and goes when the file is removed.
    const QByteArray record = file.read(MaximumRecordSize);
    file.close();
    // Cleared before asking, so that a crash while the alert is up does not bring back this record.
    if (!file.remove())
        VLLog::log("Cannot remove the crash record %@: %@", file.fileName(), file.errorString());
    VLLog::log("The previous run ended in a crash:\n%@", QString::fromUtf8(record).trimmed());

    const QString addressText =
        VLUserDefaults::standardUserDefaults().stringForKey(CrashReportURLKey).trimmed();
    const QUrl address(addressText);
    const bool canSend = VLHTTPSRequest::isHTTPSAddress(address);
    if (!addressText.isEmpty() && !canSend)
        VLLog::log("The crash-report address is not an https: address: %@", addressText);

    VLAlert alert;
    alert.messageText = crashReporterTr("Velmor quit unexpectedly the last time it ran.");
    alert.informativeText =
        QString::fromUtf8(record).trimmed() + QStringLiteral("\n\n") +
        crashReporterTr("This record is kept in the log in %1.").arg(VLLog::applicationLogDirectory());
    if (canSend) {
        alert.informativeText +=
            QLatin1Char(' ') +
            crashReporterTr("You can send it to %1 to help fix the problem.").arg(address.host());
        alert.buttonTitles = {crashReporterTr("Send Report"), crashReporterTr("Show Log Folder"),
                              crashReporterTr("Don't Send")};
    } else {
        alert.buttonTitles = {crashReporterTr("Show Log Folder"), crashReporterTr("OK")};
    }
    const int answer = alert.runModal();
    // Answers count from 0 in the order of buttonTitles. With an address the folder button is
    // number 1 and "Don't Send", number 2, matches neither branch below; without one the folder
    // button is number 0 and "OK", number 1, does nothing.
    const int showFolderButton = canSend ? 1 : 0;
    if (canSend && answer == 0)
        sendRecord(address, record);
    else if (answer == showFolderButton)
        QDesktopServices::openUrl(QUrl::fromLocalFile(VLLog::applicationLogDirectory()));
}
