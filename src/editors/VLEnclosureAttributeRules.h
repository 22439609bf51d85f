#pragma once

#include "model/VLValidationErrors.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

class VLiTunesItemAttributes;

// What the enclosure pane decides about files, answers and tags, worked out without a window: the MIME
// type of a local file, the type an enclosure address decides over its server's, an episode's duration
// in hours, minutes and seconds, which files and folders the pane takes, what an application folder says
// of itself, and which error the section's warning button explains.
namespace VLEnclosureAttributeRules {

inline const QString PDFType = QStringLiteral("application/pdf");
// The type podcast directories expect of electronic books.
inline const QString EPUBType = QStringLiteral("document/x-epub");
inline const QString UnknownType = QStringLiteral("application/octet-stream");

// The MIME type of a local file by its name: PDF and EPUB first, else the type its extension has, else
// application/octet-stream. The file is not read.
QString mimeTypeForFile(const QString &path);

// The type of an enclosure fetched from the web: "m4a" and "m4b" give "audio/x-" and the extension as the
// address writes it, "m4v" gives "video/x-m4v" (in any letter case), else the server's type.
QString webMIMEType(const QUrl &enclosureURL, const QString &serverType);

// The total length a "Content-Range" answer names ("bytes 0-0/1234"); none when it is unknown ("*") or
// the header is no byte range.
std::optional<quint64> totalOfContentRange(const QByteArray &contentRange);

struct Duration
{
    quint64 hours = 0;
    quint64 minutes = 0;
    quint64 seconds = 0;
    bool operator==(const Duration &) const = default;
};
// A media length in seconds cut to whole seconds and split; none for a length that is no time (negative,
// infinite or not a number).
std::optional<Duration> durationOfSeconds(double seconds);
// Copies the duration onto the item's podcast duration through its undoable setters, giving the item a
// duration first when it has none.
void applyDuration(VLiTunesItemAttributes &attributes, const Duration &duration);

// --- Folders. Packages here are application folders: a folder whose name ends ".app" with a
// "Contents/Info.plist" that reads as a dictionary.
bool isApplicationBundle(const QString &path);
// The pane takes any file that is not a folder; a folder only in an appcast, and only an application.
bool shouldAcceptEnclosureFile(const QString &path, bool usesSparkle);
// What the Fetch Attributes from File dialog lets the user choose or open: every file; folders stay
// navigable, except that an application folder counts as a file in an appcast and is shut elsewhere.
bool fileDialogShouldEnable(const QString &path, bool usesSparkle);

struct ApplicationInfo
{
    // An application folder, as isApplicationBundle says.
    bool isApplication = false;
    // The folder's name without ".app" (applicationDisplayName).
    QString displayName;
    // "CFBundleVersion" and "CFBundleShortVersionString"; empty when missing or not text.
    QString version;
    QString shortVersionString;
    // The short version, else the version.
    QString releaseVersion() const { return shortVersionString.isEmpty() ? version : shortVersionString; }
    // "<name> <release version>"; empty without either version.
    QString title() const;
};
// The folder's name without ".app".
QString applicationDisplayName(const QString &path);
// What the application folder's Info.plist says; only the name when the list cannot be read, is too
// large or is no dictionary.
ApplicationInfo applicationInfo(const QString &path);
// The archive's default name: "<name>_<short version, else version>.zip" for an application, else
// "<name>.zip".
QString defaultArchiveName(const QString &path);

// --- Tags written into an episode's media file.
struct TagSources
{
    QString itemTitle;
    QString itemITunesAuthor;
    QString feedITunesAuthor;
    QString itemAuthor;
    QString feedTitle;
    // The editor dates the item itself on save.
    bool autoUpdatePubDate = false;
    int currentYear = 0;
};
struct TagValues
{
    QString name;
    // The first non-empty of the item's podcast author, the feed's podcast author and the item's author.
    QString artist;
    QString album;
    // 0: not written.
    qint64 year = 0;
    QString genre;
};
TagValues tagValues(const TagSources &sources);

// --- The section's warning button: the errors under "enclosure" and "enclosureUpload".
inline const QString ErrorDomain = QStringLiteral("Item Enclosure");
constexpr qint64 MultipleErrorsCode = 10001;
int enclosureErrorCount(const VLValidationErrors &itemErrors);
// The one error itself, else a summary that tells the count; null without errors.
VLError enclosureErrorToShow(const VLValidationErrors &itemErrors);

} // namespace VLEnclosureAttributeRules
