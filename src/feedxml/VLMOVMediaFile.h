#pragma once

#include "feedxml/VLMediaFile.h"

// A QuickTime movie as an enclosure upload.
class VLMOVMediaFile : public VLMediaFile
{
public:
    static const QString ClassName;

    // Files of the QuickTime movie type ("mov", "qt"), in any letter case.
    static bool canInitWithFileOfType(const QString &extension);

    std::shared_ptr<VLFileUpload> copy() const override { return copyMediaFileAs<VLMOVMediaFile>(); }

    QString mimeType() const override;
    bool canSaveInBackground() const override { return true; }
    // The same save as in the background, run at once.
    bool saveTags(VLError *error) override { return saveTagsThroughCopy(error); }
    bool canEditArtwork() const override { return false; }

    QString className() const override { return ClassName; }
    static void registerCodingClass();

protected:
    VLMOVMediaFile() = default;

    bool readTags(VLError *error) override;
    SaveWriter makeSaveWriter() const override;

private:
    friend class VLLibraryObject;
};
