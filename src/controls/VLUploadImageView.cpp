/*
 * Loads the picture behind an address and reports the outcome to the delegate. setImageURL() leads
 * to loadImage(), which empties the well and then reads a local file at once or starts a download
 * that ends in downloadDidEnd(). Either way a load finishes in imageDidLoad() or
 * imageDidFailToLoad(). Each load gets its own number from m_loadGeneration, so the answer to a
 * replaced load is ignored. Deleting or cutting the picture also clears the address, whereas a
 * dropped file is only reported, leaving the delegate to set the address.
 */
#include "VLUploadImageView.h"

#include "VLImageLoading.h"
#include "VLProgressIndicatorCell.h"
#include "VLUploadImageViewDelegate.h"

#include "platform/VLCredentialsRequest.h"
#include "platform/VLError.h"
#include "platform/VLURLResponse.h"
#include "platform/VLURLSession.h"

#include <QMimeData>
#include <QPainter>

#include <cmath>

VLUploadImageView::VLUploadImageView(QWidget *parent)
    : VLArtworkView(parent), m_progressCell(new VLProgressIndicatorCell(this))
{
    m_progressCell->setControlView(this);
}

VLUploadImageView::~VLUploadImageView()
{
    if (m_loadTask)
        m_loadTask->cancel();
}

void VLUploadImageView::setDelegate(VLUploadImageViewDelegate *delegate)
{
    // Kept beside the base class's pointer because the upload notices need the derived type.
    m_uploadDelegate = delegate;
    VLArtworkView::setDelegate(delegate);
}

void VLUploadImageView::setImageURL(const QUrl &url)
{
    // Setting the same address again does nothing, even after a failure; loadImage() is the way to
    // retry it. An empty address always goes on, so it also clears a picture that did not come
    // from an address.
    if (!url.isEmpty() && url == m_imageURL)
        return;
    m_imageURL = url;
    loadImage();
}

void VLUploadImageView::setInactivityTimeout(int milliseconds)
{
    m_inactivityTimeout = milliseconds;
    // A session gets its timeout when it is built, so the old one is dropped and session() builds
    // another at the next use.
    delete m_session;
    m_session = nullptr;
}

VLURLSession &VLUploadImageView::session()
{
    if (!m_session) {
        VLURLSession::Configuration configuration;
        configuration.maximumBodySize = VLImageLoading::MaximumImageDataSize;
        configuration.inactivityTimeoutMilliseconds = m_inactivityTimeout;
        m_session = new VLURLSession(this, configuration, this);
    }
    return *m_session;
}

void VLUploadImageView::loadImage()
{
    m_progressCell->stopAnimation();
    setImage({});
    // A running download is dropped first, also when the address was cleared: it must not show later.
    const quint64 load = ++m_loadGeneration;
    // The load number is raised and the pointer cleared before cancel(), so an ending reported
    // from within cancel() is already out of date and cannot touch the new load.
    if (VLURLSessionTask *running = m_loadTask) {
        m_loadTask = nullptr;
        running->cancel();
    }
    if (m_imageURL.isEmpty()) {
        setLoadFailed(false);
        return;
    }
    if (m_imageURL.isLocalFile()) {
        const QImage image = VLImageLoading::imageFromFile(m_imageURL.toLocalFile());
        if (image.isNull())
            imageDidFailToLoad();
        else
            imageDidLoad(image);
        return;
    }
    if (!session().isSupportedURL(m_imageURL)) {
        imageDidFailToLoad();
        return;
    }
    setShowMessages(false);
    m_progressCell->startAnimation();
    // The callback carries the number of its load: when load 5 replaces load 4, an answer still
    // carrying 4 is dropped. The QPointer covers a view deleted before the answer arrives.
    m_loadTask = session().dataTaskWithRequest(
        VLURLRequest(m_imageURL),
        [guard = QPointer<VLUploadImageView>(this),
         load](const QByteArray &data, const VLURLResponse &response, const VLError &error) {
            if (guard && guard->m_loadGeneration == load)
                guard->downloadDidEnd(data, response, error);
        });
}

