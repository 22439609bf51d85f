#pragma once

// Which picture the enclosure strip shows, first match wins: the cached thumbnail, the placeholder for no
// enclosure, the media file's artwork, the desktop's thumbnail of the local file, the file's icon (asking
// once for a thumbnail meanwhile), else the icon of the address's file type.
namespace VLEnclosureImageChoice {

enum class Image { CachedThumbnail, Placeholder, Artwork, DesktopThumbnail, FileIcon, TypeIcon };

struct Facts
{
    bool hasCachedThumbnail = false;
    bool hasEnclosure = false;
    bool enclosureIsEmpty = true;
    bool hasArtwork = false;
    bool localFileReachable = false;
    bool hasDesktopThumbnail = false;
    bool thumbnailRequested = false;
};

struct Choice
{
    Image image = Image::Placeholder;
    // Ask the thumbnail manager for the local file's thumbnail now.
    bool requestThumbnail = false;
};

Choice choose(const Facts &facts);

} // namespace VLEnclosureImageChoice
