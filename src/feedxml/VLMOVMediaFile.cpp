#include "VLMOVMediaFile.h"

const QString VLMOVMediaFile::ClassName = QStringLiteral("VLMOVMediaFile");

bool VLMOVMediaFile::canInitWithFileOfType(const QString &extension)
{
    return extensionConformsToMIMEType(extension, QStringLiteral("video/quicktime"));
}

void VLMOVMediaFile::registerCodingClass()
{
    registerMediaFileClass<VLMOVMediaFile>(ClassName);
}
