#include "VLMP4MediaFile.h"

const QString VLMP4MediaFile::ClassName = QStringLiteral("VLMP4MediaFile");

bool VLMP4MediaFile::canInitWithFileOfType(const QString &extension)
{
    return extensionConformsToMIMEType(extension, QStringLiteral("video/mp4"));
}

void VLMP4MediaFile::registerCodingClass()
{
    registerMediaFileClass<VLMP4MediaFile>(ClassName);
}
