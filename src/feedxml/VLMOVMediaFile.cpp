/*
 * Reads a movie's tags from its media asset's metadata and saves them by remuxing the file with
 * the new tags. readTags passes what it finds to the base class; makeSaveWriter returns the
 * function that does the writing.
 */
#include "VLMOVMediaFile.h"

#include "feedxml/VLMediaAsset.h"
#include "feedxml/VLQuickTimeRemux.h"

const QString VLMOVMediaFile::ClassName = QStringLiteral("VLMOVMediaFile");

bool VLMOVMediaFile::canInitWithFileOfType(const QString &extension)
{
    return extensionConformsToMIMEType(extension, QStringLiteral("video/quicktime"));
}

void VLMOVMediaFile::registerCodingClass()
{
    registerMediaFileClass<VLMOVMediaFile>(ClassName);
}

QString VLMOVMediaFile::mimeType() const
{
    return QStringLiteral("video/quicktime");
}

bool VLMOVMediaFile::readTags(VLError *error)
{
    const std::shared_ptr<VLMediaAsset> asset = this->asset();
    if (!asset || !asset->isReadable()) {
        VLError::set(error, VLError::withDescription(ErrorDomain, ReadErrorCode,
                                                     QCoreApplication::translate("VLMediaFile", "Unknown Error")));
        return false;
    }
    const QMap<QString, QString> metadata = asset->metadata();
    Tags tags;
    // A key the metadata lacks yields an empty string, so a missing tag is no error.
    tags.name = metadata.value(QStringLiteral("title"));
    tags.artist = metadata.value(QStringLiteral("artist"));
    tags.album = metadata.value(QStringLiteral("album"));
    tags.comments = metadata.value(QStringLiteral("comment"));
    tags.genre = metadata.value(QStringLiteral("genre"));
    setTagsReadFromFile(tags);
    return true;
}

VLMediaFile::SaveWriter VLMOVMediaFile::makeSaveWriter() const
{
    // The tags are captured by value when the writer is made, so edits made during a background
    // save do not reach it.
    return [tags = tagsToSave()](VLMediaExportJob &job, VLError *error) {
        return VLQuickTimeRemux::remux(job, tags, error);
    };
}
