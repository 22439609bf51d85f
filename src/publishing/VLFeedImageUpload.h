#pragma once

#include "publishing/VLImageUpload.h"

class VLFeedImage;

// The upload record of the RSS channel image's local picture: scaled to fit 144 by 400, uploaded as PNG,
// JPEG or GIF. Saved with the image's feed.
class VLFeedImageUpload : public VLImageUpload
{
public:
    static const QString ClassName;
    static constexpr qreal MaximumWidth = 144;
    static constexpr qreal MaximumHeight = 400;

    // The channel image that holds the record (weakly held).
    std::shared_ptr<VLFeedImage> feedImage() const { return m_feedImage.lock(); }
    void setFeedImage(VLFeedImage *feedImage);

    QStringList acceptableFileTypes() const override;
    // A server chosen in the upload settings that is the feed's default for pictures (its images server,
    // else its server) becomes none, so the record keeps following the feed. Always YES.
    bool validateServer(std::shared_ptr<VLServer> &server, VLError *error) const;
    // With a server of its own, the file upload's URL; without one, the feed link's scheme and host with
    // the link's path, serverPath and the file name (with the generated extension where needed).
    QUrl fileURLOnServer() const override;

    // The same channel image as this record.
    std::shared_ptr<VLFileUpload> copy() const override;

    QString className() const override { return ClassName; }
    static void registerCodingClass();

protected:
    VLFeedImageUpload() = default;

    // Scale mode, 144 by 400.
    void init() override;
    const char *imageSizeModeActionName() const override;
    std::shared_ptr<VLLibraryObject> owningRecord() const override;
    VLFeed *owningFeed() const override;

private:
    friend class VLLibraryObject;

    std::weak_ptr<VLFeedImage> m_feedImage;
};
