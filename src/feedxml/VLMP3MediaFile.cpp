/*
 * Reads and writes an MP3's tags with TagLib, directly in the local file. Both directions open the
 * file through openedMPEGAudio, use TagLib's merged tag for the plain fields and handle the cover
 * in the ID3v2 tag, where pictures live as "APIC" frames. Saving edits the tags in memory first
 * and touches the disk only in the final save call; the change flags are cleared after that
 * succeeds, so a failed save leaves the changes pending.
 */
#include "VLMP3MediaFile.h"

#include "feedxml/VLMediaArtwork.h"
#include "model/VLApplicationInfo.h"
#include "platform/VLImageExtensions.h"
#include "platform/VLLog.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>

const QString VLMP3MediaFile::ClassName = QStringLiteral("VLMP3MediaFile");

bool VLMP3MediaFile::canInitWithFileOfType(const QString &extension)
{
    return extensionConformsToMIMEType(extension, QStringLiteral("audio/mpeg"));
}

void VLMP3MediaFile::registerCodingClass()
{
    registerMediaFileClass<VLMP3MediaFile>(ClassName);
}

namespace {

constexpr int MP3ArtworkMaximumSide = 1400;

QString mp3TagText(const TagLib::String &text)
{
    return QString::fromStdString(text.to8Bit(true));
}

TagLib::String mp3TagString(const QString &text)
{
    return TagLib::String(text.toStdString(), TagLib::String::UTF8);
}

bool isMP3CoverPicture(const TagLib::ID3v2::AttachedPictureFrame &frame)
{
    // Reading and replacing share this test, so a cover shown from a picture of type Other is also
    // removed when a new one is set.
    return frame.type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover ||
           frame.type() == TagLib::ID3v2::AttachedPictureFrame::Other;
}

// TagLib takes any readable file as valid: it holds MPEG audio only when a frame was found.
bool openedMPEGAudio(TagLib::MPEG::File &file, VLError *error)
{
    if (file.isValid() && file.firstFrameOffset() >= 0)
        return true;
    VLError::set(error, VLError::withDescription(VLMediaFile::ErrorDomain, VLMediaFile::ReadErrorCode,
                                                 QCoreApplication::translate("VLMP3MediaFile",
                                                                             "Unable to open MP3 file.")));
    VLLog::log("Unable to initialize ID3 tagger.");
    return false;
}

void replaceMP3Covers(TagLib::ID3v2::Tag &tag, const QImage &artwork)
{
    // A copy of the list, because removeFrame changes the tag's own list during the loop.
    const TagLib::ID3v2::FrameList pictures = tag.frameListMap()["APIC"];
    for (TagLib::ID3v2::Frame *frame : pictures) {
        const auto *picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(frame);
        // Pictures of other types, such as a back cover, stay; true makes removeFrame delete the
        // frame as well.
        if (picture && isMP3CoverPicture(*picture))
            tag.removeFrame(frame, true);
    }
    if (artwork.isNull())
        return;
    const QByteArray jpeg = VLMediaArtwork::jpegData(
        VLImageExtensions::resizedImageWithMaxSize(artwork, QSizeF(MP3ArtworkMaximumSide, MP3ArtworkMaximumSide)));
    auto *cover = new TagLib::ID3v2::AttachedPictureFrame;
    cover->setMimeType("image/jpeg");
    // Players look for the front cover.
    cover->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    cover->setPicture(TagLib::ByteVector(jpeg.constData(), uint(jpeg.size())));
    // The tag takes ownership of the frame, so it must not be deleted here.
    tag.addFrame(cover);
}

void setMP3Encoder(TagLib::ID3v2::Tag &tag)
{
    // Old encoder frames go first, so repeated saves leave one and not a growing list.
    tag.removeFrames("TENC");
    auto *encoder = new TagLib::ID3v2::TextIdentificationFrame("TENC", TagLib::String::Latin1);
    encoder->setText(mp3TagString(VLApplicationInfo::versionString()));
    tag.addFrame(encoder);
}

} // namespace

QString VLMP3MediaFile::mimeType() const
{
    return QStringLiteral("audio/mpeg");
}

bool VLMP3MediaFile::readTags(VLError *error)
{
    // False skips the audio properties, which are not used here.
    TagLib::MPEG::File file(QFile::encodeName(localFilename()).constData(), false);
    if (!openedMPEGAudio(file, error))
        return false;
    TagLib::ID3v2::FrameFactory::instance()->setDefaultTextEncoding(TagLib::String::UTF8);
    Tags tags;
    const TagLib::Tag &merged = *file.tag();
    tags.name = mp3TagText(merged.title());
    tags.artist = mp3TagText(merged.artist());
    tags.album = mp3TagText(merged.album());
    tags.genre = mp3TagText(merged.genre());
    tags.year = merged.year();
    // False means no tag is created just to look for a picture.
    if (TagLib::ID3v2::Tag *tag = file.ID3v2Tag(false)) {
        for (TagLib::ID3v2::Frame *frame : tag->frameListMap()["APIC"]) {
            const auto *picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(frame);
            if (picture && isMP3CoverPicture(*picture)) {
                const TagLib::ByteVector data = picture->picture();
                tags.artwork = VLMediaArtwork::imageFromData(QByteArray(data.data(), int(data.size())));
                break;
            }
        }
    }
    setTagsReadFromFile(tags);
    return true;
}

bool VLMP3MediaFile::saveTags(VLError *error)
{
    if (!hasUnsavedChanges())
        return true;
    TagLib::MPEG::File file(QFile::encodeName(localFilename()).constData(), false);
    if (!openedMPEGAudio(file, error))
        return false;
    // Set before any field is written, so that frames made from here on store UTF-8 text. The
    // factory is one shared object, so the setting holds for the whole process.
    TagLib::ID3v2::FrameFactory::instance()->setDefaultTextEncoding(TagLib::String::UTF8);
    TagLib::Tag &merged = *file.tag();
    merged.setTitle(mp3TagString(storedName()));
    merged.setArtist(mp3TagString(artist()));
    merged.setAlbum(mp3TagString(album()));
    if (!genre().isEmpty())
        merged.setGenre(mp3TagString(genre()));
    merged.setYear(uint(quint32(year())));
    // True creates the tag when there is none, so there is always one to dereference.
    TagLib::ID3v2::Tag &tag = *file.ID3v2Tag(true);
    // An unchanged cover is left alone and not compressed to JPEG again.
    if (artworkChanged())
        replaceMP3Covers(tag, artwork());
    setMP3Encoder(tag);
    // The plain save would add an ID3v1 tag to every file and fill empty fields from it.
    const int tagTypes = TagLib::MPEG::File::ID3v2 | (file.hasID3v1Tag() ? TagLib::MPEG::File::ID3v1 : 0);
    // With an ID3v1 tag present the mask is ID3v1 and ID3v2, otherwise ID3v2 alone. StripNone
    // keeps tag types outside the mask, and DoNotDuplicate stops fields being copied between the
    // two ID3 versions.
    if (!file.save(tagTypes, TagLib::File::StripNone, TagLib::ID3v2::v4, TagLib::File::DoNotDuplicate)) {
        VLError::set(error, VLError::withDescription(ErrorDomain, WriteErrorCode,
                                                     QCoreApplication::translate("VLMP3MediaFile",
                                                                                 "Unable to update MP3 file.")));
        VLLog::log("Save MP3 file failed");
        return false;
    }
    setTagsChanged(false);
    setArtworkChanged(false);
    return true;
}
