/*
 * Turns an error number into translated text. The number, written in decimal, is looked up in one
 * of three property-list maps, and the string found there goes through Qt's translator in the
 * context named after the table. All three maps are loaded on the first call and kept until the
 * process ends, so a table that could not be read stays empty and gives an empty text for its
 * codes.
 */
#include "VLSSHMessageTables.h"

#include "model/VLApplicationResources.h"
#include "platform/VLLog.h"

#include <QCoreApplication>
#include <QVariantMap>

namespace {

const char *sshTableName(VLSSHMessageTables::Table table)
{
    switch (table) {
    case VLSSHMessageTables::Table::SFTPErrorCodes:
        return "SFTPErrorCodes";
    case VLSSHMessageTables::Table::SSHErrorCodes:
        return "SSHErrorCodes";
    case VLSSHMessageTables::Table::ConnectErrorCodes:
        return "ConnectErrorCodes";
    }
    return "";
}

QVariantMap loadSSHTable(VLSSHMessageTables::Table table)
{
    VLError error;
    const QVariant resource =
        VLApplicationResources::propertyListResource(QString::fromLatin1(sshTableName(table)), &error);
    if (!resource.isValid())
        VLLog::log("Cannot read the message table %@: %@", sshTableName(table), error);
    return resource.toMap();
}

} // namespace

QString VLSSHMessageTables::message(Table table, long long code)
{
    // Loaded once each; the statics are thread-safe, and the connections' queues call this.
    static const QVariantMap sftpTable = loadSSHTable(Table::SFTPErrorCodes);
    static const QVariantMap sshTable = loadSSHTable(Table::SSHErrorCodes);
    static const QVariantMap connectTable = loadSSHTable(Table::ConnectErrorCodes);
    const QVariantMap &map = table == Table::SFTPErrorCodes  ? sftpTable
                             : table == Table::SSHErrorCodes ? sshTable
                                                             : connectTable;
    // A code of -18 is looked up under "-18"; a missing entry gives an empty key.
    const QString key = map.value(QString::number(code)).toString();
    if (key.isEmpty())
        return {};
    return QCoreApplication::translate(sshTableName(table), key.toUtf8().constData());
}
