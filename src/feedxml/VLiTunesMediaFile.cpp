/*
 * Connects iTunes-style MPEG-4 files to VLMPEG4Tags, which does the actual tag reading and
 * writing, and derives the MIME type from the file's extension.
 */
#include "VLiTunesMediaFile.h"

#include "feedxml/VLMPEG4Tags.h"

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

namespace {

// Reading and saving share this one set, so the fields read are also the fields written.
const VLMPEG4Tags::Fields &iTunesMediaFileFields()
{
    static const VLMPEG4Tags::Fields fields{true, true, true, true, true};
    return fields;
}

} // namespace

QString VLiTunesMediaFile::mimeType() const
{
    // Lower case first, so "Show.M4B" gives "audio/x-m4b". The "mp4" case below goes beyond what
    // canInitWithFileOfType accepts.
    const QString extension = QFileInfo(localFilename()).suffix().toLower();
    if (extension == QLatin1String("m4a") || extension == QLatin1String("m4b"))
        return QStringLiteral("audio/x-") + extension;
    if (extension == QLatin1String("m4v"))
        return QStringLiteral("video/x-m4v");
    if (extension == QLatin1String("mp4"))
        return QStringLiteral("video/mp4");
    return VLMediaFile::mimeType();
}

bool VLiTunesMediaFile::readTags(VLError *error)
{
    return VLMPEG4Tags::readIntoMediaFile(*this, iTunesMediaFileFields(), error);
}

VLMediaFile::SaveWriter VLiTunesMediaFile::makeSaveWriter() const
{
    // The tags are captured by value and the writer does not use this object, so edits made while
    // a background save runs do not reach it.
    return [tags = tagsToSave()](VLMediaExportJob &job, VLError *error) {
        return VLMPEG4Tags::copyAndWrite(job, iTunesMediaFileFields(), tags, error);
    };
}
