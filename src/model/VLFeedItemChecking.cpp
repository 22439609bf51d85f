/*
 * Validates items while reusing each item's last result. The constructor packs the feed settings
 * that affect a check into one number, and checkItem repeats the main check when that number or
 * the item's category changes differ from those kept. Build a new checker after feed settings
 * change, because the number is computed once.
 */
#include "VLFeedItemChecking.h"

#include "feedxml/VLSparkleSettings.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"

VLFeedItemChecking::VLFeedItemChecking(const VLFeed &feed)
{
    const VLFeedAttributes *record = feed.feedAttributes().get();
    const VLSparkleSettings *sparkle = record ? record->sparkleSettings().get() : nullptr;
    const qint64 frameworkVersion = sparkle ? sparkle->frameworkVersion() : 0;
    const bool keyFileMissing = frameworkVersion == 1 && sparkle->automaticallyGenerateDSASignatures() &&
                                !sparkle->privateDSAKeyFileExists();
    const bool flags[] = {feed.useiTunesExtension(),
                          feed.useSparkleExtension(),
                          feed.useDublinCoreExtension(),
                          feed.useMediaExtension(),
                          record && record->allowHTTPSEnclosureURLs(),
                          keyFileMissing};
    // The first flag ends up in bit 5 and the last in bit 0, leaving bits 8 and up for the
    // version. Flags 1,1,0,0,1,0 give 50, and version 2 adds 512, making 562.
    for (const bool flag : flags)
        m_form = m_form << 1 | (flag ? 1 : 0);
    m_form |= quint64(frameworkVersion) << 8;
}

bool VLFeedItemChecking::checkItem(VLFeedItem &item, VLValidationErrors &errors) const
{
    VLFeedItemKept &kept = item.kept();
    if (!VLFeedItemKept::canKeep(item)) {
        kept.isChecked = false;
        return item.isValid(errors);
    }
    const quint64 categoryChanges = VLFeedItemKept::changesOfCategories(item.categories());
    if (!kept.isChecked || kept.checkForm != m_form || kept.checkedCategoryChanges != categoryChanges) {
        VLValidationErrors checked;
        kept.checkedValid = item.isValidApartFromEnclosureUpload(checked);
        kept.checkedErrors = checked;
        kept.checkForm = m_form;
        kept.checkedCategoryChanges = categoryChanges;
        kept.isChecked = true;
    }
    errors = kept.checkedErrors;
    // The upload check stands first so that it still adds its errors when the kept result is
    // already invalid.
    return item.isEnclosureUploadValid(errors, m_libraryLocation) && kept.checkedValid;
}
