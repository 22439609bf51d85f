/*
 * Turns a feed file that is only a link in the library into a real file there, by moving or
 * copying the file the link leads to. The outside file is found first, then placed under a
 * temporary name beside the link, and then renamed over it. Only after that rename may the outside
 * name be removed, so a failure at an earlier step leaves both the link and the outside file in
 * place.
 */
#include "VLFeedUnlinker.h"

#include "model/VLFeed.h"
#include "model/VLFileManager.h"
#include "platform/VLAlert.h"
#include "platform/VLLog.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString unlinkerTr(const char *text)
{
    return QCoreApplication::translate("VLFeedUnlinker", text);
}

void showUnlinkAlert(const QString &message, const VLError &error)
{
    VLAlert{message, error.localizedDescription(), {unlinkerTr("OK")}}.runModal();
}

QByteArray unlinkerPathBytes(const QString &path)
{
    return QFile::encodeName(path);
}

// Copies the bytes of one open file into another, whole.
bool copyFileContents(int from, int to)
{
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(from, buffer, sizeof buffer);
        if (count == 0)
            return true;
        if (count < 0) {
            // A signal interrupted the call before it transferred data; the same read is tried
            // again.
            if (errno == EINTR)
                continue;
            return false;
        }
        // A write may take fewer bytes than asked. If 100 were read and 60 written, the next round
        // writes the remaining 40 from offset 60.
        for (ssize_t written = 0; written < count;) {
            const ssize_t step = ::write(to, buffer + written, size_t(count - written));
            if (step < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            written += step;
        }
    }
}

// A complete copy of the file at a new path, created exclusively, with the file's permission bits.
bool copyFileExclusively(const QString &source, const QString &destination, VLError *error)
{
    const QString description = unlinkerTr("The file “%1” couldn't be copied.").arg(QFileInfo(source).fileName());
    const int from = ::open(unlinkerPathBytes(source).constData(), O_RDONLY | O_CLOEXEC);
    if (from < 0) {
        VLError::set(error, VLError::fromErrno(errno, description));
        return false;
    }
    struct stat status {};
    ::fstat(from, &status);
    const int to = ::open(unlinkerPathBytes(destination).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          status.st_mode & 07777);
    // Nothing is unlinked on this path: with O_EXCL the open also fails when the name is already
    // taken, and that file is not ours to remove.
    if (to < 0) {
        VLError::set(error, VLError::fromErrno(errno, description));
        ::close(from);
        return false;
    }
    // The copy is flushed to disk before it counts as complete, since the caller goes on to
    // replace the link and may remove the source.
    const bool copied = copyFileContents(from, to) && ::fsync(to) == 0;
    // Kept now because the close calls below may overwrite errno.
    const int copyErrno = errno;
    ::close(from);
    // The close stands first so that it runs even after a failed copy. Its own failure also makes
    // the copy fail, as a delayed write error can surface there.
    if (::close(to) != 0 || !copied) {
        VLError::set(error, VLError::fromErrno(copied ? errno : copyErrno, description));
        ::unlink(unlinkerPathBytes(destination).constData());
        return false;
    }
    return true;
}

} // namespace

// The link's path is taken once, here. Without a feed it stays empty, and findOutsideFile then
// refuses.
VLFeedUnlinker::VLFeedUnlinker(std::shared_ptr<VLFeed> feed) : m_feed(std::move(feed))
{
    if (m_feed)
        m_linkPath = m_feed->velmorAbsoluteFilename();
}

