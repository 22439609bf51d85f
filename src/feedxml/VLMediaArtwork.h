#pragma once

#include <QByteArray>
#include <QImage>

// Artwork bytes as tags store them, turned into pictures and back.
namespace VLMediaArtwork {

// The picture in the bytes; none when they hold no picture, or one too large to decode safely.
QImage imageFromData(const QByteArray &data);
// The picture as JPEG at the quality tags store covers with; empty when it cannot be encoded.
QByteArray jpegData(const QImage &image);

} // namespace VLMediaArtwork
