#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Writes GIF files, which Qt can read but not write. Safe on any thread.
namespace VLGIFEncoder {

// The picture (not a null one) as a GIF file of one frame: reduced to a palette of at most 256 colours, with
// fully transparent pixels kept transparent. Empty, with giflib's reason, when it cannot be encoded.
QByteArray encode(const QImage &image, QString *failureReason);

} // namespace VLGIFEncoder
