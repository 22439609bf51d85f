/*
 * Decides from plain values which thumbnail commands may run, which addresses complete the
 * thumbnail field and whether a drop is accepted; it keeps no state.
 */
#include "VLMediaItemEditRules.h"

#include "platform/VLUniformType.h"

namespace VLMediaItemEditRules {

bool validateAction(const QByteArray &action, const ThumbnailSources &sources)
{
    // Each copy command needs its own source address; a command not named here falls through to
    // the end and is allowed.
    if (action == "insertItemITunesImageIntoThumbnail")
        return !sources.itemITunesImageURL.isEmpty();
    if (action == "insertFeedITunesImageIntoThumbnail")
        return !sources.feedITunesImageURL.isEmpty();
    if (action == "insertFeedImageIntoThumbnail")
        return !sources.feedImageURL.isEmpty();
    if (action == "editThumbnailUploadSettings")
        return sources.hasUpload;
    return true;
}

QStringList thumbnailCompletions(QStringList editorValues, const ThumbnailSources &sources)
{
    QList<const QUrl *> addresses;
    if (sources.usesITunes)
        addresses = {&sources.itemITunesImageURL, &sources.feedITunesOnlineImageURL};
    addresses.append(&sources.feedImageURL);
    // The pointers refer into sources, so they hold only for this call.
    for (const QUrl *address : std::as_const(addresses)) {
        if (!address->isEmpty())
            editorValues.append(address->toString());
    }
    return editorValues;
}

bool acceptsThumbnailFiles(const QStringList &paths)
{
    // The empty test comes first because first() needs an element.
    return !paths.isEmpty() && VLUniformType::fileConformsToType(paths.first(), VLUniformType::Image);
}

} // namespace VLMediaItemEditRules
