#pragma once

#include <QImage>
#include <QSizeF>
#include <QUrl>

#include <functional>

// Makes a thumbnail of a file by its contents: a picture decoded at the size, a video's first frame, else
// the icon of the file's type. A thumbnail is cached under the file URL; the block hears it, or none, on
// the main thread.
class VLQuickLookThumbnailOperation
{
public:
    using SuccessBlock = std::function<void(const QImage &image, const QUrl &fileURL)>;

    static VLQuickLookThumbnailOperation thumbnailOperationForFileAtURL(const QUrl &fileURL,
                                                                        const QSizeF &maxSize,
                                                                        SuccessBlock successBlock);

    // The work, on the thread that runs the operation; answers the thumbnail.
    QImage main() const;

private:
    QImage thumbnail() const;
    QImage iconImage() const;

    QUrl m_fileURL;
    QSizeF m_maxSize;
    SuccessBlock m_successBlock;
};
