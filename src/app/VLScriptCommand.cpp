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

const char UsageText[] = "usage: velmor-script list <object>\n"
                         "       velmor-script get <object> <Property>\n"
                         "       velmor-script set <object> <Property> <text>\n"
                         "       velmor-script post-item <keyword=value>...\n"
                         "An object is a path, a feed's identifier or \"app\".\n";

QString objectPathOfArgument(const QString &argument)
{
    if (argument == QLatin1String("app"))
        return VLScriptingService::ApplicationPath;
    if (argument.startsWith(u'/'))
        return argument;
    return VLScriptingService::ApplicationPath + QStringLiteral("/feed/") + QString(argument).replace(u'-', u'_');
}

QString textOfValue(const QVariant &value)
{
    if (value.canConvert<QDBusObjectPath>() && value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        if (argument.currentSignature() == QLatin1String("ao")) {
            QStringList paths;
            for (const QDBusObjectPath &path : qdbus_cast<QList<QDBusObjectPath>>(argument))
                paths.append(path.path());
            return paths.join(u'\n');
        }
    }
    return value.toString();
}

} // namespace

int VLScriptCommand::run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    const QString command = arguments.value(0);
    const bool list = command == QLatin1String("list") && arguments.size() == 2;
    const bool get = command == QLatin1String("get") && arguments.size() == 3;
    const bool set = command == QLatin1String("set") && arguments.size() == 4;
    const bool post = command == QLatin1String("post-item");
    if (!list && !get && !set && !post) {
        err << UsageText;
        return Usage;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(VLScriptingService::ServiceName)) {
        err << "Velmor is not running.\n";
        return NotRunning;
    }

    QDBusMessage call;
    if (post) {
        QMap<QString, QString> fields;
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
        qDBusRegisterMetaType<QMap<QString, QString>>();
        call << QVariant::fromValue(fields);
    } else {
        call = QDBusMessage::createMethodCall(VLScriptingService::ServiceName, objectPathOfArgument(arguments.at(1)),
                                              QStringLiteral("org.freedesktop.DBus.Properties"),
                                              set ? QStringLiteral("Set") : QStringLiteral("Get"));
        call << QString() << (list ? QStringLiteral("Items") : arguments.at(2));
        if (set)
            call << QVariant::fromValue(QDBusVariant(arguments.at(3)));
    }
    const QDBusMessage answer = bus.call(call);
    if (answer.type() == QDBusMessage::ErrorMessage) {
        err << answer.errorMessage() << '\n';
        return Failed;
    }
    if (list || get) {
        const QString text = textOfValue(answer.arguments().value(0).value<QDBusVariant>().variant());
        if (!text.isEmpty())
            out << text << '\n';
    }
    return 0;
}
