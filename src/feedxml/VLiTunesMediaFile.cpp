#include "VLiTunesMediaFile.h"

#include <QStringList>

const QString VLiTunesMediaFile::ClassName = QStringLiteral("VLiTunesMediaFile");

bool VLiTunesMediaFile::canInitWithFileOfType(const QString &extension)
{
    static const QStringList extensions{QStringLiteral("m4a"), QStringLiteral("m4b"), QStringLiteral("m4v")};
    return extensions.contains(extension, Qt::CaseInsensitive);
}

void VLiTunesMediaFile::registerCodingClass()
{
    registerMediaFileClass<VLiTunesMediaFile>(ClassName);
}
