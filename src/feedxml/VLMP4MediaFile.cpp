/*
 * Ties the MPEG-4 type to the shared tag code: loading fills this object directly, while saving
 * hands an export job a closure that edits a temporary copy.
 */
#include "VLMP4MediaFile.h"

#include "feedxml/VLMPEG4Tags.h"

const QString VLMP4MediaFile::ClassName = QStringLiteral("VLMP4MediaFile");

bool VLMP4MediaFile::canInitWithFileOfType(const QString &extension)
{
    return extensionConformsToMIMEType(extension, QStringLiteral("video/mp4"));
}

void VLMP4MediaFile::registerCodingClass()
{
    registerMediaFileClass<VLMP4MediaFile>(ClassName);
}

QString VLMP4MediaFile::mimeType() const
{
    return QStringLiteral("video/mp4");
}

// Only the name and the artist, in "ilst", where the players and tools here read them.
bool VLMP4MediaFile::readTags(VLError *error)
{
    return VLMPEG4Tags::readIntoMediaFile(*this, VLMPEG4Tags::Fields(), error);
}

VLMediaFile::SaveWriter VLMP4MediaFile::makeSaveWriter() const
{
    // The tags are captured by value when the writer is made, so a worker thread can run it
    // without touching this object.
    return [tags = tagsToSave()](VLMediaExportJob &job, VLError *error) {
        return VLMPEG4Tags::copyAndWrite(job, VLMPEG4Tags::Fields(), tags, error);
    };
}
