// The signatures of an appcast enclosure's local file.

#include "VLSparkleItemEnclosure.h"

#include "feedxml/VLSparkleDSASigner.h"
#include "feedxml/VLSparkleEdDSAKey.h"
#include "feedxml/VLSparkleEdDSASigner.h"
#include "feedxml/VLSparkleSettings.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"

QString VLSparkleItemEnclosure::privateDSAKeyFilePath() const
{
    // Each link from the item to the settings may be none, and a gap anywhere gives a null string
    // instead of a path.
    const std::shared_ptr<VLFeedItem> item = feedItem();
    const std::shared_ptr<VLFeed> feed = item ? item->feed() : nullptr;
    const VLFeedAttributes *record = feed ? feed->feedAttributes().get() : nullptr;
    const VLSparkleSettings *settings = record ? record->sparkleSettings().get() : nullptr;
    return settings ? settings->privateDSAKeyFilePath() : QString();
}

QString VLSparkleItemEnclosure::generateDSASignatureForFile(const QString &path,
                                                            const QString &privateDSAKeyFilePath)
{
    return VLSparkleDSASigner::signatureForFile(path, privateDSAKeyFilePath);
}

QString VLSparkleItemEnclosure::generateDSASignatureForFile(const QString &path) const
{
    // This overload walks the item and feed at the time of the call. A worker should use the
    // static one, with the key path read beforehand on the main thread.
    return generateDSASignatureForFile(path, privateDSAKeyFilePath());
}

QString VLSparkleItemEnclosure::generateEdDSASignatureForFile(const QString &path, VLError *error)
{
    // Without a key the signer is not called, so the error left by the key lookup reaches the
    // caller unchanged and the result is a null string.
    const std::unique_ptr<VLSparkleEdDSAKey> key = VLSparkleSettings::edDSAKey(error);
    return key ? VLSparkleEdDSASigner::signatureForFile(path, *key, error) : QString();
}
