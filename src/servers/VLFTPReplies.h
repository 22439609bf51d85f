#pragma once

#include <QByteArray>
#include <QString>

// What the reply lines a server sent during one transfer tell.
namespace VLFTPReplies {

// The folder named by the last line that begins with "257 " (the answer to "PWD"): its text between the
// first and the second double quote. None when no line begins so ("257-" continues a reply and names
// nothing) or that line holds fewer than two double quotes.
QString currentDirectory(const QByteArray &replies);

} // namespace VLFTPReplies
