#pragma once

#include <QString>

// The texts of the SFTP connection's error numbers, from three property-list resources keyed by the number
// in decimal: SFTP status codes ("SFTPErrorCodes"), libssh2 error codes ("SSHErrorCodes", negative) and the
// errno values of a failed connect ("ConnectErrorCodes"). Each value is translated in the context of its
// table's name, the value itself being the fallback.
namespace VLSSHMessageTables {

enum class Table { SFTPErrorCodes, SSHErrorCodes, ConnectErrorCodes };

// The text for the code, or an empty string when the table has none.
QString message(Table table, long long code);

} // namespace VLSSHMessageTables
