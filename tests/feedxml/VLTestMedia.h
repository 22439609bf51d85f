#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// Media files made at test time with ffmpeg, and what outside readers (mutagen, ffprobe) find in them.
namespace VLTestMedia {

// Runs ffmpeg with the arguments (overwriting, quiet); a failure fails the current test.
void runFFmpeg(const QStringList &arguments);
// A three-second 440 Hz tone in the folder, encoded for the file name's extension ("mp3": MP3 with an
// ID3v2.3 tag unless the extra arguments say otherwise; "m4a", "m4b", "mp4": AAC; "m4v", "mov", "mp4"
// with video: add "-f lavfi -i testsrc" yourself), with the extra output arguments.
QString makeTone(const QString &folder, const QString &fileName, const QStringList &extraArguments = {});
// A single-frame JPEG of the size, one colour.
QString makeJPEG(const QString &folder, const QString &fileName, int width, int height,
                 const QString &colour = QStringLiteral("blue"));

// The tags mutagen reads: for MP3 {"frames": [{"id", "text", "type", "mime", "width", "height"}],
// "id3v1": bool, "version": n}; for MPEG-4 {"items": {key: [texts]}, "covers": [{"format", "width",
// "height"}]}.
QJsonObject mutagenTags(const QString &path);
// ffprobe's JSON of the format, streams and chapters.
QJsonObject ffprobe(const QString &path);
// The MD5 of the audio packets, copied out as they are.
QString audioPacketsMD5(const QString &path);
// The names of the hidden files in the folder (a save's leftovers).
QStringList hiddenFiles(const QString &folder);

} // namespace VLTestMedia
