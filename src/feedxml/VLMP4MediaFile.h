#pragma once

#include "feedxml/VLMediaFile.h"

// An MPEG-4 file as an enclosure upload.
class VLMP4MediaFile : public VLMediaFile
{
public:
    static const QString ClassName;

    // Files of the MPEG-4 type ("mp4" and its kin), in any letter case.
    static bool canInitWithFileOfType(const QString &extension);

    std::shared_ptr<VLFileUpload> copy() const override { return copyMediaFileAs<VLMP4MediaFile>(); }

    QString mimeType() const override;
    bool canSaveInBackground() const override { return true; }
    // The same save as in the background, run at once.
    bool saveTags(VLError *error) override { return saveTagsThroughCopy(error); }
    bool canEditArtwork() const override { return false; }

    QString className() const override { return ClassName; }
    static void registerCodingClass();

protected:
    VLMP4MediaFile() = default;

    bool readTags(VLError *error) override;
    SaveWriter makeSaveWriter() const override;

private:
    friend class VLLibraryObject;
};
