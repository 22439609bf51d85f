/*
 * Decides whether a local picture has to be cropped, scaled or converted before upload, and works
 * out the size, type, name and contents of the file that goes up. imageNeedsAdjustment is the
 * common switch: the generated size, the generated file and the server name check consult it, so
 * they agree as long as the local file, the mode and the limit stay the same between the calls.
 * Nothing is cached; the answers come from the local file each time. The limit is read through the
 * virtual maxImageSize, while restoring and copying fill the stored field directly, past the
 * undoable setters.
 */
#include "VLImageUpload.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLPropertyKeyTable.h"
#include "model/VLStringFileNames.h"
#include "platform/VLImageExtensions.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"
#include "platform/VLPropertyList.h"
#include "platform/VLUndoManager.h"
#include "publishing/VLTemporaryUploadFiles.h"
#include "servers/VLServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

const QString VLImageUpload::ClassName = QStringLiteral("VLImageUpload");
// This name and the next serve both the property list and the keyed archive, so a changed spelling
// would no longer find the values in existing records.
const QString VLImageUpload::ImageSizeModeKey = QStringLiteral("imageSizeMode");
const QString VLImageUpload::MaxImageSizeKey = QStringLiteral("maxImageSize");
const QString VLImageUpload::ImageErrorDomain = QStringLiteral("Image Upload");

namespace {

// One side over the limit is enough, and an equal side still fits: against 600 by 600, 800 by 300
// is larger and 600 by 400 is not. A limit of zero must be ruled out before, as any real picture
// would exceed it.
bool isLargerThan(const QSize &size, const QSizeF &maximum)
{
    return size.width() > maximum.width() || size.height() > maximum.height();
}

} // namespace

void VLImageUpload::setImageSizeMode(qint32 mode)
{
    if (mode == m_imageSizeMode)
        return;
    VLUndoManager *undoManager = ownUndoManager();
    // The inverse goes through this same setter, so running it registers the opposite change in
    // turn, which is what makes redo work. The cast holds because the record registered here is a
    // VLImageUpload.
    registerUndo(
        undoManager,
        [old = m_imageSizeMode](VLFileUpload &upload) {
            static_cast<VLImageUpload &>(upload).setImageSizeMode(old);
        },
        imageSizeModeActionName());
    // The upload mark set here has its own inverse, registered by setUploadNextTime. Marking again
    // during an undo would work against that inverse. Without an undo manager the change counts as
    // a new one and marks the record.
    if (!undoManager || !undoManager->isUndoing())
        setUploadNextTime(true);
    m_imageSizeMode = mode;
}

// Must run before takeGeneratedServerFilename: with the field defaults, LeaveUnchanged and 0 by 0,
// no picture counts as needing adjustment here and the name would stay as setLocalFilename made
// it.
void VLImageUpload::setInitialImageSize(qint32 mode, const QSizeF &maximum)
{
    m_imageSizeMode = mode;
    m_maxImageSize = maximum;
}

bool VLImageUpload::imageNeedsAdjustment() const
{
    const QSizeF maximum = maxImageSize();
    // QSizeF::isEmpty is true as soon as one side is zero or less, so a limit of 144 by 0 means no
    // limit at all, not a limit on the width.
    if (m_imageSizeMode == LeaveUnchanged || maximum.isEmpty())
        return false;
    // A file that cannot be read as a picture cannot be converted either: it goes up as it is, rather than
    // as an empty picture.
    const QSize size = localImageSize();
    if (size.isEmpty())
        return false;
    // A picture within the limit is still converted when its extension is not accepted. The
    // comparison heeds case: where the list holds "jpg", a small "photo.JPG" needs adjustment and
    // goes up with the extension "jpg". The list of this class is empty, so here a readable
    // picture with a limit and a mode other than LeaveUnchanged needs adjustment.
    return isLargerThan(size, maximum) ||
           !acceptableFileTypes().contains(QFileInfo(localFilename()).suffix());
}

