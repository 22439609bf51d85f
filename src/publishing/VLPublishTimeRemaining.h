#pragma once

#include <QString>
#include <QtGlobal>

// The line under a publish job's progress: bytes sent of all, the upload rate and the time remaining. Time the
// job spent posting to a weblog is not upload time and does not count towards the rate.
namespace VLPublishTimeRemaining {

// "Estimating time remaining..." while no rate can be told yet; a null string once everything is written.
QString message(qint64 bytesWritten, qint64 bytesToWrite, double elapsedSeconds, double weblogSeconds);

} // namespace VLPublishTimeRemaining
