/*
 * Sends GIF to the giflib encoder and the other types to Qt's image writer, gathering the file in
 * memory. Both paths report failure as empty bytes with a reason, which encode turns into one
 * error for the caller.
 */
#include "VLImageEncoder.h"

#include "platform/VLGIFEncoder.h"

#include <QBuffer>
#include <QImageWriter>

namespace {

// NSFileWriteUnknownError: the domain and code callers already show for a file that could not be made.
constexpr qint64 FileWriteUnknownError = 512;

const char *formatName(VLImageFileType type)
{
    switch (type) {
    case VLImageFileType::TIFF:
        return "tiff";
    case VLImageFileType::BMP:
        return "bmp";
    case VLImageFileType::GIF:
        return "gif";
    case VLImageFileType::JPEG:
        return "jpeg";
    case VLImageFileType::PNG:
        return "png";
    }
    // Reached only by a number outside the enum cast to it, which is then treated as TIFF.
    return "tiff";
}

QByteArray encodeWithQt(const QImage &image, const char *format, QString *failureReason)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format has to be named, since a buffer has no file suffix to tell it.
    QImageWriter writer(&buffer, format);
    if (writer.write(image))
        return bytes;
    *failureReason = writer.errorString();
    // Drops whatever was written before the failure, because the caller knows failure only by
    // emptiness.
    return {};
}

} // namespace

namespace VLImageEncoder {

QByteArray encode(const QImage &image, VLImageFileType type, VLError *error)
{
    QString failureReason;
    QByteArray bytes;
    if (image.isNull())
        failureReason = QStringLiteral("The picture could not be read.");
    else if (type == VLImageFileType::GIF)
        bytes = VLGIFEncoder::encode(image, &failureReason);
    else
        bytes = encodeWithQt(image, formatName(type), &failureReason);
    // A null picture skips both encoders and arrives here with its own reason.
    if (bytes.isEmpty()) {
        VLError::set(error,
                     VLError::withDescription(VLErrorDomain::Cocoa, FileWriteUnknownError,
                                              QStringLiteral("The picture couldn't be converted to %1.")
                                                  .arg(QString::fromLatin1(formatName(type)).toUpper()),
                                              failureReason));
    }
    return bytes;
}

} // namespace VLImageEncoder