// The size of the file that goes up, also in crop mode: the channel image writes it as its width and
// height, and the rectangle the picture is drawn into before the cut is larger than the file.
QSizeF VLImageUpload::generatedImageSize() const
{
    const QSize size = localImageSize();
    if (size.isEmpty())
        return QSizeF(0, 0);
    if (!imageNeedsAdjustment())
        return QSizeF(size);
    const QSizeF maximum = maxImageSize();
    // imageNeedsAdjustment is virtual, so an override may answer yes without a limit; the check
    // for an empty maximum keeps crop mode from reporting a size of zero then.
    if (m_imageSizeMode == CroppedToFit && !maximum.isEmpty())
        return QSizeF(VLImageExtensions::pixelSize(maximum));
    return QSizeF(VLImageExtensions::imageSizeWithMaxSize(size, maximum));
}

VLImageFileType VLImageUpload::generatedFileType() const
{
    // Has to make the same choice as generatedFileExtension, since generatedImageFilename encodes
    // with this type and names the file with that extension.
    const QString extension = QFileInfo(localFilename()).suffix();
    return acceptableFileTypes().contains(extension) ? fileTypeForFileExtension(extension)
                                                     : VLImageFileType::JPEG;
}

QString VLImageUpload::generatedFileExtension() const
{
    const QString extension = QFileInfo(localFilename()).suffix();
    return acceptableFileTypes().contains(extension) ? extension : QStringLiteral("jpg");
}

QString VLImageUpload::generatedImageName() const
{
    const QSizeF size = generatedImageSize();
    const QString sizeText = size.width() == size.height()
                                 ? QString::asprintf("%.0fpx", size.width())
                                 : QString::asprintf("%.0fx%.0f", size.width(), size.height());
    // completeBaseName drops just the last extension: "trip.day1.gif" generated at 600 by 400 with
    // "jpg" becomes "trip.day1-600x400.jpg", and at 144 by 144 "trip.day1-144px.jpg". With the
    // size in the name, a picture generated at another size gets another name.
    return QFileInfo(localFilename()).completeBaseName() + u'-' + sizeText + u'.' + generatedFileExtension();
}

QImage VLImageUpload::generatedImage() const
{
    const QImage image = QImageReader(localFilename()).read();
    // A picture that could not be read is handed back null, before any cropping or scaling is
    // tried.
    if (image.isNull() || !imageNeedsAdjustment())
        return image;
    const QSizeF maximum = maxImageSize();
    return m_imageSizeMode == CroppedToFit ? VLImageExtensions::croppedImageToFitSize(image, maximum)
                                           : VLImageExtensions::resizedImageWithMaxSize(image, maximum);
}

QString VLImageUpload::generatedImageFilename(VLError *error) const
{
    // The answer here is the user's own file, not a temporary one, so a caller must not delete it
    // after the upload.
    if (!imageNeedsAdjustment())
        return localFilename();
    const QString folder = VLTemporaryUploadFiles::folderForRecord(libraryObjectIdentifier(), error);
    if (folder.isEmpty())
        return {};
    // generatedImageName is also what serverFilename was made from, and it names the picture by the size
    // generatedImage has.
    const QString path = folder + u'/' + generatedImageName();
    const QByteArray bytes = VLImageEncoder::encode(generatedImage(), generatedFileType(), error);
    // Without the new picture an earlier one of the same name would go up in its place.
    if (bytes.isEmpty() || !VLPropertyList::writeDataAtomically(bytes, path, error))
        QFile::remove(path);
    return path;
}

bool VLImageUpload::validateServerFilename(const QString &candidate, VLError *error) const
{
    const QString extension = QFileInfo(candidate).suffix();
    const QString generatedExtension = generatedFileExtension();
    QString message;
    if (imageNeedsAdjustment()) {
        // An extension from the accepted list is not enough here, because the file's bytes are of
        // the generated type: a GIF converted to JPEG may be called "photo.jpg" but not
        // "photo.png", even where PNG is accepted. "photo.JPG" fails too, as case counts.
        if (extension == generatedExtension)
            return true;
        message = QCoreApplication::translate(
                      "VLImageUpload",
                      "The image needs to be converted when uploaded and its extension must be \"%1\".")
                      .arg(generatedExtension);
    } else {
        // A record that takes no extension as it is (a thumbnail) still takes the one it would generate.
        if (acceptableFileTypes().contains(extension) || extension == generatedExtension)
            return true;
        message = QCoreApplication::translate(
            "VLImageUpload", "The image file's extension must be either \"jpg\" or \"png\".");
    }
    VLError::set(error, VLError::withDescription(ImageErrorDomain, 0, message));
    return false;
}

