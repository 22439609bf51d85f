/*
 * Specialises the image upload for podcast artwork, with size limits and resizing taken from the
 * user defaults. The upload points weakly to the iTunes attributes it belongs to, and the undo
 * manager, the owning record and the owning feed are all found through that pointer. Those
 * attributes belong either to a feed item or to a channel, and the lookups branch on which it is.
 * Once the attributes are gone, the record and feed lookups give null.
 */
#include "VLiTunesImageUpload.h"

#include "feedxml/VLiTunesChannelAttributes.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "platform/VLUserDefaults.h"

#include <algorithm>

const QString VLiTunesImageUpload::ClassName = QStringLiteral("VLiTunesImageUpload");
const QString VLiTunesImageUpload::AutoResizePodcastArtworkKey = QStringLiteral("VLAutoResizePodcastArtwork");
const QString VLiTunesImageUpload::PodcastArtworkDimensionKey = QStringLiteral("VLPodcastArtworkDimension");
const QString VLiTunesImageUpload::PodcastDefaultImageSizeModeKey =
    QStringLiteral("VLPodcastDefaultImageSizeMode");

void VLiTunesImageUpload::init()
{
    VLImageUpload::init();
    setInitialImageSize(
        qint32(VLUserDefaults::standardUserDefaults().integerForKey(PodcastDefaultImageSizeModeKey)),
        QSizeF(0, 0));
}

// The setter takes only iTunes attributes, which is what makes the static cast valid. The
// temporary lock ends with this call, so the returned pointer does not keep the attributes alive.
VLiTunesAttributes *VLiTunesImageUpload::iTunesAttributes() const
{
    return static_cast<VLiTunesAttributes *>(m_iTunesAttributes.lock().get());
}

void VLiTunesImageUpload::setITunesAttributes(VLiTunesAttributes *attributes)
{
    m_iTunesAttributes = attributes ? attributes->weak_from_this() : std::weak_ptr<VLLibraryObject>();
}

bool VLiTunesImageUpload::validateServer(std::shared_ptr<VLServer> &server, VLError *error) const
{
    Q_UNUSED(error);
    return validateServerFollowingFeed(server, &VLFeedAttributes::imagesServer);
}

// Both cases are listed for each extension; a mixed form such as "Jpg" is not in the list.
QStringList VLiTunesImageUpload::acceptableFileTypes() const
{
    return {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("PNG"), QStringLiteral("JPG")};
}

// The limit is a square: a setting of 1400 gives 1400 by 1400, and a negative one counts as 0.
QSizeF VLiTunesImageUpload::maxImageSize() const
{
    const qreal dimension = qreal(std::max<qint64>(
        0, VLUserDefaults::standardUserDefaults().integerForKey(PodcastArtworkDimensionKey)));
    return QSizeF(dimension, dimension);
}

// The user's switch comes first: with it off, no picture is adjusted, however large. With it on, a
// 1400 by 1000 picture in CroppedToFit mode needs adjusting even when the base class finds nothing
// to do.
bool VLiTunesImageUpload::imageNeedsAdjustment() const
{
    if (!VLUserDefaults::standardUserDefaults().boolForKey(AutoResizePodcastArtworkKey))
        return false;
    if (VLImageUpload::imageNeedsAdjustment())
        return true;
    // Podcast directories take square artwork only. An unreadable picture (0 by 0) counts as square.
    const QSize size = localImageSize();
    return imageSizeMode() == CroppedToFit && size.width() != size.height();
}

std::shared_ptr<VLFileUpload> VLiTunesImageUpload::copy() const
{
    std::shared_ptr<VLiTunesImageUpload> upload = VLLibraryObject::create<VLiTunesImageUpload>();
    copyValuesTo(*upload);
    // The copy points to the same attributes, so it reports the same owner until
    // setITunesAttributes() is called on it.
    upload->m_iTunesAttributes = m_iTunesAttributes;
    return upload;
}

// The text is only marked for translation; the caller has to translate it in the "VLFileUpload"
// context.
const char *VLiTunesImageUpload::imageSizeModeActionName() const
{
    return QT_TRANSLATE_NOOP("VLFileUpload", "Set iTunes Image");
}

VLUndoManager *VLiTunesImageUpload::ownUndoManager() const
{
    const VLiTunesAttributes *attributes = iTunesAttributes();
    return attributes ? attributes->undoManager() : VLImageUpload::ownUndoManager();
}

// For an item the record is the item's own attributes object, reached through the item, not the
// iTunes attributes; for a channel it is the iTunes attributes themselves. An item that is gone
// gives null.
std::shared_ptr<VLLibraryObject> VLiTunesImageUpload::owningRecord() const
{
    const std::shared_ptr<VLLibraryObject> attributes = m_iTunesAttributes.lock();
    if (const auto *itemAttributes = dynamic_cast<const VLiTunesItemAttributes *>(attributes.get())) {
        const std::shared_ptr<VLFeedItem> item = itemAttributes->feedItem();
        return item ? item->itemAttributes() : nullptr;
    }
    return attributes;
}

// The feed is returned as a plain pointer, so a caller that keeps it must make sure the feed lives
// on.
VLFeed *VLiTunesImageUpload::owningFeed() const
{
    const VLiTunesAttributes *attributes = iTunesAttributes();
    if (const auto *itemAttributes = dynamic_cast<const VLiTunesItemAttributes *>(attributes)) {
        const std::shared_ptr<VLFeedItem> item = itemAttributes->feedItem();
        return item ? item->feed().get() : nullptr;
    }
    const auto *channelAttributes = dynamic_cast<const VLiTunesChannelAttributes *>(attributes);
    return channelAttributes ? channelAttributes->feed() : nullptr;
}

QString VLiTunesImageUpload::serverFilenameForURL() const
{
    return serverFilenameWithGeneratedExtension();
}

void VLiTunesImageUpload::registerCodingClass()
{
    // The names run from this class up through its ancestors to the root.
    registerUploadClass<VLiTunesImageUpload>({ClassName, VLImageUpload::ClassName, VLFileUpload::ClassName,
                                              QStringLiteral("VLLibraryObject"), QStringLiteral("NSObject")});
}
