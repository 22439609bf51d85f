#pragma once

#include "feedxml/VLMediaFile.h"

// An MP3 audio file as an enclosure upload.
class VLMP3MediaFile : public VLMediaFile
{
public:
    static const QString ClassName;

    // Files of the MP3 type ("mp3", "mpga"), in any letter case.
    static bool canInitWithFileOfType(const QString &extension);

    std::shared_ptr<VLFileUpload> copy() const override { return copyMediaFileAs<VLMP3MediaFile>(); }

    QString mimeType() const override;
    // Writes title, artist, album, genre (unless empty), year, the artwork when it changed (a front cover
    // of at most 1400 × 1400) and the version as encoder into the ID3v2.4 tag; an ID3v1 tag already in the
    // file is kept in step, none is added. Nothing happens without a change; the flags clear on success.
    bool saveTags(VLError *error) override;

    QString className() const override { return ClassName; }
    static void registerCodingClass();

protected:
    VLMP3MediaFile() = default;

    // Title, artist, album, genre, year and the first front-cover or other picture.
    bool readTags(VLError *error) override;

private:
    friend class VLLibraryObject;
};
