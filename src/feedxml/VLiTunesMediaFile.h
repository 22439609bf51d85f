#pragma once

#include "feedxml/VLMediaFile.h"

// An iTunes-style MPEG-4 file (audio, audiobook or video) as an enclosure upload.
class VLiTunesMediaFile : public VLMediaFile
{
public:
    static const QString ClassName;

    // "m4a", "m4b" and "m4v", in any letter case.
    static bool canInitWithFileOfType(const QString &extension);

    std::shared_ptr<VLFileUpload> copy() const override { return copyMediaFileAs<VLiTunesMediaFile>(); }

    QString mimeType() const override;
    bool canSaveInBackground() const override { return true; }
    // The same save as in the background, run at once.
    bool saveTags(VLError *error) override { return saveTagsThroughCopy(error); }

    QString className() const override { return ClassName; }
    static void registerCodingClass();

protected:
    VLiTunesMediaFile() = default;

    bool readTags(VLError *error) override;
    SaveWriter makeSaveWriter() const override;

private:
    friend class VLLibraryObject;
};
