#pragma once

#include <QString>

// The kinds of files the program tells apart by type identifier rather than by MIME type. A file's type
// comes from what it is (a folder or not) and its extension, as the desktop's file manager shows it.
namespace VLUniformType {

// A feed document: a folder with the extension "vlfeed" (a feed written out of a library, or a feed's own
// folder inside one).
inline const QString FeedDocument = QStringLiteral("com.kestrevane.velmor.feed");
// Any image, and an HTML page: files whose MIME type is under "image/", or is (or derives from) text/html.
inline const QString Image = QStringLiteral("public.image");
inline const QString HTML = QStringLiteral("public.html");

// The type identifier of the file or folder at the path; empty when it is of no type the program knows or
// nothing is there. A symbolic link has the type of what it leads to.
QString typeOfFileAtPath(const QString &path);
// Whether the item at the path is of the type. Images and HTML pages are told by their MIME type, from
// their name and, when they exist, their contents; a folder is neither.
bool fileConformsToType(const QString &path, const QString &type);

} // namespace VLUniformType
