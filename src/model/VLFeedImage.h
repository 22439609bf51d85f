#pragma once

#include <QString>
#include <QUrl>

#include <memory>

class VLFeed;
class VLFeedImageUpload;

// The RSS "image" element of a channel: the picture feed readers show for the feed. A feed always has
// one, empty when its channel has no image.
class VLFeedImage : public std::enable_shared_from_this<VLFeedImage>
{
public:
    VLFeedImage() = default;
    VLFeedImage(const VLFeedImage &) = delete;
    VLFeedImage &operator=(const VLFeedImage &) = delete;

    // The picture's address; a file URL for a local picture.
    const QUrl &url() const { return m_url; }
    void setUrl(const QUrl &url) { m_url = url; }
    const QString &title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    // The page the picture links to; valid only when equal to the feed's link.
    const QUrl &link() const { return m_link; }
    void setLink(const QUrl &link) { m_link = link; }
    // In pixels; 0 when not given.
    qint64 width() const { return m_width; }
    void setWidth(qint64 width) { m_width = width; }
    qint64 height() const { return m_height; }
    void setHeight(qint64 height) { m_height = height; }
    // Written as the "description" child.
    const QString &descriptionText() const { return m_descriptionText; }
    void setDescriptionText(const QString &descriptionText) { m_descriptionText = descriptionText; }

    // The owning feed; not an owner.
    VLFeed *feed() const { return m_feed; }
    void setFeed(VLFeed *feed) { m_feed = feed; }

    // The upload record of a local picture; none for a picture on the web. The setter points the new
    // record back at the image (when the image lives in a shared pointer) and the old one away from it.
    const std::shared_ptr<VLFeedImageUpload> &imageUpload() const { return m_imageUpload; }
    void setImageUpload(const std::shared_ptr<VLFeedImageUpload> &imageUpload);

    // YES when there is no URL and no link, title and description are empty, and width and height are 0.
    bool isEmpty() const;
    // A new image with the same six values, a copy of the upload record and no feed.
    std::shared_ptr<VLFeedImage> copy() const;

private:
    QUrl m_url;
    QString m_title;
    QUrl m_link;
    qint64 m_width = 0;
    qint64 m_height = 0;
    QString m_descriptionText;
    VLFeed *m_feed = nullptr;
    std::shared_ptr<VLFeedImageUpload> m_imageUpload;
};
