#pragma once

#include <QStringList>

class QTextStream;

// The `velmor-script` command line: one call to the running program's scripting service per run.
//   list <object>                 the object's Items, one path a line
//   get <object> <Property>       one property
//   set <object> <Property> <value> one property of an item or feed: text, an integer, true or false,
//                                 or hours:minutes:seconds, as the property's type asks
//   post-item <keyword=value>...  a posted item for the selected feed
//   publish <feed>...             publishes the feeds, one line each: queued or not
//   create-item, add-new-item, make-item, save: the feed and application commands; a new item's path is
//   printed
// An object is a path, a feed's identifier or "app". Exit status 0; 1 when the call failed (the message on
// standard error); 2 for a wrong command line; 3 when Velmor is not running.
namespace VLScriptCommand {

constexpr int Failed = 1;
constexpr int Usage = 2;
constexpr int NotRunning = 3;

int run(const QStringList &arguments, QTextStream &out, QTextStream &err);

} // namespace VLScriptCommand
