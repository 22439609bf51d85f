/*
 * Moves tags between a VLMediaFile::Tags value and the "ilst" items of an MPEG-4 file. Loading
 * runs from readIntoMediaFile through read to the media file's setters; saving runs through
 * copyAndWrite, which first fills the job's temporary file and then lets write edit that copy.
 * Both directions follow the same Fields, so a tag left out of them is neither read nor changed. A
 * null text stands for a missing item when reading and for an item to leave alone when writing.
 */
#include "VLMPEG4Tags.h"

#include "feedxml/VLMediaArtwork.h"
#include "feedxml/VLMediaAsset.h"
#include "feedxml/VLMediaExportJob.h"
#include "model/VLApplicationInfo.h"

#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>

namespace {

const char *const MPEG4NameKey = "\xa9nam";
// The literal is split because a hex escape swallows the hex digits after it: "\xa9ART" would take
// the A into the escape. The same holds for "alb" and "cmt", but not for "nam", "gen" and "too".
const char *const MPEG4ArtistKey = "\xa9" "ART";
const char *const MPEG4AlbumKey = "\xa9" "alb";
const char *const MPEG4CommentsKey = "\xa9" "cmt";
const char *const MPEG4GenreKey = "\xa9gen";
// The store's genre number; some writers put the genre's text there.
const char *const MPEG4GenreIDKey = "geID";
const char *const MPEG4CoverKey = "covr";
const char *const MPEG4EncodingToolKey = "\xa9too";

TagLib::String mpeg4TagText(const QString &text)
{
    return TagLib::String(text.toStdString(), TagLib::String::UTF8);
}

QString mpeg4ItemText(const TagLib::MP4::Tag &tag, const char *key)
{
    const TagLib::String name(key, TagLib::String::Latin1);
    if (!tag.contains(name))
        return {};
    const TagLib::StringList list = tag.item(name).toStringList();
    return list.isEmpty() ? QString() : QString::fromStdString(list.front().to8Bit(true));
}

void setMPEG4ItemText(TagLib::MP4::Tag &tag, const char *key, const QString &text)
{
    // Null keeps the file's item, while an empty text that is not null passes and replaces it.
    if (!text.isNull())
        tag.setItem(TagLib::String(key, TagLib::String::Latin1), TagLib::StringList(mpeg4TagText(text)));
}

QImage mpeg4CoverImage(const TagLib::MP4::Tag &tag)
{
    const TagLib::String name(MPEG4CoverKey, TagLib::String::Latin1);
    if (!tag.contains(name))
        return {};
    // Covers are tried in order, so one that cannot be decoded does not hide a usable one after
    // it.
    for (const TagLib::MP4::CoverArt &cover : tag.item(name).toCoverArtList()) {
        const TagLib::ByteVector data = cover.data();
        const QImage image = VLMediaArtwork::imageFromData(QByteArray(data.data(), int(data.size())));
        if (!image.isNull())
            return image;
    }
    return {};
}

} // namespace

