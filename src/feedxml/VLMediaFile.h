#pragma once

#include "publishing/VLEnclosureUpload.h"

// An enclosure upload of an audio or video file whose kind the program knows; each format is a subclass,
// chosen by the file's extension when the record is made or restored.
class VLMediaFile : public VLEnclosureUpload
{
public:
    static const QString ClassName;

    // No file is a plain media file: only the format subclasses take files.
    static bool canInitWithFileOfType(const QString &extension);

    QString className() const override { return ClassName; }

protected:
    VLMediaFile() = default;

    // Whether a file with the extension is, by the MIME database, of the type or of one derived from it.
    // Letter case does not matter; an empty extension is of no type.
    static bool extensionConformsToMIMEType(const QString &extension, const QString &mimeType);
    // Registers a format subclass for keyed archives under its name, with the family's class chain.
    template <typename T> static void registerMediaFileClass(const QString &className)
    {
        registerUploadClass<T>({className, ClassName, VLEnclosureUpload::ClassName, VLFileUpload::ClassName,
                                QStringLiteral("VLLibraryObject"), QStringLiteral("NSObject")});
    }
};