VLImageFileType VLImageUpload::fileTypeForFileExtension(const QString &extension)
{
    const QString lowercase = extension.toLower();
    if (lowercase == u"bmp")
        return VLImageFileType::BMP;
    if (lowercase == u"gif")
        return VLImageFileType::GIF;
    if (lowercase == u"jpg")
        return VLImageFileType::JPEG;
    if (lowercase == u"png")
        return VLImageFileType::PNG;
    return VLImageFileType::TIFF;
}

// Not an exact inverse of fileTypeForFileExtension: "tiff" gives TIFF, which comes back as "tif".
QString VLImageUpload::fileExtensionForFileType(qint32 type)
{
    // There is no default label, so a compiler can warn when an enumerator is added without a
    // case; a number that matches none falls through to the empty string.
    switch (VLImageFileType(type)) {
    case VLImageFileType::TIFF:
        return QStringLiteral("tif");
    case VLImageFileType::BMP:
        return QStringLiteral("bmp");
    case VLImageFileType::GIF:
        return QStringLiteral("gif");
    case VLImageFileType::JPEG:
        return QStringLiteral("jpg");
    case VLImageFileType::PNG:
        return QStringLiteral("png");
    }
    return QString();
}

// Call it after setLocalFilename, which makes a server name of its own that this one replaces. An
// unadjusted picture keeps that earlier name.
void VLImageUpload::takeGeneratedServerFilename()
{
    if (imageNeedsAdjustment())
        setServerFilename(VLString::stringSanitizedForOnlineFileName(generatedImageName()));
}

QString VLImageUpload::serverFilenameWithGeneratedExtension() const
{
    const QString &name = serverFilename();
    const QFileInfo info(name);
    if (name.isEmpty() || acceptableFileTypes().contains(info.suffix()))
        return name;
    // The extra 1 removes the dot: "photo.gif" has 9 characters and a suffix of 3, so the first 5,
    // "photo", remain and "photo.jpg" results when the generated extension is "jpg".
    const QString base = info.suffix().isEmpty() ? name : name.left(name.size() - info.suffix().size() - 1);
    return base + u'.' + generatedFileExtension();
}

// Failure shows as an empty size, which can be the invalid QSize of an empty path or the 0 by 0 of
// a null image. Callers must test isEmpty, since QSize counts 0 by 0 as valid.
QSize VLImageUpload::localImageSize() const
{
    const QString path = localFilename();
    if (path.isEmpty())
        return {};
    // Like the reader in generatedImage, this one leaves automatic transformation off, so both see
    // the picture in its stored orientation. Turning it on in one place alone would make the size
    // in the name disagree with the picture for rotated photos.
    QImageReader reader(path);
    const QSize size = reader.size();
    // Formats that cannot tell their size without decoding are decoded.
    return size.isValid() ? size : reader.read().size();
}

void VLImageUpload::setUploadNextTime(bool uploadNextTime)
{
    if (uploadNextTime == this->uploadNextTime())
        return;
    // Past the check above, the old mark is the opposite of the new one. No action name is given,
    // so a mode change that sets the mark keeps its own name for the undo step.
    registerUndo(
        ownUndoManager(), [old = !uploadNextTime](VLFileUpload &upload) { upload.setUploadNextTime(old); },
        nullptr);
    storeUploadNextTime(uploadNextTime);
}

std::shared_ptr<VLServer> VLImageUpload::actualServer() const
{
    return serverOrFeedServer(&VLFeedAttributes::imagesServer);
}

QString VLImageUpload::defaultPathForServer(const VLServer &server) const
{
    return server.defaultImagesPath();
}

QString VLImageUpload::defaultServerPath() const
{
    const VLFeed *feed = owningFeed();
    // The feed's path wins even when the record names a server of its own; the server's default
    // folder is asked for just when there is no feed or the feed has no attributes.
    if (feed && feed->feedAttributes())
        return feed->feedAttributes()->imagesPath();
    const std::shared_ptr<VLServer> server = actualServer();
    return server ? server->defaultImagesPath() : QString();
}

std::shared_ptr<VLFileUpload> VLImageUpload::copy() const
{
    // The class is fixed here, so a subclass needs its own override, or its copy would be a plain
    // VLImageUpload.
    std::shared_ptr<VLImageUpload> upload = VLLibraryObject::create<VLImageUpload>();
    copyValuesTo(*upload);
    return upload;
}