namespace VLMPEG4Tags {

bool read(const QString &path, const Fields &fields, VLMediaFile::Tags &tags)
{
    // The second argument turns off reading the audio properties, as only the tags are needed.
    TagLib::MP4::File file(QFile::encodeName(path).constData(), false);
    if (!file.isValid() || !file.tag())
        return false;
    const TagLib::MP4::Tag &tag = *file.tag();
    tags.name = mpeg4ItemText(tag, MPEG4NameKey);
    tags.artist = mpeg4ItemText(tag, MPEG4ArtistKey);
    if (fields.album)
        tags.album = mpeg4ItemText(tag, MPEG4AlbumKey);
    if (fields.comments)
        tags.comments = mpeg4ItemText(tag, MPEG4CommentsKey);
    if (fields.genre) {
        // TagLib reads a numbered "gnre" as "©gen".
        tags.genre = mpeg4ItemText(tag, MPEG4GenreKey);
        if (tags.genre.isEmpty())
            tags.genre = mpeg4ItemText(tag, MPEG4GenreIDKey);
    }
    if (fields.artwork)
        tags.artwork = mpeg4CoverImage(tag);
    return true;
}

// Edits gather in TagLib's tag in memory and reach the file with save(), so a failure before that
// leaves the file as it was.
bool write(const QString &path, const Fields &fields, const VLMediaFile::Tags &tags, VLError *error)
{
    const auto failure = [error] {
        VLError::set(error, VLError::withDescription(
                                VLMediaFile::ErrorDomain, VLMediaFile::WriteErrorCode,
                                QCoreApplication::translate("VLMPEG4Tags", "Unable to update MPEG-4 file.")));
        return false;
    };
    TagLib::MP4::File file(QFile::encodeName(path).constData(), false);
    if (!file.isValid() || !file.tag())
        return failure();
    TagLib::MP4::Tag &tag = *file.tag();
    setMPEG4ItemText(tag, MPEG4NameKey, tags.name);
    setMPEG4ItemText(tag, MPEG4ArtistKey, tags.artist);
    if (fields.album)
        setMPEG4ItemText(tag, MPEG4AlbumKey, tags.album);
    if (fields.comments)
        setMPEG4ItemText(tag, MPEG4CommentsKey, tags.comments);
    if (fields.genre)
        setMPEG4ItemText(tag, MPEG4GenreKey, tags.genre);
    // The flag decides, not the picture alone: a null picture means removal when the flag is set,
    // and nothing to do when it is not.
    if (fields.artwork && tags.artworkChanged) {
        const TagLib::String coverKey(MPEG4CoverKey, TagLib::String::Latin1);
        const QByteArray jpeg = tags.artwork.isNull() ? QByteArray() : VLMediaArtwork::jpegData(tags.artwork);
        if (tags.artwork.isNull()) {
            tag.removeItem(coverKey);
        } else if (jpeg.isEmpty()) {
            // Giving up here also drops the text edits made above, so a save is not half done.
            return failure();
        } else {
            TagLib::MP4::CoverArtList covers;
            covers.append(TagLib::MP4::CoverArt(TagLib::MP4::CoverArt::JPEG,
                                                TagLib::ByteVector(jpeg.constData(), uint(jpeg.size()))));
            tag.setItem(coverKey, TagLib::MP4::Item(covers));
        }
    }
    if (fields.encodingTool)
        setMPEG4ItemText(tag, MPEG4EncodingToolKey, VLApplicationInfo::versionString());
    if (!file.save())
        return failure();
    return true;
}

bool readIntoMediaFile(VLMediaFile &mediaFile, const Fields &fields, VLError *error)
{
    const std::shared_ptr<VLMediaAsset> asset = mediaFile.asset();
    VLMediaFile::Tags tags;
    if (!asset || !read(asset->path(), fields, tags)) {
        VLError::set(error, VLError::withDescription(VLMediaFile::ErrorDomain, VLMediaFile::ReadErrorCode,
                                                     QCoreApplication::translate("VLMediaFile", "Unknown Error")));
        return false;
    }
    // The cover in the tag wins. Without a chapter picture the bytes are empty, imageFromData
    // returns a null image and the artwork stays null.
    if (fields.artwork && tags.artwork.isNull())
        tags.artwork = VLMediaArtwork::imageFromData(asset->chapterImageData());
    mediaFile.setTagsReadFromFile(tags);
    return true;
}

bool copyAndWrite(VLMediaExportJob &job, const Fields &fields, const VLMediaFile::Tags &tags, VLError *error)
{
    // The order matters: the tags go into a finished copy, and a cancel after the copying skips
    // the tag writing. A false result with no error set means cancelled.
    return job.copySourceToTemporaryFile(error) && !job.isCancelled() &&
           write(job.temporaryPath(), fields, tags, error);
}

} // namespace VLMPEG4Tags
