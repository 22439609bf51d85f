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
#include "model/VLItemEnclosure.h"
#include "model/VLURLRedirects.h"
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

// The URL of an enclosure not uploaded from here under the feed's redirect settings: the PodTrac prefix
// when it is on (it wins over the feed's redirect), else the feed's redirect, else the URL without a
// PodTrac prefix. None when the composed text makes no URL.
QUrl redirectedEnclosureURL(const QUrl &url, const VLFeedAttributes &settings)
{
    if (settings.enablePodTrac())
        return VLURLRedirects::URLWithPodTracRedirect(url);
    const QUrl &redirectURL = settings.enclosuresRedirectURL();
    if (!settings.redirectEnclosureURLs() || redirectURL.isEmpty())
        return VLURLRedirects::URLWithoutPodTracRedirect(url);
    // Rewriting again must not put the prefix in front a second time.
    if (url.toString(QUrl::FullyEncoded).startsWith(redirectURL.toString(QUrl::FullyEncoded)))
        return url;
    return VLURLRedirects::URLWithRedirectURL(url, redirectURL, settings.includeSchemeInRedirectedURLs());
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

void VLFeed::updateEnclosureURLs()
{
    for (const auto &item : std::as_const(m_items)) {
        if (const std::shared_ptr<VLEnclosureUpload> &upload = item->itemAttributes()->enclosureUpload())
            upload->updateEnclosureURL();
        else if (VLItemEnclosure &enclosure = *item->enclosure(); !enclosure.url().isEmpty()) {
            // A rewrite never loses the address it could not redirect.
            if (const QUrl redirected = redirectedEnclosureURL(enclosure.url(), *m_feedAttributes);
                !redirected.isEmpty())
                enclosure.setURL(redirected);
        }
    }
    saveFeedFile();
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
