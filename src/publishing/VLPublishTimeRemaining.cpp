/*
 * Makes the text line for a running upload from byte counts and elapsed seconds, keeping no state
 * between calls.
 */
#include "VLPublishTimeRemaining.h"

#include "model/VLStringFormatting.h"

#include <QCoreApplication>

namespace VLPublishTimeRemaining {

QString message(qint64 bytesWritten, qint64 bytesToWrite, double elapsedSeconds, double weblogSeconds)
{
    const QString estimating =
        QCoreApplication::translate("VLPublishProgressController", "Estimating time remaining...");
    if (bytesWritten == 0)
        return estimating;
    const double uploadSeconds = elapsedSeconds - weblogSeconds;
    if (uploadSeconds == 0 || bytesToWrite == 0)
        return estimating;
    if (bytesWritten >= bytesToWrite)
        return {};
    const double exactRate = double(bytesWritten) / uploadSeconds;
    // A clock that went backwards gives no rate rather than a negative one.
    const auto rate = exactRate > 0 ? qint64(exactRate) : qint64(0);
    // Rates below one byte per second are cut to 0 and end here too, which keeps the division
    // below from dividing by zero.
    if (rate == 0)
        return estimating;
    // With 1000 of 3000 bytes written in 12 seconds, 2 of them for the weblog, the rate is 100 and
    // 20 seconds remain.
    const qint64 remaining = (bytesToWrite - bytesWritten) / rate;
    return QCoreApplication::translate("VLPublishProgressController", "%1 (%2) - %3")
        .arg(VLString::stringForBytesCompleted(bytesWritten, bytesToWrite), VLString::stringForDataRate(rate),
             VLString::stringForTimeInterval(double(remaining)));
}

} // namespace VLPublishTimeRemaining
