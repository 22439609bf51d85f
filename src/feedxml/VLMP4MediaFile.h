#pragma once

#include "feedxml/VLMediaFile.h"

// An MPEG-4 file as an enclosure upload.
class VLMP4MediaFile : public VLMediaFile
{
public:
    static const QString ClassName;

    // Files of the MPEG-4 type ("mp4" and its kin), in any letter case.
    static bool canInitWithFileOfType(const QString &extension);

    std::shared_ptr<VLFileUpload> copy() const override { return copyAs<VLMP4MediaFile>(); }

    QString className() const override { return ClassName; }
    static void registerCodingClass();

protected:
    VLMP4MediaFile() = default;

private:
    friend class VLLibraryObject;
};
