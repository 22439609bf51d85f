#pragma once

#include "feedxml/VLMediaFile.h"

// A QuickTime movie as an enclosure upload.
class VLMOVMediaFile : public VLMediaFile
{
public:
    static const QString ClassName;

    // Files of the QuickTime movie type ("mov", "qt"), in any letter case.
    static bool canInitWithFileOfType(const QString &extension);

    std::shared_ptr<VLFileUpload> copy() const override { return copyAs<VLMOVMediaFile>(); }

    QString className() const override { return ClassName; }
    static void registerCodingClass();

protected:
    VLMOVMediaFile() = default;

private:
    friend class VLLibraryObject;
};
