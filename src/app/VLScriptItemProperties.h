#pragma once

#include <QDBusArgument>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <memory>

class QDateTime;
class VLFeedItem;

// An episode's duration as scripts see it: hours, minutes and seconds, "(uuu)" on the bus.
struct VLScriptDuration
{
    quint32 hours = 0;
    quint32 minutes = 0;
    quint32 seconds = 0;
};
Q_DECLARE_METATYPE(VLScriptDuration)
QDBusArgument &operator<<(QDBusArgument &argument, const VLScriptDuration &duration);
const QDBusArgument &operator>>(const QDBusArgument &argument, VLScriptDuration &duration);

// The properties a script reads and sets on an item, by their member names on the bus: one table of names,
// D-Bus types and access. Values that need the podcast extension read empty (or false) in a feed without it
// and ignore writes; the appcast values likewise need the appcast extension. Setters go through the model's
// undoable setters and write no file.
namespace VLScriptItemProperties {

constexpr qsizetype MaximumTitleLength = 1000;
constexpr qsizetype MaximumTextLength = 100000;

struct Property
{
    const char *name;
    // "s" text, "x" integer, "b" boolean, "(uuu)" duration.
    const char *type;
    bool writable;
};

// In the order introspection lists them.
const QList<Property> &properties();
bool hasProperty(const QString &name);

// Values as scripts see them, for items and feeds alike: an address as its encoded text, empty for none;
// text that is no address clears the value; a date as UTC ISO 8601 text, empty for none.
QString textOfURL(const QUrl &url);
QUrl urlOfText(const QString &text);
QString dateText(const QDateTime &date);

// The value; invalid for a name no item has.
QVariant value(const VLFeedItem &item, const QString &name);

// False for a name no item has or a value of the wrong type, both with an empty failure; false with the
// failure for a value that is refused.
bool setValue(const std::shared_ptr<VLFeedItem> &item, const QString &name, const QVariant &value,
              QString *failure);

} // namespace VLScriptItemProperties
