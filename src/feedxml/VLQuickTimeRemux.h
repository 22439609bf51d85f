#pragma once

#include "feedxml/VLMediaFile.h"

class VLMediaExportJob;

// Writes a QuickTime movie's user-data tags by copying its tracks, packet for packet, into the job's
// temporary file with the new tags and the application's version as the encoder. A movie holding a track
// that cannot be carried over (a timecode or chapter-image track) fails rather than lose it. The
// progress follows the input bytes read.
namespace VLQuickTimeRemux {

bool remux(VLMediaExportJob &job, const VLMediaFile::Tags &tags, VLError *error);

} // namespace VLQuickTimeRemux
