/*
 * Gets the bytes of an image, by a direct file read or through a URL session, and decodes them to
 * learn the pixel size. Both routes end in finish(), which sorts the outcome into a size, an error
 * or a cancellation and calls the completion. m_running tells whether a result is still wanted:
 * start() sets it, cancel() and finish() clear it.
 */
#include "VLImageDimensionsFetch.h"

#include "platform/VLCredentialsRequest.h"
#include "platform/VLMainQueue.h"
#include "platform/VLURLError.h"
#include "platform/VLURLResponse.h"

#include <QFile>
#include <QImage>

VLImageDimensionsFetch::VLImageDimensionsFetch(QObject *parent)
    : QObject(parent)
{
}

VLImageDimensionsFetch::~VLImageDimensionsFetch() = default;

void VLImageDimensionsFetch::start(const QUrl &url, Completion completion)
{
    cancel();
    m_completion = std::move(completion);
    m_url = url;
    m_running = true;
    if (url.isLocalFile()) {
        QFile file(url.toLocalFile());
        VLError error;
        QByteArray data;
        // The size is checked before anything is read; a file of exactly 20 MB (20971520 bytes) is
        // still accepted.
        if (!file.open(QIODevice::ReadOnly))
            error = VLURLError::errorWithCode(VLURLError::Unknown, file.errorString());
        else if (file.size() > MaximumImageSize)
            error = VLURLError::errorWithCode(VLURLError::DataLengthExceedsMaximum,
                                              tr("The image is larger than %1 MB.").arg(MaximumImageSize >> 20));
        else
            data = file.read(MaximumImageSize);
        // Posted rather than called, so the completion does not run inside start(); the QPointer
        // covers a fetch destroyed before the queue gets to it.
        VLMainQueue::post([fetch = QPointer<VLImageDimensionsFetch>(this), data, error] {
            if (fetch)
                fetch->finish(data, error, {});
        });
        return;
    }
    VLURLSessionConfiguration configuration;
    configuration.maximumBodySize = MaximumImageSize;
    configuration.inactivityTimeoutMilliseconds = InactivityTimeoutMilliseconds;
    m_session = std::make_unique<VLURLSession>(this, configuration);
    m_session->dataTaskWithRequest(VLURLRequest(url), [this](const QByteArray &data, const VLURLResponse &response,
                                                             const VLError &error) {
        finish(data, error, response);
    });
}

void VLImageDimensionsFetch::cancel()
{
    // Cleared first, so that finish() returns early if stopping the session calls back.
    m_running = false;
    m_completion = nullptr;
    if (m_session) {
        m_session->invalidateAndCancel();
        // Deleted later because a completion run from the session's own callback may call start()
        // or cancel().
        m_session.release()->deleteLater();
    }
}

QString VLImageDimensionsFetch::logInMessage(const QUrl &url)
{
    // The address as the user would read it, without any user name or password written into it.
    return tr("Enter the user name and password to access “%1”.")
        .arg(url.adjusted(QUrl::RemoveUserInfo).toString());
}

VLURLChallengeAnswer VLImageDimensionsFetch::didReceiveChallenge(VLURLSessionTask &,
                                                                 const VLURLAuthenticationChallenge &challenge)
{
    return VLCredentialsRequest::answerChallengeForAddressAskingUser(m_url, logInMessage(m_url), challenge);
}

void VLImageDimensionsFetch::finish(const QByteArray &data, const VLError &error, const VLURLResponse &response)
{
    if (!m_running)
        return;
    m_running = false;
    Result result;
    result.error = VLURLError::errorOfTransfer(response, error);
    if (VLURLError::isCancellation(result.error)) {
        result.error = {};
        result.cancelled = true;
    }
    // Data that is no readable image leaves the size invalid with no error set.
    if (const QImage image = result.error.isNull() ? QImage::fromData(data) : QImage(); !image.isNull())
        result.pixelSize = image.size();
    // The member is emptied before the call, so a completion that calls start() again does not
    // have its new completion wiped.
    if (Completion completion = std::exchange(m_completion, nullptr))
        completion(result);
}
