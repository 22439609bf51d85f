#pragma once

#include "platform/VLError.h"

#include <QByteArray>
#include <QImage>

// Bitmap file types, numbered as stored records and callers number them.
enum class VLImageFileType : qint32 {
    TIFF = 0,
    BMP = 1,
    GIF = 2,
    JPEG = 3,
    PNG = 4,
};

// Turns a picture into the bytes of a file. Safe on any thread.
namespace VLImageEncoder {

// The picture as a file of the type, with the encoder's default settings; empty with the error when it
// cannot be encoded.
QByteArray encode(const QImage &image, VLImageFileType type, VLError *error);

} // namespace VLImageEncoder
