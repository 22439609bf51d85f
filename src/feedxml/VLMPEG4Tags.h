#pragma once

#include "feedxml/VLMediaFile.h"

class VLMediaExportJob;

// The tags of MPEG-4 files in their "ilst" items, read and written in place with TagLib. Items the
// program does not edit (a track number, freeform items) and the tracks (chapters among them) stay as
// they are. Safe on any thread, one file at a time.
namespace VLMPEG4Tags {

// Which tags a kind of file keeps besides its name and artist.
struct Fields
{
    bool album = false;
    bool comments = false;
    bool genre = false;
    bool artwork = false;
    // The application's version under "©too".
    bool encodingTool = false;
};

// NO when the file holds no MPEG-4 container TagLib can read.
bool read(const QString &path, const Fields &fields, VLMediaFile::Tags &tags);
// Writes the tags that are not null; new artwork replaces every cover with one JPEG, removed artwork
// removes them, unchanged artwork is left alone.
bool write(const QString &path, const Fields &fields, const VLMediaFile::Tags &tags, VLError *error);

// Reads the media file's tags from its asset's file through its setters, with the first picture of a
// chapter-image track when the file has no cover; NO with "Unknown Error" when there is nothing to read.
bool readIntoMediaFile(VLMediaFile &mediaFile, const Fields &fields, VLError *error);
// A background save's work: the file's bytes into the copy, then the tags into the copy.
bool copyAndWrite(VLMediaExportJob &job, const Fields &fields, const VLMediaFile::Tags &tags, VLError *error);

} // namespace VLMPEG4Tags
