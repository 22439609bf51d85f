#pragma once

#include "platform/VLError.h"

#include <QImage>
#include <QPointer>
#include <QSizeF>
#include <QUrl>

#include <functional>
#include <memory>

class QIODevice;
class VLURLSession;

// Makes the thumbnail of a picture named by URL: fetched over http or https (bounded in size and time),
// or read from a regular local file; other addresses are refused. A picture smaller than the size gives
// none; a larger one is cropped to cover the size, and one that is not square is laid on white with a
// faint frame. The thumbnail is cached under the URL and the block hears it on the main thread; without
// a thumbnail the block is not called. Either way the operation finishes exactly once.
class VLGetImageURLThumbnailOperation : public std::enable_shared_from_this<VLGetImageURLThumbnailOperation>
{
public:
    using SuccessBlock = std::function<void(const QImage &image, const QUrl &imageURL)>;
    using FinishedBlock = std::function<void()>;

    // The longest answer a fetch may take.
    static constexpr qint64 MaximumImageBytes = 16 * 1024 * 1024;
    // The longest silence of a fetch: 20 seconds unless set otherwise.
    static int fetchTimeoutMilliseconds();
    static void setFetchTimeoutMilliseconds(int milliseconds);

    static std::shared_ptr<VLGetImageURLThumbnailOperation>
    thumbnailOperationForImageAtURL(const QUrl &imageURL, const QSizeF &maxSize, SuccessBlock successBlock);

    // Starts on the main thread; the finished block runs on the main thread once the operation is over.
    void start(FinishedBlock finishedBlock);
    bool isFinished() const { return m_operationFinished; }

    // The thumbnail of the picture the device holds for the size; none when there is no picture or it is
    // smaller than the size. Safe on any thread.
    static QImage thumbnailForImageDevice(QIODevice &device, const QSizeF &maxSize);

private:
    void fetch();
    // On a worker: caches the thumbnail, if any, and finishes on the main thread.
    void didMakeThumbnail(const QImage &thumbnail);
    void finish(const QImage &thumbnail);

    QUrl m_imageURL;
    QSizeF m_maxSize;
    SuccessBlock m_successBlock;
    FinishedBlock m_finishedBlock;
    QPointer<VLURLSession> m_session;
    bool m_operationExecuting = false;
    bool m_operationFinished = false;
};
