/*
 * Derives file names and paths as plain strings; the disk is touched only to list a directory when
 * looking for name clashes. Clash checks compare normalised, case-folded keys, while the names
 * returned keep their own spelling. The two sanitizers serve different targets: the local one
 * replaces a few characters, and the online one drops many and follows a user default that is read
 * at each call. Path functions work on components, without resolving links or "..".
 */
#include "VLStringFileNames.h"

#include "VLCharacterSet.h"

#include "platform/VLUserDefaults.h"

#include <QDir>
#include <QSet>

#include <algorithm>

namespace {

constexpr qsizetype MaximumOnlineBaseNameLength = 50;

// A file name split at the dot of its extension. A leading dot starts a hidden name, not an extension,
// and a name ending with a dot has no extension.
struct SplitName
{
    QStringView base;
    QStringView extension; // empty when there is none
};

// Splits at the last dot of the last path component: "archive.tar.gz" gives "archive.tar" and
// "gz", while ".profile" and "dir.d/file" stay whole. The views point into the name, which must
// outlive the result.
SplitName splitExtension(QStringView name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    const qsizetype nameStart = name.lastIndexOf(u'/') + 1;
    if (dot <= nameStart || dot == name.size() - 1)
        return {name, {}};
    return {name.first(dot), name.sliced(dot + 1)};
}

QString joinedName(QString base, QStringView extension)
{
    if (!extension.isEmpty()) {
        base.append(QLatin1Char('.'));
        base.append(extension);
    }
    return base;
}

QString comparisonKey(const QString &name)
{
    // Composed and decomposed forms of an accented letter are different strings, so they are
    // normalised before case folding lets them compare equal.
    return name.normalized(QString::NormalizationForm_C).toCaseFolded();
}

QString separatorForStyle(qint64 style)
{
    switch (style) {
    case 0:
        return QStringLiteral("-");
    case 1:
        return QStringLiteral("_");
    default:
        return {};
    }
}

// Control, illegal and line-break characters, and those that servers or web addresses do not take well.
const VLCharacterSet &charactersRemovedFromOnlineNames()
{
    static const VLCharacterSet set = [] {
        VLCharacterSet s = VLCharacterSet::controlCharacterSet();
        s.insertSet(VLCharacterSet::illegalCharacterSet());
        s.insertSet(VLCharacterSet::newlineCharacterSet());
        s.insertCharactersInString(u"~#'\"\u201D\u201C\u2019\u2018?&,`");
        return s;
    }();
    return set;
}

// The path's components; a leading "/" is a component of its own. Empty components (from "//" or a
// trailing "/") are dropped.
QStringList pathComponents(const QString &path)
{
    QStringList components;
    if (path.startsWith(QLatin1Char('/')))
        components.append(QStringLiteral("/"));
    components.append(path.split(QLatin1Char('/'), Qt::SkipEmptyParts));
    return components;
}

void appendPathComponent(QString &path, QStringView component)
{
    // Slashes are stripped from both ends of the component, so "/" alone adds nothing and an
    // absolute component cannot restart the path.
    while (component.startsWith(u'/'))
        component = component.sliced(1);
    while (component.endsWith(u'/'))
        component.chop(1);
    if (component.isEmpty())
        return;
    // The size test keeps a root path "/" from being chopped to nothing, which would make the
    // result relative.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // An empty path gets no separator, so the result stays relative; the root already ends with
    // one.
    if (!path.isEmpty() && path != QLatin1String("/"))
        path.append(QLatin1Char('/'));
    path.append(component);
}

} // namespace

namespace VLString {

QString makeFilenameUniqueInDirectory(const QString &name, const QString &directory)
{
    QSet<QString> taken;
    // Hidden and system entries are listed too, since they occupy names as well. A directory that
    // does not exist lists as empty, so the name comes back unchanged.
    const auto entries =
        QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries)
        taken.insert(comparisonKey(entry));
    if (!taken.contains(comparisonKey(name)))
        return name;
    const SplitName split = splitExtension(name);
    // The listing is finite, so a free number is always reached. With "report.txt" and "Report
    // 1.txt" present, "Report.txt" becomes "Report 2.txt". No file is created here; the answer
    // reflects the listing above.
    for (qint64 counter = 1;; ++counter) {
        const QString candidate =
            joinedName(split.base.toString() + QLatin1Char(' ') + QString::number(counter), split.extension);
        if (!taken.contains(comparisonKey(candidate)))
            return candidate;
    }
}

bool isFilenameTakenInDirectory(const QString &name, const QString &directory, const QString &except)
{
    const QString key = comparisonKey(name);
    const auto entries =
        QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // The exception is matched by exact spelling, before the keys are compared, so an item "notes"
    // can be renamed to "Notes" without clashing with itself.
    return std::any_of(entries.cbegin(), entries.cend(),
                       [&](const QString &entry) { return entry != except && comparisonKey(entry) == key; });
}

