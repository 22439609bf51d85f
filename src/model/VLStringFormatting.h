#pragma once

#include <QFont>
#include <QString>

// The texts of the progress views (remaining time, byte counts, transfer rates) and the height of a text
// laid out at a given width.
namespace VLString {

// "1 day remaining", "2 hours remaining", "59 minutes remaining", "1 second remaining": the largest unit
// whose whole count is not 0; seconds are rounded up. A negative interval reads as 0 seconds.
QString stringForTimeInterval(double seconds);

// "1.5 MB of 12.0 MB": both counts in decimal units of the current locale.
QString stringForBytesCompleted(qint64 bytesCompleted, qint64 totalBytes);
// "1.5 MB/sec".
QString stringForDataRate(qint64 bytesPerSecond);

// Height in points of the text laid out in the font and wrapped at the width; 0 for an empty text. Needs a
// QGuiApplication.
qreal heightOfStringWithMaxWidth(const QString &receiver, qreal maxWidth, const QFont &attributes);

} // namespace VLString
