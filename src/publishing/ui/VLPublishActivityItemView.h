#pragma once

#include "VLActivityItemView.h"

#include "platform/VLNotificationCenter.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>

class QLabel;
class QToolButton;
class VLJobProgressBar;
class VLPublishJob;
class VLScheduledPublishJob;
struct VLNotification;

// The activity row of one publish job, plain or a scheduled run. While the job runs: its stage, a bar, the
// bytes with rate and time left, and a stop control for a started scheduled run. After a failure: the short
// message and the description, with Retry and dismiss; a scheduled job that retries by itself also says when.
class VLPublishActivityItemView : public VLActivityItemView
{
    Q_OBJECT

public:
    explicit VLPublishActivityItemView(QWidget *parent = nullptr);
    ~VLPublishActivityItemView() override;

    void setJob(const VLActivityJob &job) override;
    const std::shared_ptr<VLPublishJob> &publishJob() const { return m_publishJob; }

    const QString &statusMessage() const { return m_statusMessage; }
    // Null while the line shows nothing.
    const QString &timeRemainingMessage() const { return m_timeRemainingMessage; }
    const QString &errorMessage() const { return m_errorMessage; }
    // The error's description; for a scheduled job that will retry, followed by when.
    QString informativeText() const;
    const QDateTime &retryTime() const { return m_retryTime; }
    QString retryTimeString() const;
    // A started run of a scheduled job can be stopped here; other publish jobs cannot.
    bool canCancelJob() const;

    QWidget *progressView() const { return m_progressView; }
    QWidget *errorView() const { return m_error.view; }
    QWidget *scheduledErrorView() const { return m_scheduledError.view; }
    VLJobProgressBar *progressBar() const { return m_progressBar; }
    QToolButton *stopButton() const { return m_stopButton; }

public slots:
    void stopJob();
    void retryJob();
    void cancelErrorJob();

private:
    RowErrorView makeErrorView(const QString &name);
    std::shared_ptr<VLScheduledPublishJob> scheduledJob() const;
    void observeJob();
    void stopObserving();
    void prepareProgressView();
    void updateTimeRemaining();
    void updateControls();
    void setStatusMessage(const QString &message);
    void setTimeRemainingMessage(const QString &message);
    void updateErrorTexts();

    void publishJobWillStart(const VLNotification &notification);
    void publishJobDidStart(const VLNotification &notification);
    void publishJobWillStartUploadingFile(const VLNotification &notification);
    void publishJobDidUpdateProgress(const VLNotification &notification);
    void publishJobWillRefreshWeblog(const VLNotification &notification);
    void publishJobWillUpdateWeblog(const VLNotification &notification);
    void publishJobWillUpdateWeblogEntry(const VLNotification &notification);
    void publishJobDidUpdateWeblogEntry(const VLNotification &notification);
    void publishJobDidUpdateWeblog(const VLNotification &notification);
    void publishJobWillRestartAfterUpdatingWeblog(const VLNotification &notification);
    void publishJobWillStartSendingAnnouncements(const VLNotification &notification);
    void publishJobDidSendAnnouncement(const VLNotification &notification);
    void publishJobWillSendPings(const VLNotification &notification);
    void publishJobWillCancel(const VLNotification &notification);
    void publishJobWillEnd(const VLNotification &notification);
    void publishJobDidEncounterError(const VLNotification &notification);
    void publishJobRescheduled(const VLNotification &notification);

    std::shared_ptr<VLPublishJob> m_publishJob;
    QList<VLNotificationCenter::Token> m_observers;
    QString m_statusMessage;
    QString m_timeRemainingMessage;
    QString m_errorMessage;
    QString m_informativeText;
    QDateTime m_retryTime;
    QElapsedTimer m_timeLineUpdated;

    QWidget *m_progressView;
    QLabel *m_statusLabel;
    VLJobProgressBar *m_progressBar;
    QLabel *m_timeRemainingLabel;
    QToolButton *m_stopButton;
    RowErrorView m_error;
    RowErrorView m_scheduledError;
};
