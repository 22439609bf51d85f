#pragma once

#include <QString>
#include <QStringList>

// Which command-line path may become the library. A file manager can hand the program any file, so only a
// library package (a folder ending ".vllib") or a library file (ending ".vllibrary") that exists qualifies.
class VLLibraryDocumentArgument
{
public:
    static bool isLibraryDocument(const QString &path);

    // The one library document among the paths, or empty when there is none or more than one.
    static QString libraryDocumentInPaths(const QStringList &paths);
};
