#pragma once

#include "feedxml/VLMediaFile.h"

// An iTunes-style MPEG-4 file (audio, audiobook or video) as an enclosure upload.
class VLiTunesMediaFile : public VLMediaFile
{
public:
    static const QString ClassName;

    // "m4a", "m4b" and "m4v", in any letter case.
    static bool canInitWithFileOfType(const QString &extension);

    std::shared_ptr<VLFileUpload> copy() const override { return copyAs<VLiTunesMediaFile>(); }

    QString className() const override { return ClassName; }
    static void registerCodingClass();

protected:
    VLiTunesMediaFile() = default;

private:
    friend class VLLibraryObject;
};
