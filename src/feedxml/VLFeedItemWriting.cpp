/*
 * Decides for each item whether its kept bytes can be copied or its element must be encoded again.
 * The constructor takes the feed's settings once and packs them into a number, the form, which
 * writeItem compares with the form stored beside the bytes. An object therefore serves one write
 * with unchanged settings. The cache itself lives in the items, which is why writing a const item
 * still updates it.
 */
#include "VLFeedItemWriting.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "platform/VLUserDefaults.h"
#include "platform/VLXMLWriter.h"

namespace {

namespace ItemWritingForm {
// Flags fill bits 0 to 5 and must stay below bit 8, where the item number begins.
constexpr quint64
    PrettyPrinted = 1 << 0, Podcast = 1 << 1, Appcast = 1 << 2, DublinCore = 1 << 3, Media = 1 << 4,
    LegacyDescription = 1 << 5;
// Above the flags: the item's number, when written.
constexpr int ItemNumberShift = 8;
} // namespace ItemWritingForm

} // namespace

VLFeedItemWriting::VLFeedItemWriting(const VLFeed &feed, bool prettyPrint)
{
    const bool podcast = feed.useiTunesExtension();
    using namespace ItemWritingForm;
    const auto flag = [](bool on, quint64 form) { return on ? form : quint64(0); };
    m_form = flag(prettyPrint, PrettyPrinted) | flag(podcast, Podcast) | flag(feed.useSparkleExtension(), Appcast) |
             flag(feed.useDublinCoreExtension(), DublinCore) | flag(feed.useMediaExtension(), Media) |
             flag(VLUserDefaults::standardUserDefaults().boolForKey(
                      QStringLiteral("VLApplePodcastsUseLegacyDescription")),
                  LegacyDescription);
    m_numbersItems = podcast && feed.feedAttributes() && feed.feedAttributes()->includeOrderTag();
    // The channel's own elements are a few kilobytes at most.
    m_expectedSize = 16384;
    // Items with nothing kept add just 8 bytes, so a first write is estimated low.
    for (const std::shared_ptr<VLFeedItem> &item : feed.items())
        m_expectedSize += item->kept().encodedElement.size() + 8;
}

void VLFeedItemWriting::writeItem(const VLFeedItem &item, qsizetype itemNumber,
                                  VLXMLWriterElement &channel) const
{
    VLFeedItemKept &kept = item.kept();
    if (!VLFeedItemKept::canKeep(item)) {
        // Dropped so that an older encoding can't be copied later, should the item become keepable
        // again.
        kept.encodedElement = QByteArray();
        item.writeToElement(channel);
        return;
    }
    // With pretty printing and podcast on (1 + 2), item 3 gets 3 * 256 + 3 = 771. Moving a
    // numbered item thus forces a new encoding; without numbering, position doesn't matter.
    const quint64 form = m_numbersItems ? m_form | quint64(itemNumber) << ItemWritingForm::ItemNumberShift : m_form;
    // Items can share a category, so category changes are compared separately from the form.
    const quint64 categoryChanges = VLFeedItemKept::changesOfCategories(item.categories());
    if (!kept.encodedElement.isNull() && kept.encodingForm == form &&
        kept.encodedCategoryChanges == categoryChanges) {
        channel.addEncodedElement(kept.encodedElement);
        return;
    }
    VLXMLWriterElement element = item.writeToElement(channel);
    // Form and category count are stored along with the bytes, as the test above relies on all
    // three belonging together.
    kept.encodedElement = element.finish().toByteArray();
    kept.encodingForm = form;
    kept.encodedCategoryChanges = categoryChanges;
}
