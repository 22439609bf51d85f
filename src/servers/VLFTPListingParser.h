#pragma once

#include "servers/VLServerConnection.h"

#include <QByteArray>
#include <QDateTime>

// Turns the bytes of an FTP folder listing into remote listing entries, in the order of the lines. The
// bytes come from the server and are not trusted: any line may be cut off or hold any byte. Names that are
// not UTF-8 are read as Latin-1, so one such name costs nothing else in the listing; a name with a NUL byte
// cannot name a file and gives no entry. Any of CR LF, LF or CR ends a line.
namespace VLFTPListingParser {

// A listing whose first line begins with a digit (the MS-DOS layout of Windows servers) goes to
// parseDOSListing; every other listing is read line by line in whichever layout each line has (see
// VLFTPListLineParser). Each entry has a name, a type, a size (0 when unlisted) and a date (1970-01-01 when
// unlisted). Dates listed without a year are placed against `now`.
VLRemoteFileList parseDirectoryListing(const QByteArray &data,
                                       const QDateTime &now = QDateTime::currentDateTimeUtc());

// MS-DOS lines: date, time, "<DIR>" or the size, then the name with its spaces. The date is read as the
// local time of VLXMLDateExtensions::dateWithDOSFormatString; an entry has no date when that cannot read it,
// and no size when it is a folder or its size is not a number.
VLRemoteFileList parseDOSListing(const QByteArray &data);

} // namespace VLFTPListingParser
