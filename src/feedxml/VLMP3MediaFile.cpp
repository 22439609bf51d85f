#include "VLMP3MediaFile.h"

const QString VLMP3MediaFile::ClassName = QStringLiteral("VLMP3MediaFile");

bool VLMP3MediaFile::canInitWithFileOfType(const QString &extension)
{
    return extensionConformsToMIMEType(extension, QStringLiteral("audio/mpeg"));
}

void VLMP3MediaFile::registerCodingClass()
{
    registerMediaFileClass<VLMP3MediaFile>(ClassName);
}
