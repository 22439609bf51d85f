#pragma once

#include "platform/VLCoding.h"

#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

class VLKeyedUnarchiver;
class VLLibraryObject;
class VLUndoManager;
class VLXMLElement;
class VLXMLWriterElement;
class VLiTunesItemAttributes;

// An episode's "itunes:duration": hours, minutes and seconds as read, not normalised (75 minutes stay 75),
// written as the total of seconds. Its setters are undoable on the undo manager its item attributes hand
// it ("Set Podcast Duration") and save nothing. Main thread only.
class VLiTunesDuration : public VLCoding, public std::enable_shared_from_this<VLiTunesDuration>
{
public:
    // "VLiTunesDuration", the class name in keyed archives.
    static const QString ClassName;
    // Durations above this many seconds (about eleven years) read as empty: no episode is that long, and
    // the total must fit the written number.
    static constexpr quint64 MaximumTotalSeconds = quint64(100000) * 3600;

    VLiTunesDuration();
    VLiTunesDuration(const VLiTunesDuration &) = delete;
    VLiTunesDuration &operator=(const VLiTunesDuration &) = delete;

    // A duration read from a feed's value: "h:m:s", "m:s", or whole seconds split into hours, minutes and
    // seconds. A part that is no non-negative whole number reads 0; a total above the maximum, or a number
    // too large to hold, gives an empty duration.
    static std::shared_ptr<VLiTunesDuration> durationWithValueString(const QString &value);
    // The whole number a feed value starts with, after blanks and an optional "+": 0 when there is none or
    // it is negative; none when it is too large to hold.
    static std::optional<quint64> leadingDecimalInteger(QStringView text);

    quint64 hours() const { return m_hours; }
    void setHours(quint64 hours);
    quint64 minutes() const { return m_minutes; }
    void setMinutes(quint64 minutes);
    quint64 seconds() const { return m_seconds; }
    void setSeconds(quint64 seconds);
    // A field cleared in an editor ("hours", "minutes", "seconds") becomes 0.
    void setNilValueForKey(const QString &key);

    // A UUID string made at creation; decoded durations have none.
    const QString &identifier() const { return m_identifier; }
    void setIdentifier(const QString &identifier) { m_identifier = identifier; }
    VLUndoManager *undoManager() const { return m_undoManager; }
    void setUndoManager(VLUndoManager *undoManager) { m_undoManager = undoManager; }
    // The item attributes that own the duration; held weakly.
    VLiTunesItemAttributes *iTunesAttributes() const;
    void setITunesAttributes(VLiTunesItemAttributes *attributes);

    // All three are 0.
    bool isEmpty() const { return m_hours == 0 && m_minutes == 0 && m_seconds == 0; }
    // The total of seconds.
    quint64 totalSeconds() const { return m_hours * 3600 + m_minutes * 60 + m_seconds; }
    QString valueString() const { return QString::number(totalSeconds()); }
    // The length as the podcast store page shows it: "2 hrs 5 mins", "1 hr 5 mins", "2 mins", "1 min",
    // "40 secs"; empty for an empty duration.
    QString storeDisplayString() const;
    // Appends "itunes:duration" with valueString.
    void writeToElement(VLXMLWriterElement &item) const;

    // A new duration (its own identifier) with the same three values.
    std::shared_ptr<VLiTunesDuration> copy() const;

    QString className() const override { return ClassName; }
    // "hours", "minutes", "seconds" (integers).
    void encodeWithCoder(VLKeyedArchiver &coder) const override;
    static std::shared_ptr<VLiTunesDuration> initWithCoder(VLKeyedUnarchiver &coder);
    static void registerCodingClass();

private:
    void changeField(quint64 &field, quint64 value, void (VLiTunesDuration::*setter)(quint64));

    quint64 m_hours = 0;
    quint64 m_minutes = 0;
    quint64 m_seconds = 0;
    QString m_identifier;
    VLUndoManager *m_undoManager = nullptr;
    std::weak_ptr<VLLibraryObject> m_iTunesAttributes;
};
