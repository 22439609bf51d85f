#pragma once

#include <QString>

#include <memory>

class VLFileUpload;
class VLServer;

// One file to send: the unit of work the publish job and the one-off upload hand to a server connection.
// Connections read only the two paths and hand the same object back in their per-file callbacks, so it is
// passed as a shared pointer and compared by identity.
struct VLUploadDictionary
{
    // Full destination path on the server: the record's site path joined with the file's place on the site.
    QString serverFilePath;
    // Full path of the local file; empty when the upload record has none.
    QString localFilename;

    // Read by the publishing side only.
    std::shared_ptr<VLFileUpload> fileUpload;
    QString filePath;
    std::shared_ptr<VLServer> server;
    bool isFeed = false;
    bool uploadNextTime = false;
};

using VLUploadDictionaryPointer = std::shared_ptr<VLUploadDictionary>;
