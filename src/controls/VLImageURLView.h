#pragma once

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QUrl>

class VLURLSession;
class VLURLSessionTask;

// A plain view of the picture at an address: data that is no picture clears it, a failed transfer keeps
// what it showed. Web pictures are fetched in memory under the image size cap.
class VLImageURLView : public QLabel
{
    Q_OBJECT

public:
    explicit VLImageURLView(QWidget *parent = nullptr);
    ~VLImageURLView() override;

    const QUrl &imageURL() const { return m_imageURL; }
    // Loads the address when it differs from the one shown; no address clears the view.
    void setImageURL(const QUrl &url);
    void loadImage();
    const QImage &image() const { return m_image; }

private:
    void showImage(const QImage &image);

    QUrl m_imageURL;
    QImage m_image;
    VLURLSession *m_session = nullptr;
    QPointer<VLURLSessionTask> m_loadTask;
    quint64 m_loadGeneration = 0;
};
