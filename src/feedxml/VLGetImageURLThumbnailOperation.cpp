/*
 * Turns an image address into a thumbnail in one of two ways that meet in didMakeThumbnail: a
 * local file is decoded directly on the manager's operation queue, while a web picture is first
 * fetched by a session and then decoded there. A thumbnail goes to the cache and then back to the
 * main queue. Refusals and fetch errors end in finish too, which calls the blocks. The closures
 * hold the operation through shared_from_this, so it must be owned by a shared_ptr when started.
 */
#include "VLGetImageURLThumbnailOperation.h"

#include "feedxml/VLThumbnailImageDecoder.h"
#include "feedxml/VLThumbnailManager.h"
#include "platform/VLImageExtensions.h"
#include "platform/VLLog.h"
#include "platform/VLMainQueue.h"
#include "platform/VLURLResponse.h"
#include "platform/VLURLSession.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <atomic>

namespace {

// Atomic, so the setting can be read and changed from different threads.
std::atomic<int> s_thumbnailFetchTimeoutMilliseconds{20 * 1000};

} // namespace

int VLGetImageURLThumbnailOperation::fetchTimeoutMilliseconds()
{
    return s_thumbnailFetchTimeoutMilliseconds.load();
}

void VLGetImageURLThumbnailOperation::setFetchTimeoutMilliseconds(int milliseconds)
{
    s_thumbnailFetchTimeoutMilliseconds.store(milliseconds);
}

std::shared_ptr<VLGetImageURLThumbnailOperation>
VLGetImageURLThumbnailOperation::thumbnailOperationForImageAtURL(const QUrl &imageURL, const QSizeF &maxSize,
                                                                 SuccessBlock successBlock)
{
    auto operation = std::make_shared<VLGetImageURLThumbnailOperation>();
    operation->m_imageURL = imageURL;
    operation->m_maxSize = maxSize;
    operation->m_successBlock = std::move(successBlock);
    return operation;
}

void VLGetImageURLThumbnailOperation::start(FinishedBlock finishedBlock)
{
    m_finishedBlock = std::move(finishedBlock);
    m_operationExecuting = true;
    const QString scheme = m_imageURL.scheme().toLower();
    if (m_imageURL.isLocalFile()) {
        const QString path = m_imageURL.toLocalFile();
        VLThumbnailManager::sharedManager().operationQueue().addOperation([self = shared_from_this(), path] {
            // Only a regular file of a reasonable size: a FIFO would block, a device would never end.
            const QFileInfo info(path);
            QFile file(path);
            QImage thumbnail;
            if (info.isFile() && info.size() <= MaximumImageBytes && file.open(QIODevice::ReadOnly))
                thumbnail = thumbnailForImageDevice(file, self->m_maxSize);
            self->didMakeThumbnail(thumbnail);
        });
    } else if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        fetch();
    } else {
        // No work is queued here, so the finished block runs before start returns.
        finish({});
    }
}

void VLGetImageURLThumbnailOperation::fetch()
{
    VLURLSessionConfiguration configuration;
    configuration.maximumBodySize = MaximumImageBytes;
    configuration.inactivityTimeoutMilliseconds = fetchTimeoutMilliseconds();
    m_session = new VLURLSession(nullptr, configuration);
    m_session->dataTaskWithRequest(
        VLURLRequest(m_imageURL),
        [self = shared_from_this()](const QByteArray &data, const VLURLResponse &response, const VLError &error) {
            // Deleted later rather than at once, because this callback may still be running inside
            // the session; the QPointer reads null if it is already gone.
            if (self->m_session)
                self->m_session->deleteLater();
            if (!error.isNull()) {
                VLLog::log("Error getting thumbnail image: %@ response: %@", error.toString(),
                           QString::number(response.statusCode));
                self->finish({});
                return;
            }
            VLThumbnailManager::sharedManager().operationQueue().addOperation([self, data] {
                QBuffer buffer;
                buffer.setData(data);
                buffer.open(QIODevice::ReadOnly);
                self->didMakeThumbnail(thumbnailForImageDevice(buffer, self->m_maxSize));
            });
        });
}

void VLGetImageURLThumbnailOperation::didMakeThumbnail(const QImage &thumbnail)
{
    // Handed to the cache before finish is posted, and so ahead of the success block.
    if (!thumbnail.isNull())
        VLThumbnailManager::sharedManager().addThumbnailToCache(thumbnail, m_imageURL.toString(QUrl::FullyEncoded));
    VLMainQueue::post([self = shared_from_this(), thumbnail] { self->finish(thumbnail); });
}

QImage VLGetImageURLThumbnailOperation::thumbnailForImageDevice(QIODevice &device, const QSizeF &maxSize)
{
    QSize originalSize;
    const QImage image =
        VLThumbnailImageDecoder::decode(device, maxSize, VLThumbnailImageDecoder::Fit::Covering, &originalSize);
    // The test uses the original dimensions reported by the decoder, not those of the image it
    // returned. For a size of 100 by 100, a picture of 80 by 300 gives none, while one of exactly
    // 100 by 100 passes.
    if (image.isNull() || maxSize.width() > originalSize.width() || maxSize.height() > originalSize.height())
        return {};
    const QImage cropped = VLImageExtensions::croppedImageToFitSize(image, maxSize);
    if (originalSize.width() == originalSize.height())
        return cropped;
    QImage framed(cropped.size(), QImage::Format_ARGB32_Premultiplied);
    framed.fill(Qt::white);
    QPainter painter(&framed);
    painter.drawImage(0, 0, cropped);
    // Alpha 51 of 255 is black at 20 percent.
    painter.setPen(QColor(0, 0, 0, 51));
    // Lines at half-pixel positions run through the centres of the border pixels: at a width of
    // 100 from 0.5 to 99.5, so the frame stays inside the image.
    painter.drawRect(QRectF(0.5, 0.5, framed.width() - 1, framed.height() - 1));
    painter.end();
    return framed;
}

void VLGetImageURLThumbnailOperation::finish(const QImage &thumbnail)
{
    if (m_operationFinished)
        return;
    if (!thumbnail.isNull() && m_successBlock)
        m_successBlock(thumbnail, m_imageURL);
    m_operationExecuting = false;
    m_operationFinished = true;
    // The member is emptied before the call, so the block and what it captured are released once
    // it has run.
    if (const FinishedBlock block = std::exchange(m_finishedBlock, {}))
        block();
}
