/*
 * Makes small audio, video and picture files for tests by running ffmpeg, and reads files back
 * with mutagen, ffprobe and ffmpeg, so that assertions rest on programs other than the code under
 * test. The ffmpeg and ffprobe calls share one helper that records a failed run as a gtest failure
 * and still returns what was printed, while the Python script goes through VLTest::runPython. The
 * readers turn that output into a JSON object or a string, and output that does not parse becomes
 * an empty object. No state is kept between calls; a file just has to exist before it is read.
 */
#include "VLTestMedia.h"

#include "VLTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Blocks until the program ends, for at most two minutes. The checks are EXPECT and not ASSERT
// because gtest's ASSERT macros need a function returning void, so after a failure the caller goes
// on with whatever was printed.
QByteArray runTestMediaTool(const QString &program, const QStringList &arguments)
{
    // The arguments reach the program without a shell, so spaces in paths and the signs in filter
    // strings need no quoting.
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(120000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": "
                                     << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// Prints one JSON object for the path in sys.argv[1]. A file without an ID3 header gives null
// frames and no version. The size search starts after the two opening bytes and steps from segment
// to segment: a length counts its own two bytes but not the two of the marker, so a segment at 2
// with length 16 leads to 2 + 2 + 16 = 20. An ID3v1 tag is looked for in the last 128 bytes.
const char *const MutagenDumpScript = R"PY(
import json, sys, io
path = sys.argv[1]
out = {}
if path.lower().endswith('.mp3'):
    from mutagen.id3 import ID3, ID3NoHeaderError
    try:
        tags = ID3(path)
        out['version'] = tags.version[1]
        frames = []
        for f in tags.values():
            entry = {'id': f.FrameID}
            if hasattr(f, 'text'):
                entry['text'] = [str(t) for t in f.text]
                if hasattr(f, 'encoding'):
                    entry['encoding'] = int(f.encoding)
            if f.FrameID == 'APIC':
                entry['type'] = int(f.type)
                entry['mime'] = f.mime
                entry['size'] = len(f.data)
                if f.data[:2] == b'\xff\xd8':
                    # The JPEG's size from its start-of-frame marker.
                    d = f.data; i = 2
                    while i < len(d):
                        marker = d[i + 1]; length = int.from_bytes(d[i + 2:i + 4], 'big')
                        if marker in (0xc0, 0xc1, 0xc2):
                            entry['height'] = int.from_bytes(d[i + 5:i + 7], 'big')
                            entry['width'] = int.from_bytes(d[i + 7:i + 9], 'big')
                            break
                        i += 2 + length
            frames.append(entry)
        out['frames'] = frames
    except ID3NoHeaderError:
        out['frames'] = None
    with open(path, 'rb') as fh:
        fh.seek(-128, 2)
        out['id3v1'] = fh.read(3) == b'TAG'
else:
    from mutagen.mp4 import MP4
    m = MP4(path)
    items = {}
    covers = []
    for key, value in (m.tags or {}).items():
        if key == 'covr':
            for c in value:
                covers.append({'format': int(c.imageformat), 'size': len(c)})
        elif key.startswith('----'):
            items[key] = [bytes(v).decode('utf-8', 'replace') for v in value]
        else:
            items[key] = [str(v) for v in value]
    out['items'] = items
    out['covers'] = covers
print(json.dumps(out))
)PY";

} // namespace

namespace VLTestMedia {

// Without -y ffmpeg would ask before replacing an existing file. The log level leaves stderr to
// real errors, which end up in the failure message.
void runFFmpeg(const QStringList &arguments)
{
    runTestMediaTool(QStringLiteral("ffmpeg"),
                     QStringList{QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error")} +
                         arguments);
}

// ffmpeg applies options to the next file named, so the order matters: tone input, extra
// arguments, codec, output path. Extra arguments may therefore open with a second input, such as a
// lavfi picture source.
QString makeTone(const QString &folder, const QString &fileName, const QStringList &extraArguments)
{
    const QString path = QDir(folder).filePath(fileName);
    const QString extension = QFileInfo(fileName).suffix().toLower();
    QStringList arguments{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                          QStringLiteral("sine=frequency=440:duration=3")};
    arguments += extraArguments;
    if (extension == QLatin1String("mp3")) {
        arguments += {QStringLiteral("-c:a"), QStringLiteral("libmp3lame")};
        // A caller that sets its own tag version keeps it; otherwise version 3 is asked for.
        if (!extraArguments.contains(QStringLiteral("-id3v2_version")))
            arguments += {QStringLiteral("-id3v2_version"), QStringLiteral("3")};
    } else {
        arguments += {QStringLiteral("-c:a"), QStringLiteral("aac")};
    }
    arguments += path;
    runFFmpeg(arguments);
    return path;
}

// The colour source has no end, so one frame is requested to make ffmpeg stop. Blue at 1000 by 600
// becomes "color=c=blue:s=1000x600".
QString makeJPEG(const QString &folder, const QString &fileName, int width, int height, const QString &colour)
{
    const QString path = QDir(folder).filePath(fileName);
    runFFmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
               QStringLiteral("color=c=%1:s=%2x%3").arg(colour).arg(width).arg(height),
               QStringLiteral("-frames:v"), QStringLiteral("1"), path});
    return path;
}

QJsonObject mutagenTags(const QString &path)
{
    return QJsonDocument::fromJson(VLTest::runPython(QString::fromUtf8(MutagenDumpScript), {path})).object();
}

QJsonObject ffprobe(const QString &path)
{
    return QJsonDocument::fromJson(
               runTestMediaTool(QStringLiteral("ffprobe"),
                                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-print_format"),
                                 QStringLiteral("json"), QStringLiteral("-show_format"),
                                 QStringLiteral("-show_streams"), QStringLiteral("-show_chapters"), path}))
        .object();
}

// The packets are copied and not encoded again, so rewriting tags around the same audio leaves the
// sum unchanged. Mapping 0:a keeps cover pictures and video out of it.
QString audioPacketsMD5(const QString &path)
{
    return QString::fromUtf8(runTestMediaTool(QStringLiteral("ffmpeg"),
                                              {QStringLiteral("-loglevel"), QStringLiteral("error"),
                                               QStringLiteral("-i"), path, QStringLiteral("-map"),
                                               QStringLiteral("0:a"), QStringLiteral("-c"), QStringLiteral("copy"),
                                               QStringLiteral("-f"), QStringLiteral("md5"), QStringLiteral("-")}))
        .trimmed();
}

// QDir::Hidden adds hidden files to the ordinary ones, so the leading dot has to be filtered for
// afterwards.
QStringList hiddenFiles(const QString &folder)
{
    return QDir(folder).entryList(QDir::Hidden | QDir::Files | QDir::NoDotAndDotDot).filter(QRegularExpression(QStringLiteral("^\\.")));
}

} // namespace VLTestMedia
