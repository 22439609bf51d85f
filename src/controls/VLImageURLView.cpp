/*
 * Shows the picture of an address in a label, reading local files at once and web addresses
 * through a session. Each load takes a new generation number and cancels the task before it. A
 * reply counts only while its number is the current one, so a late answer cannot replace the
 * picture of a newer address.
 */
#include "VLImageURLView.h"

#include "VLImageLoading.h"
#include "VLUploadImageView.h"

#include "platform/VLError.h"
#include "platform/VLURLResponse.h"
#include "platform/VLURLSession.h"

VLImageURLView::VLImageURLView(QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
}

VLImageURLView::~VLImageURLView()
{
    if (m_loadTask)
        m_loadTask->cancel();
}

void VLImageURLView::setImageURL(const QUrl &url)
{
    // The same address is not fetched again here; loadImage() does that on request. An empty
    // address passes, so it clears the view every time.
    if (!url.isEmpty() && url == m_imageURL)
        return;
    m_imageURL = url;
    loadImage();
}

void VLImageURLView::loadImage()
{
    const quint64 load = ++m_loadGeneration;
    if (VLURLSessionTask *running = m_loadTask) {
        // Cleared before the cancel, so that nothing cancel() sets off finds the old task here.
        m_loadTask = nullptr;
        running->cancel();
    }
    if (m_imageURL.isEmpty()) {
        showImage({});
        return;
    }
    if (m_imageURL.isLocalFile()) {
        showImage(VLImageLoading::imageFromFile(m_imageURL.toLocalFile()));
        return;
    }
    // The session is made on the first web load and reused after that.
    if (!m_session) {
        VLURLSession::Configuration configuration;
        configuration.maximumBodySize = VLImageLoading::MaximumImageDataSize;
        m_session = new VLURLSession(nullptr, configuration, this);
    }
    m_loadTask = m_session->dataTaskWithRequest(
        VLURLRequest(m_imageURL),
        [guard = QPointer<VLImageURLView>(this), load](const QByteArray &data, const VLURLResponse &response,
                                                       const VLError &error) {
            // The guard is null when the view was destroyed before the reply came.
            if (!guard || guard->m_loadGeneration != load)
                return;
            guard->m_loadTask = nullptr;
            if (!error.isNull())
                return; // the transfer failed: what is shown stays
            // An error page is no picture, whatever its data.
            guard->showImage(VLUploadImageView::isLoadableResponse(response, error)
                                 ? VLImageLoading::imageFromData(data)
                                 : QImage());
        });
}

void VLImageURLView::showImage(const QImage &image)
{
    m_image = image;
    setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}
