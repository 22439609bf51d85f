/*
 * Scales or crops an image already in memory, caches the result under the caller's identifier and
 * posts it to the main queue; the square setting counts only if it is made before main() runs.
 */
#include "VLResizeImageOperation.h"

#include "feedxml/VLThumbnailManager.h"
#include "platform/VLImageExtensions.h"
#include "platform/VLMainQueue.h"

VLResizeImageOperation VLResizeImageOperation::resizeImageOperationWithOriginalImage(const QImage &image,
                                                                                     const QSizeF &maxSize,
                                                                                     const QString &identifier,
                                                                                     SuccessBlock successBlock)
{
    VLResizeImageOperation operation;
    operation.m_originalImage = image;
    operation.m_maxSize = maxSize;
    operation.m_identifier = identifier;
    operation.m_successBlock = std::move(successBlock);
    return operation;
}

void VLResizeImageOperation::main() const
{
    const QImage image = m_makeSquareImage
                             ? VLImageExtensions::croppedImageToFitSize(m_originalImage, m_maxSize)
                             : VLImageExtensions::resizedImageWithMaxSize(m_originalImage, m_maxSize);
    // An empty identifier means no cache entry, but the block is still posted below, even with a
    // null image.
    if (!image.isNull() && !m_identifier.isEmpty())
        VLThumbnailManager::sharedManager().addThumbnailToCache(image, m_identifier);
    // The lambda holds copies, so it can run after this operation has gone.
    if (m_successBlock)
        VLMainQueue::post([block = m_successBlock, image, identifier = m_identifier] { block(image, identifier); });
}
