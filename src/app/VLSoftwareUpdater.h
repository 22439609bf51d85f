#pragma once

#include "platform/VLError.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <optional>

struct VLAppcast;

// Tells the user when a newer version of the program exists. It reads the appcast at the address in
// "VLSoftwareUpdateURL" (https:, or a local file; empty by default, and then nothing is ever fetched) and
// compares its newest release with this build. Installing is the distribution's job: nothing is
// downloaded or run, the user is only offered the release's page in the browser. Main thread only.
class VLSoftwareUpdater : public QObject
{
    Q_OBJECT

public:
    static const QString UpdateURLKey;              // "VLSoftwareUpdateURL"
    static const QString AutomaticallyChecksKey;    // "VLSoftwareUpdateAutomaticallyChecks"
    static const QString CheckIntervalKey;          // "VLSoftwareUpdateCheckInterval"
    static const QString AutomaticallyDownloadsKey; // "VLSoftwareUpdateAutomaticallyDownloads"
    static const QString LastCheckTimeKey;          // "VLSoftwareUpdateLastCheckTime"
    static constexpr qint64 DefaultCheckInterval = 86400;
    // Shorter intervals stored by hand would have the program poll the server.
    static constexpr qint64 MinimumCheckInterval = 3600;

    // Arms the automatic check when it is on and an address is set.
    explicit VLSoftwareUpdater(QObject *parent = nullptr);

    // On unless turned off (the first versions that had an updater turned it on for everyone).
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool automaticallyChecks);
    // Seconds between automatic checks: one day unless set, never less than an hour.
    qint64 updateCheckInterval() const;
    void setUpdateCheckInterval(qint64 seconds);
    // Kept for the preferences; no update is ever downloaded here, whatever it says.
    bool automaticallyDownloadsUpdates() const;
    void setAutomaticallyDownloadsUpdates(bool automaticallyDownloads);

    QUrl updateURL() const;
    // When the last check, automatic or not, ended; invalid before the first.
    QDateTime lastUpdateCheckDate() const;
    bool isAutomaticCheckScheduled() const { return m_timer.isActive(); }

public slots:
    // The "Check for Updates…" command: the outcome, whatever it is, is shown to the user.
    void checkForUpdates();

private:
    qint64 secondsUntilNextCheck() const;
    void scheduleNextCheck();
    void checkForUpdatesInBackground();
    void startCheck(bool userInitiated);
    void finishCheck(bool userInitiated, const QByteArray &data, VLError error);
    void readLocalAppcast(bool userInitiated, const QString &path);
    static void presentNewerRelease(const VLAppcast &release);
    static void presentUpToDate();
    static void presentFailure(const VLError &error);

    QTimer m_timer;
    bool m_checking = false;
};
