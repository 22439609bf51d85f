/*
 * Splits a listing into lines and turns each readable one into a VLRemoteFile map, dropping the
 * others. The first byte that is neither a space nor a line end decides how the whole listing is
 * read: a digit sends it to the MS-DOS reader here, anything else to one VLFTPListLineParser
 * shared by the lines. Both ways use the same splitting, name check and decoding, but the first
 * leaves out a size or date it lacks, while the second fills in 0 and 1970.
 */
#include "servers/VLFTPListingParser.h"

#include "feedxml/VLXMLDateExtensions.h"
#include "servers/VLFTPLineCursor.h"
#include "servers/VLFTPListLineParser.h"

namespace {

bool isLineEnd(char byte)
{
    return byte == '\n' || byte == '\r';
}

// Calls `lineFound` with every line that is not empty, without its line end.
template <typename Function> void forEachLine(QByteArrayView data, Function lineFound)
{
    qsizetype start = 0;
    // Runs one step past the last byte, so a final line without a line end is delivered too. In
    // "a\r\nb" the gap between CR and LF is empty and is passed over.
    for (qsizetype i = 0; i <= data.size(); ++i) {
        if (i < data.size() && !isLineEnd(data[i]))
            continue;
        if (i > start)
            lineFound(data.sliced(start, i - start));
        start = i + 1;
    }
}

bool startsWithDigit(QByteArrayView data)
{
    for (const char byte : data) {
        if (byte != ' ' && !isLineEnd(byte))
            return byte >= '0' && byte <= '9';
    }
    return false;
}

bool isUsableName(QByteArrayView name)
{
    return !name.isEmpty() && !name.contains('\0');
}

QString nameFromBytes(QByteArrayView name)
{
    return name.isValidUtf8() ? QString::fromUtf8(name) : QString::fromLatin1(name);
}

QVariantMap entryFromLine(const VLFTPListLine &line)
{
    return {
        {VLRemoteFile::FilenameKey, nameFromBytes(line.name)},
        {VLRemoteFile::FileSizeKey, line.size.value_or(0)},
        {VLRemoteFile::DateModifiedKey, QDateTime::fromSecsSinceEpoch(line.time.value_or(0), Qt::UTC)},
        {VLRemoteFile::FileTypeKey,
         line.mayBeDirectory ? VLRemoteFile::FileTypeDirectory : VLRemoteFile::FileTypeRegular},
    };
}

} // namespace

VLRemoteFileList VLFTPListingParser::parseDirectoryListing(const QByteArray &data, const QDateTime &now)
{
    if (startsWithDigit(data))
        return parseDOSListing(data);
    const VLFTPListLineParser parser{VLFTPListTime(now)};
    VLRemoteFileList entries;
    // The entry's name points into data, which stays alive here; entryFromLine makes a QString of
    // it before the line is left.
    forEachLine(data, [&](QByteArrayView line) {
        const std::optional<VLFTPListLine> entry = parser.parseFTPListLine(line);
        if (entry && isUsableName(entry->name))
            entries.append(entryFromLine(*entry));
    });
    return entries;
}

VLRemoteFileList VLFTPListingParser::parseDOSListing(const QByteArray &data)
{
    VLRemoteFileList entries;
    forEachLine(data, [&](QByteArrayView line) {
        VLFTPLineCursor cursor(line);
        QByteArrayView date;
        QByteArrayView time;
        QByteArrayView kind;
        if (!cursor.skipRun(' ') || !cursor.take(' ', &date) || !cursor.skipRun(' ') ||
            !cursor.take(' ', &time) || !cursor.skipRun(' ') || !cursor.take(' ', &kind) ||
            !cursor.skipRun(' ') || !isUsableName(cursor.rest()))
            return;
        QVariantMap entry{{VLRemoteFile::FilenameKey, nameFromBytes(cursor.rest())}};
        if (kind.compare("<DIR>", Qt::CaseInsensitive) == 0) {
            entry.insert(VLRemoteFile::FileTypeKey, VLRemoteFile::FileTypeDirectory);
        } else {
            entry.insert(VLRemoteFile::FileTypeKey, VLRemoteFile::FileTypeRegular);
            // A word that is neither <DIR> nor a number still gives a regular file, just without a
            // size.
            if (const std::optional<qint64> size = VLFTPLineCursor::number(kind))
                entry.insert(VLRemoteFile::FileSizeKey, *size);
        }
        // Joined with exactly two spaces, however wide the gap in the line was.
        const QDateTime modified = VLXMLDateExtensions::dateWithDOSFormatString(
            QString::fromLatin1(date) + QLatin1String("  ") + QString::fromLatin1(time));
        if (modified.isValid())
            entry.insert(VLRemoteFile::DateModifiedKey, modified);
        entries.append(entry);
    });
    return entries;
}
