/*
 * Prepares the upload of a file and builds what the description receives afterwards. Whether the
 * file is an image decides both its destination and the kind of element inserted. The caller fills
 * UploadedFile, including the size that imageSizeOfFile() can supply, before asking for the
 * insertion.
 */
#include "VLDescriptionUpload.h"

#include "model/VLFeedAttributes.h"
#include "model/VLStringFileNames.h"
#include "platform/VLUniformType.h"
#include "publishing/VLFileUpload.h"

#include <QFileInfo>
#include <QImageReader>

namespace VLDescriptionUpload {

Destination destinationForFile(bool isImage, const VLFeedAttributes &feedAttributes)
{
    if (isImage)
        return {feedAttributes.defaultImagesServer(), feedAttributes.imagesPath()};
    return {feedAttributes.server(), feedAttributes.serverPath()};
}

std::shared_ptr<VLFileUpload> fileUploadForPath(const QString &path, const VLFeedAttributes &feedAttributes)
{
    std::shared_ptr<VLFileUpload> upload = VLFileUpload::fileUploadWithPath(path);
    const Destination destination =
        destinationForFile(VLUniformType::fileConformsToType(path, VLUniformType::Image), feedAttributes);
    upload->setServer(destination.server);
    upload->setServerPath(destination.path);
    // Only the name on the server is changed; the upload still reads the file from its local path.
    upload->setServerFilename(VLString::stringSanitizedForOnlineFileName(QFileInfo(path).fileName()));
    return upload;
}

Insertion insertionForUploadedFile(const UploadedFile &file, bool feedUsesSparkle, bool descriptionIsEmpty)
{
    // The encoded form keeps characters such as spaces out of the markup, as %20.
    const QString address = file.address.toString(QUrl::FullyEncoded);
    if (feedUsesSparkle && descriptionIsEmpty && file.isHTML)
        return {address, {}};
    if (file.isImage) {
        VLHTMLTag image = VLHTMLTag::tagWithName(QStringLiteral("img"), true);
        QVariantMap attributes{{QStringLiteral("src"), address},
                               {QStringLiteral("alt"), QFileInfo(file.localPath).completeBaseName()}};
        // An image that cannot be read gets no size rather than a size of nothing, which would hide it.
        if (file.imageSize) {
            attributes.insert(QStringLiteral("width"), QString::asprintf("%.0lf", double(file.imageSize->width())));
            attributes.insert(QStringLiteral("height"),
                              QString::asprintf("%.0lf", double(file.imageSize->height())));
        }
        image.setAttributes(attributes);
        // The map sorts its keys by name, which would put "alt" and "height" before "src", so the
        // order is given separately.
        image.setAttributeOrder(
            {QStringLiteral("src"), QStringLiteral("alt"), QStringLiteral("width"), QStringLiteral("height")});
        return {std::nullopt, image};
    }
    VLHTMLTag link = VLHTMLTag::tagWithName(QStringLiteral("a"), false);
    link.setAttributes({{QStringLiteral("href"), address}});
    link.setAttributeOrder({QStringLiteral("href")});
    // The element's content is written as markup: a file's name is text.
    link.setValue(file.displayName.toHtmlEscaped());
    return {std::nullopt, link};
}

std::optional<QSize> imageSizeOfFile(const QString &path)
{
    // The size is asked for first because many formats give it without decoding the picture; if
    // that fails, the image is decoded. A failed decoding gives an empty size and so no value.
    QImageReader reader(path);
    QSize size = reader.size();
    if (!size.isValid())
        size = reader.read().size();
    if (size.isEmpty())
        return std::nullopt;
    return size;
}

} // namespace VLDescriptionUpload