void VLImageUpload::copyValuesTo(VLImageUpload &copy) const
{
    VLFileUpload::copyValuesTo(copy);
    // Copied field to field: setImageSizeMode would mark the copy for upload and register an undo
    // step.
    copy.m_imageSizeMode = m_imageSizeMode;
    copy.m_maxImageSize = m_maxImageSize;
}

// --- Stored forms

QString VLImageUpload::stringFromSize(const QSizeF &size)
{
    // QString::number ignores the user's locale, so the decimal sign is a point and the comma
    // stays free as the separator sizeFromString splits on.
    return QStringLiteral("{%1, %2}")
        .arg(QString::number(size.width(), 'g', QLocale::FloatingPointShortest),
             QString::number(size.height(), 'g', QLocale::FloatingPointShortest));
}

QSizeF VLImageUpload::sizeFromString(const QString &string)
{
    // Spaces are optional around the numbers, so "{144, 400}" and "{ 144,400 }" both give 144 by
    // 400, while "{144}" does not match and gives zero, which means no limit.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*\{\s*([^,{}\s]+)\s*,\s*([^,{}\s]+)\s*\}\s*$)"));
    const QRegularExpressionMatch match = pattern.match(string);
    if (!match.hasMatch())
        return QSizeF(0, 0);
    bool widthOK = false;
    bool heightOK = false;
    const double width = match.captured(1).toDouble(&widthOK);
    const double height = match.captured(2).toDouble(&heightOK);
    if (!widthOK || !heightOK || !std::isfinite(width) || !std::isfinite(height) || width < 0 || height < 0)
        return QSizeF(0, 0);
    return QSizeF(width, height);
}

const VLPropertyKeyTable &VLImageUpload::propertyKeys() const
{
    static const VLPropertyKeyTable table(
        &VLFileUpload::propertyKeys(),
        {
            VLPropertyKey{
                ImageSizeModeKey,
                VLValueType::Integer,
                [](const VLLibraryObject &object) {
                    return QVariant(qint64(static_cast<const VLImageUpload &>(object).m_imageSizeMode));
                },
                // Stored as it is: restoring a mode is no new mode to upload.
                [](VLLibraryObject &object, const QVariant &value) {
                    static_cast<VLImageUpload &>(object).m_imageSizeMode = qint32(value.toLongLong());
                },
            },
            VLPropertyKey{
                MaxImageSizeKey,
                VLValueType::String,
                // The size the record works with: artwork's comes from the dimension setting.
                [](const VLLibraryObject &object) {
                    return QVariant(
                        stringFromSize(static_cast<const VLImageUpload &>(object).maxImageSize()));
                },
                [](VLLibraryObject &object, const QVariant &value) {
                    static_cast<VLImageUpload &>(object).m_maxImageSize = sizeFromString(value.toString());
                },
            },
        });
    return table;
}

void VLImageUpload::setValuesFromPropertyListRepresentation(const QVariantMap &dictionary)
{
    // Cleared before the base restores the values, so that a dictionary without the key leaves no
    // limit from earlier use; clearing afterwards would wipe out the size just read.
    m_maxImageSize = QSizeF(0, 0);
    VLFileUpload::setValuesFromPropertyListRepresentation(dictionary);
}

void VLImageUpload::encodeWithCoder(VLKeyedArchiver &coder) const
{
    VLFileUpload::encodeWithCoder(coder);
    coder.encodeInt64(ImageSizeModeKey, m_imageSizeMode);
    coder.encodeString(MaxImageSizeKey, stringFromSize(maxImageSize()));
}

void VLImageUpload::decodeValues(VLKeyedUnarchiver &coder)
{
    VLFileUpload::decodeValues(coder);
    // The number is kept as stored. One outside ImageSizeMode, such as 7, acts like scaling,
    // because the code that generates the picture tests for LeaveUnchanged and CroppedToFit and
    // scales otherwise.
    m_imageSizeMode = qint32(coder.decodeInt64ForKey(ImageSizeModeKey));
    m_maxImageSize = sizeFromString(coder.decodeStringForKey(MaxImageSizeKey));
}

void VLImageUpload::registerCodingClass()
{
    // The order matters: registerUploadClass registers the class under the first name, and the
    // rest lists its ancestors from nearest to root.
    registerUploadClass<VLImageUpload>(
        {ClassName, VLFileUpload::ClassName, QStringLiteral("VLLibraryObject"), QStringLiteral("NSObject")});
}
