/*
 * Turns one command line into one D-Bus method call and prints what comes back. list, get and set
 * become calls on the standard Properties interface, post-item is put together in run(), and
 * commandCall() with makeItemCall() builds the rest; all of them meet at a single bus.call(). Only
 * set asks the bus something first, the type of the property, because the text has to be sent as
 * exactly that type. The reply is tested for an error before it is printed, and the type of the
 * returned value decides its text form.
 */
#include "VLScriptCommand.h"

#include "VLScriptingService.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QRegularExpression>
#include <QTextStream>

namespace {

const char UsageText[] =
    "usage: velmor-script list <object>\n"
    "       velmor-script get <object> <Property>\n"
    "       velmor-script set <object> <Property> <value>\n"
    "       velmor-script post-item <keyword=value>...\n"
    "       velmor-script publish <feed>...\n"
    "       velmor-script create-item <feed> <title> [<enclosure file>] [<Property=text>...]\n"
    "       velmor-script add-new-item <feed> <title> [<enclosure file>] [<Property=text>...]\n"
    "       velmor-script make-item <location> <Property=text>... (Feed=<feed> names the feed)\n"
    "       velmor-script save <feed> [<file>]\n"
    "An object is a path, a feed's identifier or \"app\".\n";

const QString ApplicationInterface = QStringLiteral("com.kestrevane.Velmor.Application");
const QString FeedInterface = QStringLiteral("com.kestrevane.Velmor.Feed");

// Tries the three forms of an object in turn: "app", a path, and otherwise an identifier. D-Bus
// path elements allow letters, digits and underscores only, so the hyphens of an identifier are
// replaced: "1A-2B" gives the application's path followed by "/feed/1A_2B". Nothing here checks
// that the object exists; a wrong one shows up as an error reply.
QString objectPathOfArgument(const QString &argument)
{
    if (argument == QLatin1String("app"))
        return VLScriptingService::ApplicationPath;
    if (argument.startsWith(u'/'))
        return argument;
    return VLScriptingService::ApplicationPath + QStringLiteral("/feed/") + QString(argument).replace(u'-', u'_');
}

// Strings, integers and booleans go through toString() at the end; object paths, durations and
// lists of paths need a form of their own. A value with no text form gives an empty string, for
// which run() prints no line.
QString textOfValue(const QVariant &value)
{
    if (value.canConvert<QDBusObjectPath>() && value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    // Qt hands over structures and lists it has not converted as a QDBusArgument, which has to be
    // unpacked according to its signature.
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        if (argument.currentSignature() == QLatin1String("(uuu)")) {
            quint32 hours = 0, minutes = 0, seconds = 0;
            argument.beginStructure();
            argument >> hours >> minutes >> seconds;
            argument.endStructure();
            // The numbers are not padded, so 1, 5 and 9 give "1:5:9", a form that valueOfText()
            // takes back.
            return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes).arg(seconds);
        }
        if (argument.currentSignature() == QLatin1String("ao")) {
            QStringList paths;
            for (const QDBusObjectPath &path : qdbus_cast<QList<QDBusObjectPath>>(argument))
                paths.append(path.path());
            return paths.join(u'\n');
        }
    }
    return value.toString();
}

// The D-Bus type of an object's property, as the object's introspection gives it; empty when it has none.
QString propertyType(QDBusConnection &bus, const QString &path, const QString &name)
{
    const QDBusMessage answer = bus.call(QDBusMessage::createMethodCall(
        VLScriptingService::ServiceName, path, QStringLiteral("org.freedesktop.DBus.Introspectable"),
        QStringLiteral("Introspect")));
    // The pattern expects the name attribute directly before the type, and escape() keeps special
    // characters in the property's name from acting as a pattern.
    const QRegularExpression property(QStringLiteral("<property name=\"%1\" type=\"([^\"]+)\"")
                                          .arg(QRegularExpression::escape(name)));
    // value(0) copes with a reply without arguments, and captured(1) is empty when nothing
    // matched, so an unknown property gives an empty type, not a failure.
    return property.match(answer.arguments().value(0).toString()).captured(1);
}

// The command line's text as a value of the type: an integer, "true" or "false", "hours:minutes:seconds" for
// a duration, else the text itself. Invalid when the text is no such value.
QVariant valueOfText(const QString &text, const QString &type)
{
    bool ok = true;
    if (type == QLatin1String("x")) {
        // Text that is no whole decimal number and a number beyond 64 bits both clear ok.
        const qlonglong number = text.toLongLong(&ok);
        return ok ? QVariant(number) : QVariant();
    }
    if (type == QLatin1String("b")) {
        // Only the two exact words count; "True" or "1" is refused, not taken as false.
        if (text != QLatin1String("true") && text != QLatin1String("false"))
            return {};
        return text == QLatin1String("true");
    }
    if (type == QLatin1String("(uuu)")) {
        const QStringList fields = text.split(u':');
        // "1:5:9" passes, while "5:9" has too few fields. An empty field, as in "1::9", fails in
        // toUInt() below. The fields have no upper limit of their own, so "0:90:0" is sent as it
        // stands.
        if (fields.size() != 3)
            return {};
        QList<quint32> numbers;
        for (const QString &field : fields) {
            numbers.append(field.toUInt(&ok));
            if (!ok)
                return {};
        }
        QDBusArgument duration;
        duration.beginStructure();
        duration << numbers.at(0) << numbers.at(1) << numbers.at(2);
        duration.endStructure();
        return QVariant::fromValue(duration);
    }
    // Any other type, an empty one included, takes the text unchanged, which is always a valid
    // value. An invalid result therefore comes only from the three types above, and run() relies
    // on that when it words its message.
    return text;
}

