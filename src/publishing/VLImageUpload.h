#pragma once

#include "platform/VLImageEncoder.h"
#include "publishing/VLFileUpload.h"

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QStringList>

// The upload record of a picture: the file may have to be scaled, cropped or converted before it goes up,
// after the size mode and the largest size the destination takes. The subclasses tie the record to the
// channel image, podcast artwork or a media thumbnail and to that owner's feed.
class VLImageUpload : public VLFileUpload
{
public:
    static const QString ClassName;
    static const QString ImageSizeModeKey;
    static const QString MaxImageSizeKey;
    // "Image Upload": the domain of validateServerFilename's error, always of code 0.
    static const QString ImageErrorDomain;

    enum ImageSizeMode : qint32 {
        CroppedToFit = 0,
        ScaledToFit = 1,
        LeaveUnchanged = 2,
    };

    // A record of the class for the picture at the path; when the picture has to be adjusted, its server
    // file name is the upload form of the generated picture's name.
    template <typename T> static std::shared_ptr<T> imageUploadForFile(const QString &path)
    {
        std::shared_ptr<T> upload = uploadWithPath<T>(path);
        upload->takeGeneratedServerFilename();
        return upload;
    }

    qint32 imageSizeMode() const { return m_imageSizeMode; }
    // A new mode means a new generated file: marks the record for upload unless undoing. Undoable on the
    // record's own undo manager.
    void setImageSizeMode(qint32 mode);
    bool croppedToFit() const { return m_imageSizeMode == CroppedToFit; }
    // NO gives scale mode.
    void setCroppedToFit(bool cropped) { setImageSizeMode(cropped ? CroppedToFit : ScaledToFit); }
    bool scaledToFit() const { return m_imageSizeMode == ScaledToFit; }
    // NO gives crop mode.
    void setScaledToFit(bool scaled) { setImageSizeMode(scaled ? ScaledToFit : CroppedToFit); }
    bool canChangeImageSizeMode() const { return !localFilename().isEmpty(); }
    // In pixels; no limit when zero.
    virtual QSizeF maxImageSize() const { return m_maxImageSize; }
    void setMaxImageSize(const QSizeF &size) { m_maxImageSize = size; }

    // The extensions the destination takes as they are, compared with case.
    virtual QStringList acceptableFileTypes() const { return {}; }
    // The picture is larger than the maximum size, or of a type the destination does not take; never for
    // a file that cannot be read as a picture.
    virtual bool imageNeedsAdjustment() const;
    // The size in pixels of the picture that goes up: its own size when it needs no adjustment, the
    // maximum size in crop mode, else scaled down to fit the maximum; 0 by 0 when the file is no readable
    // picture.
    QSizeF generatedImageSize() const;
    // The type of the generated file: the local file's when the destination takes its extension, else
    // JPEG.
    VLImageFileType generatedFileType() const;
    // The local file's extension, as written, when the destination takes it, else "jpg".
    QString generatedFileExtension() const;
    // The name of the generated picture: the local name without its extension, "-", the size ("%.0fpx"
    // when square, else "%.0fx%.0f"), "." and generatedFileExtension.
    QString generatedImageName() const;
    // The local picture, cropped or scaled when it needs adjustment; null when it cannot be read.
    QImage generatedImage() const;
    // The file to upload. Without adjustment the local file, and nothing is written. Otherwise the
    // generated picture, written again at every call, as generatedImageName in the record's own temporary
    // folder (replacing the earlier file at once, never partly). When it cannot be written the answer is
    // the path where no file then is (empty when there is no folder), and the error says why.
    QString generatedImageFilename(VLError *error = nullptr) const;

    // Whether the name can be the file's name on the server: with adjustment its extension must be
    // generatedFileExtension exactly; without, one the destination takes or generatedFileExtension.
    // NO with an error of ImageErrorDomain otherwise.
    bool validateServerFilename(const QString &candidate, VLError *error) const;

    // TIFF for "tif", "tiff" and anything unknown; case does not matter.
    static VLImageFileType fileTypeForFileExtension(const QString &extension);
    // "tif", "bmp", "gif", "jpg", "png"; empty for a number that is no type.
    static QString fileExtensionForFileType(qint32 type);

    // Undoable on the record's own undo manager (none: no undo); saved with the owner.
    void setUploadNextTime(bool uploadNextTime) override;
    // The record's server, else the owner's feed's images server, else the feed's server.
    std::shared_ptr<VLServer> actualServer() const override;
    // The owner's feed's images path; without a feed, the actual server's default images path.
    QString defaultServerPath() const override;
    // The server's default images folder.
    QString defaultPathForServer(const VLServer &server) const override;

    std::shared_ptr<VLFileUpload> copy() const override;

    // "imageSizeMode" and "maxImageSize" ("{144, 400}"; zero when missing) besides the file upload's keys.
    // Both stored forms write maxImageSize() (for artwork the dimension setting) and read it back into
    // the stored field.
    void setValuesFromPropertyListRepresentation(const QVariantMap &dictionary) override;

    QString className() const override { return ClassName; }
    void encodeWithCoder(VLKeyedArchiver &coder) const override;
    static void registerCodingClass();

    // The text form of a size, "{width, height}" in shortest number form, and back (zero when unreadable).
    static QString stringFromSize(const QSizeF &size);
    static QSizeF sizeFromString(const QString &string);

protected:
    VLImageUpload() = default;

    const VLPropertyKeyTable &propertyKeys() const override;
    void decodeValues(VLKeyedUnarchiver &coder) override;
    void copyValuesTo(VLImageUpload &copy) const;

    // The action name of a size-mode change; none here.
    virtual const char *imageSizeModeActionName() const { return nullptr; }
    // serverFilename with generatedFileExtension in place of an extension the destination does not take.
    QString serverFilenameWithGeneratedExtension() const;
    // Pixel size of the local picture; empty when it cannot be read.
    QSize localImageSize() const;
    // A subclass's defaults, for its init(); unlike setImageSizeMode, no change to upload or undo.
    void setInitialImageSize(qint32 mode, const QSizeF &maximum);
    // Sets serverFilename for an adjusted picture (see imageUploadForFile).
    void takeGeneratedServerFilename();

private:
    friend class VLLibraryObject;

    qint32 m_imageSizeMode = LeaveUnchanged;
    QSizeF m_maxImageSize{0, 0};
};