void VLUploadImageView::downloadDidEnd(const QByteArray &data, const VLURLResponse &response,
                                       const VLError &error)
{
    m_loadTask = nullptr;
    // A refused response and data that cannot be decoded both give a null image, and so the same
    // failure.
    const QImage image = isLoadableResponse(response, error) ? VLImageLoading::imageFromData(data) : QImage();
    if (image.isNull())
        imageDidFailToLoad();
    else
        imageDidLoad(image);
}

bool VLUploadImageView::isLoadableResponse(const VLURLResponse &response, const VLError &error)
{
    if (!error.isNull())
        return false;
    // A response other than HTTP has no status to check. For HTTP, 200 to 299 pass, while 304 or
    // 404 count as failures.
    return !response.isHTTPResponse() || (response.statusCode >= 200 && response.statusCode < 300);
}

QString VLUploadImageView::displayedAddress(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

void VLUploadImageView::imageDidLoad(const QImage &image)
{
    setImage(image);
    setLoadFailed(false);
    // Passes the well's own image, which setImage() may have fitted, not the one that was loaded.
    if (m_uploadDelegate)
        m_uploadDelegate->uploadImageViewDidLoadImage(this, this->image());
    m_progressCell->stopAnimation();
}

void VLUploadImageView::imageDidFailToLoad()
{
    setLoadFailed(true);
    setShowMessages(true);
    if (m_uploadDelegate)
        m_uploadDelegate->uploadImageViewDidFailToLoadImage(this);
    m_progressCell->stopAnimation();
}

void VLUploadImageView::setLoadFailed(bool failed)
{
    m_loadFailed = failed;
    update();
}

QString VLUploadImageView::statusMessage() const
{
    return m_loadFailed ? tr("Image Load Failed") : VLArtworkView::statusMessage();
}

VLURLChallengeAnswer VLUploadImageView::didReceiveChallenge(VLURLSessionTask &task,
                                                            const VLURLAuthenticationChallenge &challenge)
{
    return VLCredentialsRequest::answerChallengeAskingUser(
        tr("Enter the user name and password to access “%1”.")
            .arg(displayedAddress(task.originalRequest().url)),
        challenge);
}

bool VLUploadImageView::canPasteImage() const
{
    return false;
}

bool VLUploadImageView::acceptsDrop(const QMimeData &data) const
{
    // Files only: their address is what the well keeps, never a picture without one.
    return isEditable() && !VLImageLoading::filePathsFromMimeData(data).isEmpty() &&
           !VLImageLoading::imageFromMimeData(data).isNull();
}

void VLUploadImageView::performDrop(const QMimeData &data)
{
    // first() needs at least one path, which acceptsDrop() has checked for the same data.
    if (m_uploadDelegate)
        m_uploadDelegate->uploadImageViewDidAcceptFile(this,
                                                       VLImageLoading::filePathsFromMimeData(data).first());
}

void VLUploadImageView::deleteImage()
{
    // Checked here as well because clearAfterRemoval() would otherwise drop the address of a well
    // that may not be edited.
    if (!isEditable())
        return;
    VLArtworkView::deleteImage();
    clearAfterRemoval();
}

void VLUploadImageView::cut()
{
    if (!isEditable())
        return;
    // Must come before the address is cleared, since that empties the well and would leave nothing
    // to cut.
    VLArtworkView::cut();
    clearAfterRemoval();
}

void VLUploadImageView::clearAfterRemoval()
{
    // Also cancels a running download. The delegate is told afterwards, so it already finds the
    // address empty.
    setImageURL({});
    if (m_uploadDelegate)
        m_uploadDelegate->uploadImageViewDidRemoveImage(this);
}

void VLUploadImageView::paintOverlay(QPainter &painter)
{
    const QSize spinner = VLProgressIndicatorCell::cellSize();
    // Centres the spinner, rounding down also below zero: a spinner 16 wide starts at 42 in a
    // width of 101 (42.5), and at -1 in a width of 15 (-0.5), where a plain int conversion would
    // give 0.
    const QPoint origin(int(std::floor((width() - spinner.width()) * 0.5)),
                        int(std::floor((height() - spinner.height()) * 0.5)));
    m_progressCell->drawWithFrame(&painter, QRect(origin, spinner));
}
