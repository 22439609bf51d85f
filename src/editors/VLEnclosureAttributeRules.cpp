/*
 * Answers questions about enclosures with free functions that keep no state between calls: MIME
 * types, sizes and durations, application bundles, audio tags and the error to show. The bundle
 * functions rest on applicationInfo, which reads a folder's property list anew on each call.
 * Unusable input gives an empty value, a fallback or nullopt instead of an exception.
 */
#include "VLEnclosureAttributeRules.h"

#include "feedxml/VLiTunesDuration.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "platform/VLPropertyList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>

#include <cmath>

namespace VLEnclosureAttributeRules {

namespace {

// An application's Info.plist is a few kilobytes; anything much larger is not one.
constexpr qint64 MaximumInfoListSize = 1024 * 1024;

QString infoListPath(const QString &path)
{
    return QDir(path).filePath(QStringLiteral("Contents/Info.plist"));
}

// Gives an empty map when the file is absent, too large, unreadable or not a dictionary at its
// root. The error is dropped, since applicationInfo only needs to know whether there is anything
// in the map.
QVariantMap infoDictionary(const QString &path)
{
    const QFileInfo info(infoListPath(path));
    if (!info.isFile() || info.size() > MaximumInfoListSize)
        return {};
    VLError error;
    const QVariant list = VLPropertyList::propertyListFromFile(info.filePath(), &error);
    return list.metaType().id() == QMetaType::QVariantMap ? list.toMap() : QVariantMap();
}

// A value of another type, such as a number, counts as absent and gives an empty text.
QString textValue(const QVariantMap &dictionary, const QString &key)
{
    const QVariant value = dictionary.value(key);
    return value.metaType().id() == QMetaType::QString ? value.toString().trimmed() : QString();
}

} // namespace

// cleanPath drops a trailing slash, which would leave the file name empty: "/Apps/Demo.app/" gives
// "Demo".
QString applicationDisplayName(const QString &path)
{
    QString name = QFileInfo(QDir::cleanPath(path)).fileName();
    if (name.endsWith(QLatin1String(".app"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

// Goes by the extension alone and does not read the contents. Types derived from PDF or EPUB are
// reduced to those two constants, and Qt's default type for unrecognised files becomes
// UnknownType.
QString mimeTypeForFile(const QString &path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    if (type.inherits(PDFType))
        return PDFType;
    if (type.inherits(QStringLiteral("application/epub+zip")))
        return EPUBType;
    if (!type.isValid() || type.isDefault() || type.name().isEmpty())
        return UnknownType;
    return type.name();
}

// For these audio and video extensions the URL outweighs the server: "show.m4a" gives audio/x-m4a
// whatever serverType says. Only the URL's path is examined, so a query after the name does not
// matter.
QString webMIMEType(const QUrl &enclosureURL, const QString &serverType)
{
    const QString extension = QFileInfo(enclosureURL.path()).suffix();
    if (extension.compare(QLatin1String("m4a"), Qt::CaseInsensitive) == 0 ||
        extension.compare(QLatin1String("m4b"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("audio/x-") + extension;
    if (extension.compare(QLatin1String("m4v"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("video/x-m4v");
    return serverType;
}

std::optional<quint64> totalOfContentRange(const QByteArray &contentRange)
{
    const QByteArray value = contentRange.trimmed();
    if (!value.startsWith("bytes "))
        return std::nullopt;
    const qsizetype slash = value.lastIndexOf('/');
    if (slash < 0)
        return std::nullopt;
    bool ok = false;
    const quint64 total = value.mid(slash + 1).trimmed().toULongLong(&ok);
    return ok ? std::optional<quint64>(total) : std::nullopt;
}

// Drops the fraction and splits the rest: 3725.9 becomes 3725, which is 1 hour, 62 - 60 = 2
// minutes and 5 seconds. Infinite, NaN and negative values are refused before the conversion to an
// unsigned integer.
std::optional<Duration> durationOfSeconds(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        return std::nullopt;
    const auto total = quint64(std::trunc(seconds));
    Duration duration;
    duration.hours = total / 3600;
    duration.minutes = total / 60 - duration.hours * 60;
    duration.seconds = total % 60;
    return duration;
}

// An existing duration object is filled in place, so others sharing it see the new values; one is
// created only when there is none.
void applyDuration(VLiTunesItemAttributes &attributes, const Duration &duration)
{
    if (!attributes.duration())
        attributes.setDuration(std::make_shared<VLiTunesDuration>());
    const std::shared_ptr<VLiTunesDuration> &itemDuration = attributes.duration();
    itemDuration->setHours(duration.hours);
    itemDuration->setMinutes(duration.minutes);
    itemDuration->setSeconds(duration.seconds);
}

bool isApplicationBundle(const QString &path)
{
    return applicationInfo(path).isApplication;
}

// Anything that is not a folder passes, even a path that does not exist. A folder passes only as
// an application bundle with usesSparkle set.
bool shouldAcceptEnclosureFile(const QString &path, bool usesSparkle)
{
    if (!QFileInfo(path).isDir())
        return true;
    return usesSparkle && isApplicationBundle(path);
}

// Unlike shouldAcceptEnclosureFile, this leaves ordinary folders enabled, so that the user can
// open them in the dialog.
bool fileDialogShouldEnable(const QString &path, bool usesSparkle)
{
    if (!QFileInfo(path).isDir())
        return true;
    // Every package here is an application, which an appcast may use.
    return usesSparkle || !isApplicationBundle(path);
}

QString ApplicationInfo::title() const
{
    if (releaseVersion().isEmpty())
        return {};
    return QStringLiteral("%1 %2").arg(displayName, releaseVersion());
}

// The display name is filled in for any path. The version fields are read only from a folder named
// .app, and it counts as an application only if its property list has entries.
ApplicationInfo applicationInfo(const QString &path)
{
    ApplicationInfo info;
    info.displayName = applicationDisplayName(path);
    const QFileInfo folder(path);
    if (!folder.isDir() || !folder.fileName().endsWith(QLatin1String(".app"), Qt::CaseInsensitive))
        return info;
    const QVariantMap dictionary = infoDictionary(path);
    info.isApplication = !dictionary.isEmpty();
    info.version = textValue(dictionary, QStringLiteral("CFBundleVersion"));
    info.shortVersionString = textValue(dictionary, QStringLiteral("CFBundleShortVersionString"));
    return info;
}

// An application "Demo" with release version 2.1 gives "Demo_2.1.zip". Other files keep their
// extension, so "notes.txt" gives "notes.txt.zip".
QString defaultArchiveName(const QString &path)
{
    const ApplicationInfo info = applicationInfo(path);
    if (info.isApplication && !info.releaseVersion().isEmpty())
        return QStringLiteral("%1_%2.zip").arg(info.displayName, info.releaseVersion());
    return info.displayName + QStringLiteral(".zip");
}

TagValues tagValues(const TagSources &sources)
{
    TagValues values;
    values.name = sources.itemTitle;
    // The first author that is not empty wins, in this order; if all are empty the artist keeps
    // its initial value.
    for (const QString *artist : {&sources.itemITunesAuthor, &sources.feedITunesAuthor, &sources.itemAuthor}) {
        if (!artist->isEmpty()) {
            values.artist = *artist;
            break;
        }
    }
    values.album = sources.feedTitle;
    values.year = sources.autoUpdatePubDate ? sources.currentYear : 0;
    values.genre = QStringLiteral("Podcast");
    return values;
}

int enclosureErrorCount(const VLValidationErrors &itemErrors)
{
    return int(VLValidation::errorsForKey(itemErrors, QStringLiteral("enclosure")).size() +
               VLValidation::errorsForKey(itemErrors, QStringLiteral("enclosureUpload")).size());
}

VLError enclosureErrorToShow(const VLValidationErrors &itemErrors)
{
    const int count = enclosureErrorCount(itemErrors);
    if (count == 0)
        return {};
    if (count == 1) {
        // The single error may be under either key, so the one without errors is passed over.
        for (const QString &key : {QStringLiteral("enclosure"), QStringLiteral("enclosureUpload")}) {
            const VLValidationErrors errors = VLValidation::errorsForKey(itemErrors, key);
            if (!errors.isEmpty())
                return errors.constBegin().value().value<VLError>();
        }
    }
    // Several errors are replaced by one summary that gives their number. The translation context
    // is part of the lookup, so changing that string would lose the existing translations.
    return VLError::withDescription(
        ErrorDomain, MultipleErrorsCode,
        QCoreApplication::translate("VLEnclosureEditController", "There are %1 errors with this enclosure.")
            .arg(count),
        QCoreApplication::translate("VLEnclosureEditController", "Expand the Enclosure view to review the errors."));
}

} // namespace VLEnclosureAttributeRules
