#pragma once

#include "VLArtworkView.h"

#include "platform/VLURLSessionDelegate.h"

#include <QPointer>
#include <QUrl>

class VLError;
class VLProgressIndicatorCell;
class VLURLSession;
class VLURLSessionTask;
class VLUploadImageViewDelegate;
struct VLURLResponse;

// The artwork well of an image address (a podcast or channel image): it shows the picture behind a local
// file or a web address, with a spinner while a web picture loads and "Image Load Failed" when it cannot be
// had, and hands dropped files to its delegate instead of showing them itself. Web pictures are fetched in
// memory over http or https only, under a size cap and a timeout, with certificates always checked; a
// log-in is answered from the stored or typed credential of the same protection space.
class VLUploadImageView : public VLArtworkView, private VLURLSessionDelegate
{
    Q_OBJECT

public:
    explicit VLUploadImageView(QWidget *parent = nullptr);
    ~VLUploadImageView() override;

    VLUploadImageViewDelegate *uploadDelegate() const { return m_uploadDelegate; }
    // Also the well's artwork delegate. Not owned.
    void setDelegate(VLUploadImageViewDelegate *delegate);

    const QUrl &imageURL() const { return m_imageURL; }
    // Loads the address when it differs from the one shown; no address always counts as different.
    void setImageURL(const QUrl &url);
    void loadImage();

    bool loadFailed() const { return m_loadFailed; }
    QString statusMessage() const override;
    VLProgressIndicatorCell *progressCell() const { return m_progressCell; }
    // A web transfer that neither sends nor receives for this long fails.
    void setInactivityTimeout(int milliseconds);

    // Whether a download's answer can give the picture: a transfer without error and a 2xx status. An
    // error page that happens to be an image is no artwork.
    static bool isLoadableResponse(const VLURLResponse &response, const VLError &error);
    // The address as the log-in prompt names it: without user, password, query or fragment.
    static QString displayedAddress(const QUrl &url);

    bool canPasteImage() const override;
    bool acceptsDrop(const QMimeData &data) const override;

public slots:
    void deleteImage() override;
    void cut() override;

protected:
    void performDrop(const QMimeData &data) override;
    void paintOverlay(QPainter &painter) override;

private:
    VLURLChallengeAnswer didReceiveChallenge(VLURLSessionTask &task,
                                             const VLURLAuthenticationChallenge &challenge) override;
    void setLoadFailed(bool failed);
    void downloadDidEnd(const QByteArray &data, const VLURLResponse &response, const VLError &error);
    void imageDidLoad(const QImage &image);
    void imageDidFailToLoad();
    void clearAfterRemoval();
    VLURLSession &session();

    VLUploadImageViewDelegate *m_uploadDelegate = nullptr;
    QUrl m_imageURL;
    bool m_loadFailed = false;
    VLProgressIndicatorCell *m_progressCell;
    VLURLSession *m_session = nullptr;
    QPointer<VLURLSessionTask> m_loadTask;
    // Tells the current load's answer from those of loads replaced since.
    quint64 m_loadGeneration = 0;
    int m_inactivityTimeout = 30 * 1000;
};
