/*
 * Walks the facts in priority order and returns at the first that decides, so each test can rely
 * on the earlier ones having failed.
 */
#include "VLEnclosureImageChoice.h"

namespace VLEnclosureImageChoice {

Choice choose(const Facts &facts)
{
    if (facts.hasCachedThumbnail)
        return {Image::CachedThumbnail, false};
    if (!facts.hasEnclosure || facts.enclosureIsEmpty)
        return {Image::Placeholder, false};
    if (facts.hasArtwork)
        return {Image::Artwork, false};
    if (facts.localFileReachable) {
        if (facts.hasDesktopThumbnail)
            return {Image::DesktopThumbnail, false};
        // Asks while no request is on record; a caller that leaves thumbnailRequested false is
        // told to ask again at the next call.
        return {Image::FileIcon, !facts.thumbnailRequested};
    }
    return {Image::TypeIcon, false};
}

} // namespace VLEnclosureImageChoice
