#pragma once

#include "platform/VLNotificationCenter.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class QFrame;
class QLabel;
class QProgressBar;
class QToolButton;
class VLPublishJob;
struct VLNotification;

// The popover that shows how far the publish job of the library window's selected feed has come: a status
// line, a bar, and the bytes sent with the rate and the time remaining. It follows the job through the job's
// notifications and closes itself when the job ends, is cancelled or fails. Main thread only.
class VLPublishProgressController : public QObject
{
    Q_OBJECT

public:
    explicit VLPublishProgressController(QWidget *parentWindow = nullptr);
    ~VLPublishProgressController() override;

    const std::shared_ptr<VLPublishJob> &job() const { return m_job; }
    // Follows this job from now on; a job in a stage the popover does not show closes it, and so does none.
    void setJob(const std::shared_ptr<VLPublishJob> &job);

    // Opens the popover under the button.
    void showRelativeToButton(QWidget *button);
    QFrame *popover() const { return m_popover; }
    QProgressBar *progressBar() const { return m_progressBar; }
    QToolButton *stopButton() const { return m_stopButton; }
    const QString &statusMessage() const { return m_statusMessage; }
    // Null while nothing is shown on that line.
    const QString &timeRemainingMessage() const { return m_timeRemainingMessage; }

    // The bar in the job's own units (bytes, posts or announcements); an indeterminate bar animates.
    bool barIndeterminate() const { return m_barIndeterminate; }
    qint64 barMaximum() const { return m_barMaximum; }
    qint64 barValue() const { return m_barValue; }

    void updateViewForJob();
    void updateTimeRemaining();

public slots:
    void cancelJob();

private:
    void observeJob();
    void stopObservingJob();
    void setStatusMessage(const QString &message);
    void setTimeRemainingMessage(const QString &message);
    void setBar(bool indeterminate, qint64 maximum, qint64 value);
    void setBarValue(qint64 value);
    void stopBarAnimation();
    void closePopover();

    void publishJobWillStart(const VLNotification &notification);
    void publishJobDidStart(const VLNotification &notification);
    void publishJobWillStartUploadingFile(const VLNotification &notification);
    void publishJobDidUpdateProgress(const VLNotification &notification);
    void publishJobWillRefreshWeblog(const VLNotification &notification);
    void publishJobWillUpdateWeblog(const VLNotification &notification);
    void publishJobWillUpdateWeblogEntry(const VLNotification &notification);
    void publishJobDidUpdateWeblogEntry(const VLNotification &notification);
    void publishJobWillRestartAfterUpdatingWeblog(const VLNotification &notification);
    void publishJobWillStartSendingAnnouncements(const VLNotification &notification);
    void publishJobDidSendAnnouncement(const VLNotification &notification);
    void publishJobWillSendPings(const VLNotification &notification);
    void publishJobWillCancel(const VLNotification &notification);
    void publishJobDidCancel(const VLNotification &notification);
    void publishJobDidEncounterError(const VLNotification &notification);
    void publishJobWillEnd(const VLNotification &notification);

    std::shared_ptr<VLPublishJob> m_job;
    QList<VLNotificationCenter::Token> m_observers;
    QFrame *m_popover;
    QLabel *m_statusLabel;
    QProgressBar *m_progressBar;
    QLabel *m_timeRemainingLabel;
    QToolButton *m_stopButton;
    QString m_statusMessage;
    QString m_timeRemainingMessage;
    bool m_barIndeterminate = true;
    qint64 m_barMaximum = 0;
    qint64 m_barValue = 0;
    QElapsedTimer m_timeLineUpdated;
};
