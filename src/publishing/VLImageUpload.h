#pragma once

#include "publishing/VLFileUpload.h"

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
    // No limit when zero.
    const QSizeF &maxImageSize() const { return m_maxImageSize; }
    void setMaxImageSize(const QSizeF &size) { m_maxImageSize = size; }

    // The extensions the destination takes as they are, compared with case.
    virtual QStringList acceptableFileTypes() const { return {}; }
    // The picture is larger than the maximum size, or of a type the destination does not take; never for
    // a file that cannot be read as a picture.
    virtual bool imageNeedsAdjustment() const;
    // The size of the picture as it goes up: its own size when it needs no adjustment, the maximum size in
    // crop mode, else scaled down to fit the maximum; 0 by 0 when the file is no readable picture.
    QSizeF generatedImageSize() const;
    // The local file's extension when the destination takes it, else "jpg".
    QString generatedFileExtension() const;
    // The name of the generated picture: the local name without its extension, "-", the size ("%.0fpx"
    // when square, else "%.0fx%.0f"), "." and generatedFileExtension.
    QString generatedImageName() const;

    // Undoable on the record's own undo manager (none: no undo); saved with the owner.
    void setUploadNextTime(bool uploadNextTime) override;
    // The record's server, else the owner's feed's images server, else the feed's server.
    std::shared_ptr<VLServer> actualServer() const override;
    // The owner's feed's images path; without a feed, the actual server's default images path.
    QString defaultServerPath() const override;

    std::shared_ptr<VLFileUpload> copy() const override;

    // "imageSizeMode" and "maxImageSize" ("{144, 400}"; zero when missing) besides the file upload's keys.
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
