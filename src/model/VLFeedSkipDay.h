#pragma once

#include <QList>
#include <QString>

#include <memory>

class VLXMLElement;
class VLXMLWriterElement;

// A weekday a channel asks readers not to poll, from its "skipDays" element. The objects are shared: every
// feed that skips Monday holds the same object, taken from the process-wide list of the seven days.
class VLFeedSkipDay
{
public:
    VLFeedSkipDay(const VLFeedSkipDay &) = delete;
    VLFeedSkipDay &operator=(const VLFeedSkipDay &) = delete;

    // The weekday's stand-alone name in the user's language, as menus show it.
    const QString &name() const { return m_name; }
    // The English name written to the feed file: "Sunday" ... "Saturday".
    const QString &value() const { return m_value; }
    // 0 for Sunday up to 6 for Saturday; the order days are written in.
    qint64 number() const { return m_number; }

    // The seven shared days, Sunday to Saturday.
    static const QList<std::shared_ptr<VLFeedSkipDay>> &allDays();
    // The shared day whose English value is the text exactly (letter case counts); none otherwise.
    static std::shared_ptr<VLFeedSkipDay> dayWithValue(const QString &value);
    // The days of a "skipDays" element's "day" children, in document order; a text that names no day is
    // logged and left out. Empty when the element has no children.
    static QList<std::shared_ptr<VLFeedSkipDay>> daysWithElement(const VLXMLElement &element);

    // Appends "day" with the English value.
    void writeToElement(VLXMLWriterElement &parent) const;

private:
    VLFeedSkipDay(const QString &name, const QString &value, qint64 number);

    QString m_name;
    QString m_value;
    qint64 m_number;
};
