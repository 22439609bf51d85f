#pragma once

#include "platform/VLError.h"

#include <QList>
#include <QString>

#include <memory>

class VLFeed;
class VLFolder;
class VLLibrary;
class VLServer;

// Writes a library as a long-used installation leaves it, for the benchmarks: a tree of folders holding
// the feeds' RSS files, and the package with the library data file, the computers' device records and one
// library folder per feed with its feed record and item records. Everything the model can write goes
// through the model's own writers, so the package has the form this version reads; item records, whose
// class does not exist yet, are written in their file form.
//
// Uses the library manager's paths: it makes the package the manager's library location. Call it while no
// library is loaded, on the main thread.
class VLLibraryPackageGenerator
{
public:
    VLLibraryPackageGenerator(int feedCount, int itemsPerFeed);

    // Writes the library into the folder: "Feeds" and the package, "Velmor Library.vllib", beside it.
    bool writeLibrary(const QString &libraryFolder, VLError *error);

    // The package inside a library folder.
    static QString packagePath(const QString &libraryFolder);
    // Makes the package inside the folder the library manager's library location.
    static void selectLibrary(const QString &libraryFolder);

private:
    bool writeContents(VLError *error);
    void addRecords(VLLibrary &library);
    bool writeDevices(VLLibrary &library, VLError *error);
    QList<std::shared_ptr<VLFolder>> addFolders(VLLibrary &library);
    bool addFeed(VLLibrary &library, VLFolder &folder, int feedIndex, VLError *error);
    // Writes the feed's item records; answers their GUIDs, in item order.
    bool writeItemRecords(const VLFeed &feed, QStringList *guids, VLError *error);
    bool writeFeedFile(const VLFeed &feed, const QStringList &guids, VLError *error);

    int m_feedCount;
    int m_itemsPerFeed;
    // Feeds with a scheduled publish job come every this many feeds.
    int m_scheduledFeedInterval;
};