// Returns true once the library holds the real file, even if removing the outside file or creating
// the alias fails afterwards. Each false return comes with an alert and leaves the link as it was.
bool VLFeedUnlinker::unlinkFeed(qint64 unlinkFeedAction, bool createAlias)
{
    QString outsidePath;
    VLError error;
    if (!findOutsideFile(&outsidePath, &error)) {
        VLLog::log("Error removing alias file at %@: %@", m_linkPath, error);
        showUnlinkAlert(unlinkerTr("The feed could not be unlinked because an error occurred."), error);
        return false;
    }
    // Any action other than CopyFile is carried out as a move.
    const bool move = unlinkFeedAction != CopyFile;
    const QString placed = placeFileBesideLink(outsidePath, move, &error);
    if (placed.isEmpty()) {
        showUnlinkAlert(unlinkerTr("An error occurred unlinking the feed."), error);
        return false;
    }
    // The one step that replaces the link: until here the feed reads the outside file through it.
    if (::rename(unlinkerPathBytes(placed).constData(), unlinkerPathBytes(m_linkPath).constData()) != 0) {
        // The error is built before the temporary file is removed, because that call may change
        // errno.
        error = VLError::fromErrno(errno, unlinkerTr("The link “%1” couldn't be replaced.")
                                              .arg(QFileInfo(m_linkPath).fileName()));
        ::unlink(unlinkerPathBytes(placed).constData());
        VLLog::log("Error removing alias file at %@: %@", m_linkPath, error);
        showUnlinkAlert(unlinkerTr("The feed could not be unlinked because an error occurred."), error);
        return false;
    }
    if (!move)
        return true;

    // The library holds the file now; only then does the outside name go.
    if (::unlink(unlinkerPathBytes(outsidePath).constData()) != 0) {
        VLLog::log("Error removing moved file at %@: %@", outsidePath,
                   VLError::fromErrno(errno, unlinkerTr("The original file couldn't be removed.")));
        // The unlinking itself has succeeded, so this is only logged. No alias is tried either:
        // the outside name is still taken, and symlink does not replace an existing file.
        return true;
    }
    // The alias points the other way from the old link: it stands at the outside path and leads
    // into the library. Its target is absolute because a relative one would be resolved from the
    // alias's own folder.
    if (createAlias &&
        ::symlink(unlinkerPathBytes(QFileInfo(m_linkPath).absoluteFilePath()).constData(),
                  unlinkerPathBytes(outsidePath).constData()) != 0) {
        error = VLError::fromErrno(errno, unlinkerTr("The alias “%1” couldn't be created.")
                                              .arg(QFileInfo(outsidePath).fileName()));
        VLLog::log("Error creating alias file at %@: %@", outsidePath, error);
        showUnlinkAlert(
            unlinkerTr("The file has been moved successfully, but the alias to the new file could not be created."),
            error);
    }
    return true;
}

// Sets the path only on success. It is the canonical one: if the link leads to a second link and
// that one to the file, the file's own path is returned, so that a move acts on the file and not
// on the link between.
bool VLFeedUnlinker::findOutsideFile(QString *outsidePath, VLError *error) const
{
    const auto refuse = [error](const QString &reason) {
        VLError::set(error, VLError::withDescription(VLFeed::ErrorDomain, 0, reason));
        return false;
    };
    if (!m_feed || m_linkPath.isEmpty() || !VLFileManager::isAliasAtURL(QUrl::fromLocalFile(m_linkPath)))
        return refuse(unlinkerTr("The feed's file in the library is not a link."));
    const QUrl original = VLFileManager::originalURLForAliasAtURL(QUrl::fromLocalFile(m_linkPath), error);
    if (original.isEmpty())
        return false;
    // Only a feed file is brought in: a link changed to lead to a folder or a device must stay a link.
    const QFileInfo info(original.toLocalFile());
    if (!info.isFile())
        return refuse(unlinkerTr("The link does not lead to the feed's file."));
    *outsidePath = info.canonicalFilePath();
    return true;
}

// The temporary name lies in the link's own folder, so the later rename stays within one directory
// and replaces the link in a single step. For a link named feed.xml it is ".feed.xml." followed by
// a new UUID.
QString VLFeedUnlinker::placeFileBesideLink(const QString &outsidePath, bool move, VLError *error) const
{
    const QFileInfo link(m_linkPath);
    const QString placed = link.absolutePath() + QStringLiteral("/.") + link.fileName() + u'.' +
                           QUuid::createUuid().toString(QUuid::WithoutBraces);
    // A move on one file system gives the file a second name (created exclusively, like the copy); the
    // outside name goes only after the rename over the link.
    if (move && ::link(unlinkerPathBytes(outsidePath).constData(), unlinkerPathBytes(placed).constData()) == 0)
        return placed;
    // Also reached by a move whose hard link failed, for instance because the outside file is on
    // another file system. The caller then removes the outside file just as it does after a hard
    // link.
    return copyFileExclusively(outsidePath, placed, error) ? placed : QString();
}
