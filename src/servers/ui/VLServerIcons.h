#pragma once

#include <QIcon>

class VLServerFile;

// The pictures of the server windows: the records' icons by resource name, and the icons of the server
// browser's entries.
namespace VLServerIcons {

// The program's own picture of that name ("Server", "S3Server", "FileServer", "Weblog", "PingService"),
// else the desktop theme's icon of that name.
QIcon iconNamed(const QString &name);
// The entry's 16 by 16 icon: a folder, the network picture for the first folder of a path, a link with
// the alias badge, else the theme's icon for the type the name's extension gives.
QIcon iconForServerFile(const VLServerFile &file);

} // namespace VLServerIcons
