/*
 * Gives the feed's channel image an upload record that can work out a web address even when no
 * server is set, by falling back on the feed's link. The image is held weakly and leads to the
 * feed, which supplies that link and the default server and is the object marked when the record
 * changes.
 */
#include "VLFeedImageUpload.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedImage.h"

const QString VLFeedImageUpload::ClassName = QStringLiteral("VLFeedImageUpload");

void VLFeedImageUpload::init()
{
    // The base class is set up first, so the size given here is the one that stands.
    VLImageUpload::init();
    setInitialImageSize(ScaledToFit, QSizeF(MaximumWidth, MaximumHeight));
}

void VLFeedImageUpload::setFeedImage(VLFeedImage *feedImage)
{
    // weak_from_this() gives a link that does not own the image, so the image can hold this record
    // without the two keeping each other alive.
    m_feedImage = feedImage ? feedImage->weak_from_this() : std::weak_ptr<VLFeedImage>();
}

bool VLFeedImageUpload::validateServer(std::shared_ptr<VLServer> &server, VLError *error) const
{
    Q_UNUSED(error);
    return validateServerFollowingFeed(server, &VLFeedAttributes::imagesServer);
}

QStringList VLFeedImageUpload::acceptableFileTypes() const
{
    // Both spellings are listed for a comparison that heeds case; a mixed one such as "Png" is not
    // in the list.
    return {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("gif"),
            QStringLiteral("PNG"), QStringLiteral("JPG"), QStringLiteral("GIF")};
}

QUrl VLFeedImageUpload::fileURLOnServer() const
{
    if (actualServer())
        return VLFileUpload::fileURLOnServer();
    const VLFeed *feed = owningFeed();
    if (!feed || feed->link().isEmpty())
        return {};
    // Only the link's scheme, host and path: no port, user, query or fragment.
    const QUrl &link = feed->link();
    QUrl start;
    start.setScheme(link.scheme());
    start.setHost(link.host());
    start.setPath(link.path());
    return urlWithServerPath(start, serverFilenameWithGeneratedExtension());
}

std::shared_ptr<VLFileUpload> VLFeedImageUpload::copy() const
{
    std::shared_ptr<VLFeedImageUpload> upload = VLLibraryObject::create<VLFeedImageUpload>();
    copyValuesTo(*upload);
    // The link to the image is this class's own field and has to be copied here.
    upload->m_feedImage = m_feedImage;
    return upload;
}

const char *VLFeedImageUpload::imageSizeModeActionName() const
{
    return QT_TRANSLATE_NOOP("VLFileUpload", "Set Feed Image");
}

std::shared_ptr<VLLibraryObject> VLFeedImageUpload::owningRecord() const
{
    VLFeed *feed = owningFeed();
    // Turns the bare pointer into an owning one for the caller. A feed that no shared pointer
    // holds gives null here, where shared_from_this() would throw.
    return feed ? feed->weak_from_this().lock() : nullptr;
}

VLFeed *VLFeedImageUpload::owningFeed() const
{
    const std::shared_ptr<VLFeedImage> image = feedImage();
    return image ? image->feed() : nullptr;
}

void VLFeedImageUpload::registerCodingClass()
{
    registerUploadClass<VLFeedImageUpload>({ClassName, VLImageUpload::ClassName, VLFileUpload::ClassName,
                                            QStringLiteral("VLLibraryObject"), QStringLiteral("NSObject")});
}
