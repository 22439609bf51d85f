/*
 * Turns a local file into a thumbnail, falling back from its contents to its icon. main() asks
 * thumbnail() for an image, caches it when there is one, and then posts the block to the main
 * queue. thumbnail() picks a decoder by MIME type, and whatever that decoder cannot handle ends in
 * iconImage().
 */
#include "VLQuickLookThumbnailOperation.h"

#include "feedxml/VLThumbnailImageDecoder.h"
#include "feedxml/VLThumbnailManager.h"
#include "feedxml/VLVideoFrameThumbnailer.h"
#include "platform/VLLog.h"
#include "platform/VLMainQueue.h"

#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMimeDatabase>
#include <QPixmap>

VLQuickLookThumbnailOperation VLQuickLookThumbnailOperation::thumbnailOperationForFileAtURL(const QUrl &fileURL,
                                                                                          const QSizeF &maxSize,
                                                                                          SuccessBlock successBlock)
{
    VLQuickLookThumbnailOperation operation;
    operation.m_fileURL = fileURL;
    operation.m_maxSize = maxSize;
    operation.m_successBlock = std::move(successBlock);
    return operation;
}

QImage VLQuickLookThumbnailOperation::main() const
{
    const QImage image = thumbnail();
    // A null image is logged and kept out of the cache, but the block below is still posted with
    // it, so the block has to test for null.
    if (image.isNull())
        VLLog::log("Couldn't generate thumbnail for %@", m_fileURL.toLocalFile());
    else
        VLThumbnailManager::sharedManager().addThumbnailToCache(image, m_fileURL.toString(QUrl::FullyEncoded));
    // The lambda holds copies, so it can run after this operation has gone.
    if (m_successBlock)
        VLMainQueue::post([block = m_successBlock, image, url = m_fileURL] { block(image, url); });
    return image;
}

QImage VLQuickLookThumbnailOperation::thumbnail() const
{
    const QString path = m_fileURL.toLocalFile();
    // Only regular files: a FIFO would block the reader, a folder has no contents to show.
    if (!m_fileURL.isLocalFile() || !QFileInfo(path).isFile())
        return {};
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    if (type.name().startsWith(QLatin1String("image/"))) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QImage image =
                VLThumbnailImageDecoder::decode(file, m_maxSize, VLThumbnailImageDecoder::Fit::Inside);
            if (!image.isNull())
                return image;
        }
    } else if (type.name().startsWith(QLatin1String("video/"))) {
        const QImage frame = VLVideoFrameThumbnailer::frameImageForFile(path, m_maxSize);
        if (!frame.isNull())
            return frame;
    }
    // Reached for other types and also when a picture or video could not be opened or decoded.
    return iconImage();
}

// Icons are drawn as pixmaps, which only the main thread may make.
QImage VLQuickLookThumbnailOperation::iconImage() const
{
    const QString iconName = QMimeDatabase().mimeTypeForFile(m_fileURL.toLocalFile()).iconName();
    QImage image;
    // The lambda takes locals by reference, which holds only because this call waits until it has
    // finished.
    VLMainQueue::addOperationWithBlockAndWaitUntilFinished([&] {
        const QIcon icon = QIcon::fromTheme(iconName);
        // Without a themed icon the image stays null, and main() logs the failure.
        if (!icon.isNull())
            image = icon.pixmap(m_maxSize.toSize()).toImage();
    });
    return image;
}
