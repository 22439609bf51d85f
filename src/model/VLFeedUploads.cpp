// VLFeed's bulk operations on its upload records: the channel image's, the podcast artwork's and, per item,
// the enclosure's, the episode image's and the media thumbnail's.

#include "VLFeed.h"

#include "feedxml/VLMediaItemAttributes.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedImage.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "publishing/VLEnclosureUpload.h"
#include "publishing/VLFeedImageUpload.h"
#include "publishing/VLMediaThumbnailImageUpload.h"
#include "publishing/VLiTunesImageUpload.h"

#include <QDateTime>

namespace {

// Marks the record for the next publish; a missing record, or one whose file is gone when only existing
// files count, is left alone. Answers whether it was marked.
bool markForNextUpload(VLFileUpload *upload, bool ignoreMissingFiles)
{
    if (!upload || (ignoreMissingFiles && !upload->localFileExists()))
        return false;
    upload->setUploadNextTime(true);
    return true;
}

} // namespace

void VLFeed::resetFileUploadsIgnoringMissingFiles(bool ignoreMissingFiles)
{
    markForNextUpload(m_image->imageUpload().get(), ignoreMissingFiles);
    if (m_useiTunesExtension)
        markForNextUpload(m_iTunesAttributes->imageUpload().get(), ignoreMissingFiles);
    for (const auto &item : std::as_const(m_items)) {
        VLFeedItemAttributes &record = *item->itemAttributes();
        bool marked = markForNextUpload(record.enclosureUpload().get(), ignoreMissingFiles);
        if (m_useiTunesExtension)
            marked |= markForNextUpload(item->iTunesAttributes()->imageUpload().get(), ignoreMissingFiles);
        if (m_useMediaExtension)
            marked |= markForNextUpload(item->mediaAttributes()->imageUpload().get(), ignoreMissingFiles);
        // A newly edited item counts as needing publishing.
        if (marked)
            record.setLastEdited(QDateTime::currentDateTimeUtc());
    }
    validate();
}

void VLFeed::removeAllFileUploads()
{
    // Whatever the extension switches: records of a switched-off extension would come back with it.
    m_image->setImageUpload(nullptr);
    m_iTunesAttributes->setImageUpload(nullptr);
    for (const auto &item : std::as_const(m_items)) {
        VLFeedItemAttributes &record = *item->itemAttributes();
        record.setEnclosureUpload(nullptr);
        // The item's iTunes attributes hold the episode image the record writes; the record's own is the one
        // it was read with.
        item->iTunesAttributes()->setImageUpload(nullptr);
        record.setITunesImageUpload(nullptr);
        record.setMediaThumbnailUpload(nullptr);
    }
    save();
}
