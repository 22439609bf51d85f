#pragma once

#include "feedxml/VLMediaFile.h"

// An MP3 audio file as an enclosure upload.
class VLMP3MediaFile : public VLMediaFile
{
public:
    static const QString ClassName;

    // Files of the MP3 type ("mp3", "mpga"), in any letter case.
    static bool canInitWithFileOfType(const QString &extension);

    std::shared_ptr<VLFileUpload> copy() const override { return copyMediaFileAs<VLMP3MediaFile>(); }

    QString className() const override { return ClassName; }
    static void registerCodingClass();

protected:
    VLMP3MediaFile() = default;

private:
    friend class VLLibraryObject;
};
