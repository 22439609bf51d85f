/*
 * Builds localized progress texts and measures wrapped text. The interval text tries days, hours,
 * minutes and then seconds, and returns at the first unit with a whole count. Byte counts and
 * rates share one formatter, so they look alike. The height comes from a real line-by-line layout
 * rather than an estimate from character counts.
 */
#include "VLStringFormatting.h"

#include "VLStringText.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// Keeps absurd intervals (and infinity) within what the counts below can hold.
constexpr double MaximumInterval = 1e15;

QString translated(const char *text)
{
    // The context "VLString" is part of the lookup key, so translations must be filed under it.
    return QCoreApplication::translate("VLString", text);
}

QString formattedByteCount(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

} // namespace

namespace VLString {

QString stringForTimeInterval(double seconds)
{
    // Comparisons with NaN are false, which sends it to the 0.0 branch. The upper bound keeps the
    // conversions to quint64 defined.
    const double t = seconds > 0 ? std::min(seconds, MaximumInterval) : 0.0; // NaN reads as 0 as well
    // Counts above seconds are cut down, not rounded: 172799 seconds is still "1 day remaining".
    const auto days = quint64(t / 86400);
    if (days == 1)
        return translated("%1 day remaining").arg(days);
    if (days > 1)
        return translated("%1 days remaining").arg(days);
    const auto hours = quint64(t / 3600);
    if (hours == 1)
        return translated("%1 hour remaining").arg(hours);
    if (hours > 1)
        return translated("%1 hours remaining").arg(hours);
    const auto minutes = quint64(t / 60);
    if (minutes == 1)
        return translated("%1 minute remaining").arg(minutes);
    if (minutes > 1)
        return translated("%1 minutes remaining").arg(minutes);
    // Rounding up keeps 0.2 seconds from showing as 0. It also means 59.5 shows as "60 seconds
    // remaining", since its minute count is 0.
    const auto wholeSeconds = quint64(std::ceil(t));
    if (wholeSeconds == 1)
        return translated("%1 second remaining").arg(wholeSeconds);
    return translated("%1 seconds remaining").arg(wholeSeconds);
}

QString stringForBytesCompleted(qint64 bytesCompleted, qint64 totalBytes)
{
    return translated("%1 of %2").arg(formattedByteCount(bytesCompleted), formattedByteCount(totalBytes));
}

QString stringForDataRate(qint64 bytesPerSecond)
{
    return translated("%1/sec").arg(formattedByteCount(bytesPerSecond));
}

qreal heightOfStringWithMaxWidth(const QString &receiver, qreal maxWidth, const QFont &attributes)
{
    if (receiver.isEmpty())
        return 0;
    // QTextLayout breaks lines only at U+2028; every other line terminator would be drawn as a glyph.
    QTextLayout layout(componentsSeparatedByLineSeparators(receiver).join(QChar::LineSeparator), attributes);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A negative width is raised to 0 before it reaches the layout.
        line.setLineWidth(std::max<qreal>(maxWidth, 0));
        // Each line is placed below the previous one; left at the origin, the lines would overlap
        // and the bounding rectangle would not add up their heights.
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return layout.boundingRect().height();
}

} // namespace VLString