// "Key=value" arguments; false when one has no key. "Feed" names an object, every other value is text.
bool propertiesOfArguments(const QStringList &arguments, QVariantMap *properties)
{
    for (const QString &argument : arguments) {
        const qsizetype equals = argument.indexOf(u'=');
        // Only the first "=" divides, so "Title=a=b" gives the key "Title" and the value "a=b".
        // "=x" has its sign at 0 and is refused, and "Title=" gives an empty value. A repeated key
        // keeps its last value.
        if (equals <= 0)
            return false;
        const QString key = argument.left(equals);
        const QString value = argument.mid(equals + 1);
        // The value of "Feed" must travel as an object path, so it is converted like any other
        // object argument.
        properties->insert(key, key == QLatin1String("Feed")
                                    ? QVariant::fromValue(QDBusObjectPath(objectPathOfArgument(value)))
                                    : QVariant(value));
    }
    return true;
}

// The calls that make an item: the title, then an optional enclosure file (an argument without "="), then
// the properties.
bool makeItemCall(const QString &command, const QStringList &arguments, QDBusMessage *call)
{
    // make-item has a location in second place and no title or file, so every argument after the
    // location must be a pair.
    if (command == QLatin1String("make-item")) {
        QVariantMap properties;
        if (arguments.size() < 2 || !propertiesOfArguments(arguments.mid(2), &properties))
            return false;
        *call = QDBusMessage::createMethodCall(VLScriptingService::ServiceName,
                                               VLScriptingService::ApplicationPath, ApplicationInterface,
                                               QStringLiteral("MakeItem"));
        *call << QVariant::fromValue(QDBusObjectPath(objectPathOfArgument(arguments.at(1)))) << properties;
        return true;
    }
    // The command itself is argument 0, so three arguments are the command, the feed and the
    // title.
    if (arguments.size() < 3)
        return false;
    QStringList rest = arguments.mid(3);
    // The file is recognised only directly after the title and by having no "=": "/tmp/a.mp3" is
    // taken as the file, "Author=Ann" as the first property. A file name that contains "="
    // therefore counts as a property. Without a file an empty string is sent, so the call has the
    // same number of arguments either way.
    const QString enclosure = !rest.isEmpty() && !rest.first().contains(u'=') ? rest.takeFirst() : QString();
    QVariantMap properties;
    if (!propertiesOfArguments(rest, &properties))
        return false;
    const QString feedPath = objectPathOfArgument(arguments.at(1));
    // create-item is a method of the feed's own object, while add-new-item goes to the application
    // with the feed as its first argument.
    if (command == QLatin1String("create-item")) {
        *call = QDBusMessage::createMethodCall(VLScriptingService::ServiceName, feedPath, FeedInterface,
                                               QStringLiteral("CreateItem"));
        *call << arguments.at(2) << enclosure << properties;
    } else {
        *call = QDBusMessage::createMethodCall(VLScriptingService::ServiceName,
                                               VLScriptingService::ApplicationPath, ApplicationInterface,
                                               QStringLiteral("AddNewItem"));
        *call << QVariant::fromValue(QDBusObjectPath(feedPath)) << arguments.at(2) << enclosure << properties;
    }
    return true;
}

// The calls of the commands other than list, get, set and post-item; false for a wrong command line.
bool commandCall(const QString &command, const QStringList &arguments, QDBusMessage *call)
{
    // The feeds are sent in the order given, which run() needs to match the answers to the names.
    if (command == QLatin1String("publish") && arguments.size() >= 2) {
        QList<QDBusObjectPath> feeds;
        for (const QString &feed : arguments.mid(1))
            feeds.append(QDBusObjectPath(objectPathOfArgument(feed)));
        *call = QDBusMessage::createMethodCall(VLScriptingService::ServiceName,
                                               VLScriptingService::ApplicationPath, ApplicationInterface,
                                               QStringLiteral("Publish"));
        *call << QVariant::fromValue(feeds);
        return true;
    }
    // arguments.value(2) is an empty string when no file was named, so Save gets its argument in
    // both cases.
    if (command == QLatin1String("save") && (arguments.size() == 2 || arguments.size() == 3)) {
        *call = QDBusMessage::createMethodCall(VLScriptingService::ServiceName,
                                               objectPathOfArgument(arguments.at(1)), FeedInterface,
                                               QStringLiteral("Save"));
        *call << arguments.value(2);
        return true;
    }
    if (command == QLatin1String("create-item") || command == QLatin1String("add-new-item") ||
        command == QLatin1String("make-item"))
        return makeItemCall(command, arguments, call);
    return false;
}

} // namespace

