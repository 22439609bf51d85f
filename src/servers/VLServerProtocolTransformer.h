#pragma once

#include <QString>
#include <QVariant>

// The protocol number of a server record shown as its name ("FTP", "SFTP", ..., "WebDAV"), as a value
// transformer that lists and the Servers window look up by name. One way only.
namespace VLServerProtocolTransformer {

inline const QString Name = QStringLiteral("VLServerProtocolTransformer");

// The localised display name of the value's protocol number; none for a number without a protocol or a
// value that is no number.
QVariant transformedValue(const QVariant &value);

// Registers transformedValue under Name; start-up calls it once.
void registerTransformer();

} // namespace VLServerProtocolTransformer
