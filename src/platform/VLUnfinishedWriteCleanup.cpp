/*
 * Walks a folder tree depth first and deletes the files that pass a chain of tests: plain file,
 * old enough, then either a name the atomic writer knows as temporary or a copy that matches the
 * file beside it. Contents are read last, so a file is parsed only once its name, age and
 * neighbour fit. Each folder level takes its own time and keeps its own counts, which are added up
 * on the way back.
 */
#include "VLUnfinishedWriteCleanup.h"

#include "VLAtomicFileWriter.h"
#include "VLLog.h"
#include "VLPropertyList.h"
#include "VLXML.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A write takes far less; anything younger may still be under way.
constexpr qint64 MinimumLeftoverAgeSeconds = 60;
constexpr qsizetype OldSuffixLength = 6;

bool isPlainFile(const QFileInfo &info)
{
    return info.isFile() && !info.isSymLink();
}

// Six letters and digits as a random generator makes them. A word ("backup", "Backup", "BACKUP") is a name
// someone chose, and its file is kept.
bool isOldSuffix(QStringView suffix)
{
    if (suffix.size() != OldSuffixLength)
        return false;
    int lower = 0;
    int upper = 0;
    for (const QChar c : suffix) {
        if (c >= u'a' && c <= u'z')
            ++lower;
        else if (c >= u'A' && c <= u'Z')
            ++upper;
        else if (!(c >= u'0' && c <= u'9'))
            return false;
    }
    // "Backup" has one capital, in front, and five small letters, so it counts as a word; "bAckup"
    // has the same counts but starts small and passes as a suffix.
    const bool capitalizedWord = upper == 1 && suffix.at(0).isUpper() && lower == OldSuffixLength - 1;
    return lower != OldSuffixLength && upper != OldSuffixLength && !capitalizedWord;
}

// What the file holds: "plist", "xml:" and the root element's name, or nothing when it reads as neither.
QString kindOfFile(const QString &path)
{
    // Tried first, so a file that reads both as a property list and as XML is always "plist", for
    // the copy and the original alike.
    if (VLPropertyList::propertyListFromFile(path, nullptr).isValid())
        return QStringLiteral("plist");
    QFile file(path);
    if (file.size() > VLXMLDocument::MaximumDataSize || !file.open(QIODevice::ReadOnly))
        return {};
    const auto document = VLXMLDocument::documentWithData(file.readAll(), VLXMLDocument::Strict, nullptr);
    return document ? QStringLiteral("xml:") + document->rootElement().name() : QString();
}

bool isOldEnough(const QFileInfo &info, const QDateTime &now)
{
    // A modification time in the future gives a negative number of seconds, so such a file counts
    // as too young and stays.
    return info.lastModified().secsTo(now) >= MinimumLeftoverAgeSeconds;
}

} // namespace

namespace VLUnfinishedWriteCleanup {

bool isLeftoverCopy(const QString &folder, const QString &name)
{
    // "feed.xml.aB3dE9" has 15 characters, so the dot is expected at index 8 and the original is
    // "feed.xml". An index below 1 means the name is too short or has nothing before the dot;
    // testing that first keeps at() in range.
    const qsizetype dot = name.size() - OldSuffixLength - 1;
    if (dot < 1 || name.at(dot) != u'.' || !isOldSuffix(QStringView(name).mid(dot + 1)))
        return false;
    const QFileInfo copy(folder + u'/' + name);
    const QFileInfo original(folder + u'/' + name.left(dot));
    if (!isPlainFile(copy) || !isPlainFile(original))
        return false;
    const QString kind = kindOfFile(copy.filePath());
    // Two files that read as neither kind both give an empty text; without the first test they
    // would count as a match.
    return !kind.isEmpty() && kind == kindOfFile(original.filePath());
}

qint64 removeLeftoversInTree(const QString &folder)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    qint64 removed = 0;
    qint64 removedBelow = 0;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // isDir() follows links, so a linked folder must be ruled out here; it then fails
        // isPlainFile() below and is skipped.
        if (entry.isDir() && !entry.isSymLink()) {
            removedBelow += removeLeftoversInTree(entry.filePath());
            continue;
        }
        if (!isPlainFile(entry) || !isOldEnough(entry, now))
            continue;
        const QString name = entry.fileName();
        if ((VLAtomicFileWriter::isTemporaryFileName(name) || isLeftoverCopy(folder, name)) &&
            QFile::remove(entry.filePath()))
            ++removed;
    }
    // Only this folder's own removals are logged, since the calls for the folders below have
    // logged theirs.
    if (removed > 0)
        VLLog::log("Removed %ld unfinished temporary files in %@", removed, folder);
    return removed + removedBelow;
}

} // namespace VLUnfinishedWriteCleanup