int VLScriptCommand::run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    const QString command = arguments.value(0);
    const bool list = command == QLatin1String("list") && arguments.size() == 2;
    const bool get = command == QLatin1String("get") && arguments.size() == 3;
    const bool set = command == QLatin1String("set") && arguments.size() == 4;
    const bool post = command == QLatin1String("post-item");
    QDBusMessage commandMessage;
    // The list type must be known to D-Bus before a Publish message that carries it is sent.
    qDBusRegisterMetaType<QList<QDBusObjectPath>>();
    // commandCall() runs only when none of the four shapes matched. A get with too few arguments
    // gets here too, is not known there, and so ends in the usage text.
    const bool other = !list && !get && !set && !post && commandCall(command, arguments, &commandMessage);
    if (!list && !get && !set && !post && !other) {
        err << UsageText;
        return Usage;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The connection is tested first because the bus interface can be asked only when there is
    // one. The name test gives a stopped program its own exit status instead of a general call
    // error.
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(VLScriptingService::ServiceName)) {
        err << "Velmor is not running.\n";
        return NotRunning;
    }

    QDBusMessage call = commandMessage;
    if (post) {
        QMap<QString, QString> fields;
        // mid(1) skips the command. Fields are split at the first "=", as in
        // propertiesOfArguments(), but every value stays a string.
        for (const QString &field : arguments.mid(1)) {
            const qsizetype equals = field.indexOf(u'=');
            if (equals <= 0) {
                err << UsageText;
                return Usage;
            }
            fields.insert(field.left(equals), field.mid(equals + 1));
        }
        call = QDBusMessage::createMethodCall(VLScriptingService::ServiceName, VLScriptingService::ApplicationPath,
                                              QStringLiteral("com.kestrevane.Velmor.Application"),
                                              QStringLiteral("PostItem"));
        // Registration comes before the send, as D-Bus cannot marshal the map otherwise.
        qDBusRegisterMetaType<QMap<QString, QString>>();
        call << QVariant::fromValue(fields);
    } else if (!other) {
        call = QDBusMessage::createMethodCall(VLScriptingService::ServiceName, objectPathOfArgument(arguments.at(1)),
                                              QStringLiteral("org.freedesktop.DBus.Properties"),
                                              set ? QStringLiteral("Set") : QStringLiteral("Get"));
        // list is a Get of the property "Items"; its reply is an array of paths that textOfValue()
        // puts on lines.
        call << QString() << (list ? QStringLiteral("Items") : arguments.at(2));
        if (set) {
            // The extra call is needed because D-Bus values carry strict types: an integer
            // property would not accept "5" sent as a string.
            const QString type = propertyType(bus, call.path(), arguments.at(2));
            const QVariant value = valueOfText(arguments.at(3), type);
            if (!value.isValid()) {
                err << arguments.at(2) << " takes " << (type == QLatin1String("x") ? "an integer"
                                                        : type == QLatin1String("b") ? "true or false"
                                                                                     : "hours:minutes:seconds")
                    << ".\n";
                return Failed;
            }
            // Set takes its value inside a variant; without the wrapper the bare type would be
            // sent and the call's signature would not fit.
            call << QVariant::fromValue(QDBusVariant(value));
        }
    }
    // Blocks until the reply arrives or the call times out; a timeout also comes back as an error
    // message.
    const QDBusMessage answer = bus.call(call);
    if (answer.type() == QDBusMessage::ErrorMessage) {
        err << answer.errorMessage() << '\n';
        return Failed;
    }
    if (other) {
        const QVariant result = answer.arguments().value(0);
        // An object path in the reply is that of a new item. save has none to give, and neither it
        // nor post-item or set prints anything on success.
        if (result.metaType() == QMetaType::fromType<QDBusObjectPath>()) {
            out << result.value<QDBusObjectPath>().path() << '\n';
        } else if (command == QLatin1String("publish")) {
            const QList<bool> queued = qdbus_cast<QList<bool>>(result);
            // Argument 0 is the command, so answer 0 belongs to argument 1: "publish A B" answered
            // with true and false prints "A queued" and "B not queued".
            for (qsizetype index = 0; index < queued.size(); ++index)
                out << arguments.at(index + 1) << (queued.at(index) ? " queued\n" : " not queued\n");
        }
    }
    if (list || get) {
        // Get wraps the property's value in a variant, which is taken off before the type is
        // looked at.
        const QString text = textOfValue(answer.arguments().value(0).value<QDBusVariant>().variant());
        if (!text.isEmpty())
            out << text << '\n';
    }
    // A feed that was not queued still ends with 0, since the call itself succeeded.
    return 0;
}