QString stringSanitizedForFileName(const QString &receiver)
{
    const QString trimmed = receiver.trimmed();
    const VLCharacterSet newlines = VLCharacterSet::newlineCharacterSet();
    QString name;
    name.reserve(trimmed.size());
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        if (newlines.contains(c.unicode()))
            break;
        // Only a dot in first place is replaced, so "..a" becomes "-.a".
        const bool replaced = c == u'/' || c == u':' || c == u'~' || (i == 0 && c == u'.');
        name.append(replaced ? QChar(u'-') : c);
    }
    // Cutting at a line break can expose new trailing spaces that the first trim did not see:
    // "Title \nmore" leaves "Title ". The result can be empty.
    const VLCharacterSet whitespace = VLCharacterSet::whitespaceCharacterSet();
    qsizetype start = 0;
    qsizetype end = name.size();
    while (start < end && whitespace.contains(name[start].unicode()))
        ++start;
    while (end > start && whitespace.contains(name[end - 1].unicode()))
        --end;
    return name.sliced(start, end - start);
}

QString stringSanitizedForOnlineFileName(const QString &receiver)
{
    const qint64 style = VLUserDefaults::standardUserDefaults().integerForKey(GeneratedFilenameStyleKey);
    if (style == 3)
        return receiver;
    const QString separator = separatorForStyle(style);
    const VLCharacterSet &removed = charactersRemovedFromOnlineNames();
    const SplitName split = splitExtension(receiver);

    QString base;
    base.reserve(split.base.size());
    qsizetype length = 0;
    // Steps by whole code points, so a surrogate pair is tested against the set as one character
    // and kept or dropped as a unit.
    for (qsizetype i = 0; i < split.base.size(); i += length) {
        const char32_t c = VLCharacterSet::codePointAt(split.base, i, &length);
        if (removed.contains(c))
            continue;
        if (c == U' ')
            base.append(separator);
        else
            base.append(split.base.sliced(i, length));
    }
    // The limit counts UTF-16 units of the base alone, after removal and replacement; the
    // extension comes on top.
    if (base.size() > MaximumOnlineBaseNameLength) {
        // Never keep half of a surrogate pair.
        const bool splitsPair = base[MaximumOnlineBaseNameLength - 1].isHighSurrogate() &&
                                base[MaximumOnlineBaseNameLength].isLowSurrogate();
        base.truncate(MaximumOnlineBaseNameLength - (splitsPair ? 1 : 0));
    }
    const QString name = joinedName(base, split.extension);
    // Lower-casing covers the extension too: "My Photo.JPG" becomes "my-photo.jpg" in style 0 and
    // "my_photo.jpg" in style 1, but "MyPhoto.JPG" in style 2.
    return style == 0 || style == 1 ? name.toLower() : name;
}

QString onlineFilenameSeparator()
{
    return separatorForStyle(VLUserDefaults::standardUserDefaults().integerForKey(GeneratedFilenameStyleKey));
}

QString relativePathFromPath(const QString &receiver, const QString &targetPath)
{
    if (!targetPath.startsWith(QLatin1Char('/')))
        return targetPath;
    const QStringList base = pathComponents(receiver);
    const QStringList target = pathComponents(targetPath); // a trailing "/" of the target drops out here
    qsizetype common = 0;
    // For base "/a/b/c" and target "/a/d/e.txt" the root and "a" are common. The base has two
    // components left, giving "../../d/e.txt". Equal paths give an empty string.
    while (common < base.size() && common < target.size() &&
           (base[common] == QLatin1String("/") || base[common] == target[common]))
        ++common;
    QStringList relative;
    for (qsizetype i = common; i < base.size(); ++i)
        relative.append(QStringLiteral(".."));
    relative.append(target.mid(common));
    return stringByAppendingPathComponents(QString(), relative);
}

QString stringByAppendingPathComponents(const QString &receiver, const QStringList &components)
{
    QString path = receiver;
    for (const QString &component : components)
        appendPathComponent(path, component);
    return path;
}

bool hasNamespacePrefix(const QString &receiver, const QString &prefix)
{
    // The strict size test makes the index valid. With prefix "dc", "dc:title" matches, but "dc"
    // and "dcterms:x" do not.
    return receiver.size() > prefix.size() && receiver.startsWith(prefix) && receiver[prefix.size()] == u':';
}

bool containsEmailAddress(const QString &receiver)
{
    const qsizetype at = receiver.indexOf(QLatin1Char('@'));
    return at > 0 && at < receiver.size() - 1;
}

} // namespace VLString
