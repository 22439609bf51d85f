#include "VLImageUpload.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLPropertyKeyTable.h"
#include "model/VLStringFileNames.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"
#include "platform/VLUndoManager.h"
#include "servers/VLServer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

const QString VLImageUpload::ClassName = QStringLiteral("VLImageUpload");
const QString VLImageUpload::ImageSizeModeKey = QStringLiteral("imageSizeMode");
const QString VLImageUpload::MaxImageSizeKey = QStringLiteral("maxImageSize");

namespace {

bool isLargerThan(const QSize &size, const QSizeF &maximum)
{
    return size.width() > maximum.width() || size.height() > maximum.height();
}

// Scaled down proportionally, never up, to fit the maximum, each side rounded down. The side that binds is
// set to the maximum itself, so no rounding error takes a pixel off it.
QSizeF sizeScaledToFit(const QSize &size, const QSizeF &maximum)
{
    if (!isLargerThan(size, maximum))
        return QSizeF(size);
    const qreal width = size.width();
    const qreal height = size.height();
    if (width * maximum.height() > height * maximum.width())
        return QSizeF(std::floor(maximum.width()), std::floor(height * maximum.width() / width));
    return QSizeF(std::floor(width * maximum.height() / height), std::floor(maximum.height()));
}

} // namespace

void VLImageUpload::setImageSizeMode(qint32 mode)
{
    if (mode == m_imageSizeMode)
        return;
    VLUndoManager *undoManager = ownUndoManager();
    registerUndo(
        undoManager,
        [old = m_imageSizeMode](VLFileUpload &upload) {
            static_cast<VLImageUpload &>(upload).setImageSizeMode(old);
        },
        imageSizeModeActionName());
    if (!undoManager || !undoManager->isUndoing())
        setUploadNextTime(true);
    m_imageSizeMode = mode;
}

void VLImageUpload::setInitialImageSize(qint32 mode, const QSizeF &maximum)
{
    m_imageSizeMode = mode;
    m_maxImageSize = maximum;
}

bool VLImageUpload::imageNeedsAdjustment() const
{
    if (m_imageSizeMode == LeaveUnchanged || m_maxImageSize.isEmpty())
        return false;
    // A file that cannot be read as a picture cannot be converted either: it goes up as it is, rather than
    // as an empty picture.
    const QSize size = localImageSize();
    if (size.isEmpty())
        return false;
    return isLargerThan(size, m_maxImageSize) ||
           !acceptableFileTypes().contains(QFileInfo(localFilename()).suffix());
}

QSizeF VLImageUpload::generatedImageSize() const
{
    const QSize size = localImageSize();
    if (size.isEmpty())
        return QSizeF(0, 0);
    if (!imageNeedsAdjustment())
        return QSizeF(size);
    if (m_imageSizeMode == CroppedToFit)
        return QSizeF(std::floor(m_maxImageSize.width()), std::floor(m_maxImageSize.height()));
    return sizeScaledToFit(size, m_maxImageSize);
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
    return QFileInfo(localFilename()).completeBaseName() + u'-' + sizeText + u'.' + generatedFileExtension();
}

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
    const QString base = info.suffix().isEmpty() ? name : name.left(name.size() - info.suffix().size() - 1);
    return base + u'.' + generatedFileExtension();
}

QSize VLImageUpload::localImageSize() const
{
    const QString path = localFilename();
    if (path.isEmpty())
        return {};
    QImageReader reader(path);
    const QSize size = reader.size();
    // Formats that cannot tell their size without decoding are decoded.
    return size.isValid() ? size : reader.read().size();
}

void VLImageUpload::setUploadNextTime(bool uploadNextTime)
{
    if (uploadNextTime == this->uploadNextTime())
        return;
    registerUndo(
        ownUndoManager(), [old = !uploadNextTime](VLFileUpload &upload) { upload.setUploadNextTime(old); },
        nullptr);
    storeUploadNextTime(uploadNextTime);
}

std::shared_ptr<VLServer> VLImageUpload::actualServer() const
{
    return serverOrFeedServer(&VLFeedAttributes::imagesServer);
}

QString VLImageUpload::defaultServerPath() const
{
    const VLFeed *feed = owningFeed();
    if (feed && feed->feedAttributes())
        return feed->feedAttributes()->imagesPath();
    const std::shared_ptr<VLServer> server = actualServer();
    return server ? server->defaultImagesPath() : QString();
}

std::shared_ptr<VLFileUpload> VLImageUpload::copy() const
{
    std::shared_ptr<VLImageUpload> upload = VLLibraryObject::create<VLImageUpload>();
    copyValuesTo(*upload);
    return upload;
}

void VLImageUpload::copyValuesTo(VLImageUpload &copy) const
{
    VLFileUpload::copyValuesTo(copy);
    copy.m_imageSizeMode = m_imageSizeMode;
    copy.m_maxImageSize = m_maxImageSize;
}

// --- Stored forms

QString VLImageUpload::stringFromSize(const QSizeF &size)
{
    return QStringLiteral("{%1, %2}")
        .arg(QString::number(size.width(), 'g', QLocale::FloatingPointShortest),
             QString::number(size.height(), 'g', QLocale::FloatingPointShortest));
}

QSizeF VLImageUpload::sizeFromString(const QString &string)
{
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
                [](const VLLibraryObject &object) {
                    return QVariant(
                        stringFromSize(static_cast<const VLImageUpload &>(object).m_maxImageSize));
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
    m_maxImageSize = QSizeF(0, 0);
    VLFileUpload::setValuesFromPropertyListRepresentation(dictionary);
}

void VLImageUpload::encodeWithCoder(VLKeyedArchiver &coder) const
{
    VLFileUpload::encodeWithCoder(coder);
    coder.encodeInt64(ImageSizeModeKey, m_imageSizeMode);
    coder.encodeString(MaxImageSizeKey, stringFromSize(m_maxImageSize));
}

void VLImageUpload::decodeValues(VLKeyedUnarchiver &coder)
{
    VLFileUpload::decodeValues(coder);
    m_imageSizeMode = qint32(coder.decodeInt64ForKey(ImageSizeModeKey));
    m_maxImageSize = sizeFromString(coder.decodeStringForKey(MaxImageSizeKey));
}

void VLImageUpload::registerCodingClass()
{
    registerUploadClass<VLImageUpload>(
        {ClassName, VLFileUpload::ClassName, QStringLiteral("VLLibraryObject"), QStringLiteral("NSObject")});
}
