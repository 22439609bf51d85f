#pragma once

#include "servers/VLFTPListTime.h"

#include <QByteArrayView>

#include <optional>

// What one line of a folder listing says of its entry. The name points into the line, so it lives only as
// long as the listing's bytes.
struct VLFTPListLine
{
    QByteArrayView name;
    // Set for folders and for symbolic links (a link may lead to a folder).
    bool mayBeDirectory = false;
    std::optional<qint64> size;
    // Seconds from 1970-01-01 00:00 UTC.
    std::optional<qint64> time;
};

// Reads one line of a folder listing in any of the layouts FTP servers write: EPLF ("+" facts, a TAB,
// the name), the UNIX long listing with its NetWare and NetPresenz variants, VMS ("NAME.EXT;1 ..."), and
// MS-DOS as Windows servers write it. Lines of other kinds ("total 12", VMS headers) describe nothing.
class VLFTPListLineParser
{
public:
    explicit VLFTPListLineParser(const VLFTPListTime &time);

    // The entry the line describes; none for a line that describes none or ends early.
    std::optional<VLFTPListLine> parseFTPListLine(QByteArrayView line) const;

private:
    static std::optional<VLFTPListLine> parseEPLF(QByteArrayView line);
    std::optional<VLFTPListLine> parseUNIX(QByteArrayView line) const;
    static std::optional<VLFTPListLine> parseVMS(QByteArrayView line, qsizetype semicolon);
    static std::optional<VLFTPListLine> parseDOS(QByteArrayView line);
    // The UNIX date's last field: "3:26" or "03:26" in a guessed year, or the year; false when too short.
    bool readTimeOrYear(QByteArrayView field, int month, VLFTPListTime::Number day,
                        std::optional<qint64> *time) const;

    VLFTPListTime m_time;
};
