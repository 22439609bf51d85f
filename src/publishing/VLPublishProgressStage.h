#pragma once

#include <QString>
#include <QtGlobal>

class VLPublishJob;

// What the progress of a publish job looks like at the stage it is in: the bar, the status line, and whether
// the line of bytes and time remaining follows. Stages the progress does not show (a script running, an
// error, a cancel) are not shown at all.
struct VLPublishProgressStage
{
    // The values of a job the stages read.
    struct JobValues
    {
        quint64 status = 0;
        QString feedName;
        qint64 bytesWritten = 0;
        qint64 bytesToWrite = 0;
        QString currentFilename;
        quint64 numberOfWeblogPostsToUpdate = 0;
        quint64 numberOfWeblogPostsUpdated = 0;
        quint64 numberOfItemsToAnnounce = 0;
        quint64 numberOfItemsAnnounced = 0;
    };

    static JobValues valuesOfJob(const VLPublishJob &job);
    static VLPublishProgressStage forJob(const JobValues &job);

    static QString preparingToPublishMessage(const QString &feedName);
    // "Uploading" the file, or that the upload is being prepared while there is no file name yet.
    static QString uploadingMessage(const QString &filename);
    static QString sendingPostsMessage(qint64 post, qint64 count);
    static QString sendingAnnouncementsMessage(const QString &serviceName);

    bool shown = true;
    bool indeterminate = false;
    qint64 maximum = 0;
    qint64 value = 0;
    QString statusMessage;
    bool updatesTimeRemaining = false;
};
