#pragma once

#include "editing/VLHTMLTag.h"

#include <QSize>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class VLFeedAttributes;
class VLFileUpload;
class VLServer;

// Where a file dropped on an item's description goes, and what is inserted for it once it is uploaded.
namespace VLDescriptionUpload {

struct Destination
{
    std::shared_ptr<VLServer> server;
    QString path;
};

// Images go to the feed's images server and folder, other files to the feed's server and folder.
Destination destinationForFile(bool isImage, const VLFeedAttributes &feedAttributes);
// A new upload record for the file, placed at its destination under a name safe for servers.
std::shared_ptr<VLFileUpload> fileUploadForPath(const QString &path, const VLFeedAttributes &feedAttributes);

struct Insertion
{
    // Inserted as it stands when set; otherwise the element.
    std::optional<QString> plainText;
    VLHTMLTag tag;
};

struct UploadedFile
{
    QUrl address;
    QString localPath;
    QString displayName;
    bool isImage = false;
    bool isHTML = false;
    // The image's size; none when it cannot be read.
    std::optional<QSize> imageSize;
};

// An HTML file uploaded into the empty description of an appcast: its address as text. An image: an empty
// "img" with its address, its name without extension and, when it could be read, its size. Anything else:
// a link with the file's name as its text.
Insertion insertionForUploadedFile(const UploadedFile &file, bool feedUsesSparkle, bool descriptionIsEmpty);

// The image's size as its file says; none when it cannot be read.
std::optional<QSize> imageSizeOfFile(const QString &path);

} // namespace VLDescriptionUpload
