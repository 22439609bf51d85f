/*
 * Writes a file by way of a temporary neighbour: open() creates it in the target's folder, write()
 * appends to it, and commit() sets its mode, syncs it and renames it over the target. The folder's
 * descriptor stays open from open() to the end, so creation, rename and removal act on the same
 * folder even if its path changes meanwhile. Failures reported to the caller pass through fail(),
 * which discards the temporary file, so the writer must be opened again before it can write more.
 */
#include "VLAtomicFileWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The platform's codes for failed file writes, in VLErrorDomain::Cocoa.
constexpr qint64 AtomicWriteUnknownError = 512;
constexpr qint64 AtomicWriteNoPermissionError = 513;
constexpr qint64 AtomicWriteOutOfSpaceError = 640;

constexpr std::string_view TemporarySuffix = ".tmp";
constexpr int RandomPartLength = 8;
// The target's name is cut to this many bytes in the hidden name, which must stay below NAME_MAX.
constexpr qsizetype MaximumNamePartLength = 200;
constexpr int CreationAttempts = 100;

// A used-up quota counts as a full disk and a read-only file system as a missing permission.
qint64 atomicWriteErrorCode(int errnum)
{
    switch (errnum) {
    case EACCES:
    case EPERM:
    case EROFS:
        return AtomicWriteNoPermissionError;
    case ENOSPC:
    case EDQUOT:
        return AtomicWriteOutOfSpaceError;
    default:
        return AtomicWriteUnknownError;
    }
}

bool isAlphanumeric(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

QByteArray randomPart()
{
    static constexpr char Alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray part(RandomPartLength, Qt::Uninitialized);
    // sizeof counts the closing NUL, so one is taken off: bounded(62) gives 0 to 61, a letter or
    // digit that isTemporaryFileName() accepts.
    for (char &c : part)
        c = Alphabet[QRandomGenerator::global()->bounded(int(sizeof Alphabet - 1))];
    return part;
}

// The target's name, cut to fit into the temporary name between whole UTF-8 characters.
QByteArray namePart(const QByteArray &targetName)
{
    qsizetype length = qMin(targetName.size(), MaximumNamePartLength);
    // Bytes of the form 10xxxxxx continue a character, so the cut moves back until the first byte
    // left out starts one. With a two-byte character at bytes 199 and 200, it moves from 200 to
    // 199.
    while (length < targetName.size() && length > 0 && (uchar(targetName.at(length)) & 0xC0) == 0x80)
        --length;
    return targetName.left(length);
}

// The mode a new file gets from open(2) with 0666: the process's umask, read without changing it.
mode_t modeForNewFile()
{
    // Worked out once and kept for the life of the process. Without a readable Umask line the mask
    // stays 022, which gives 0644.
    static const mode_t mode = [] {
        mode_t mask = 022;
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : status.readAll().split('\n')) {
                if (line.startsWith("Umask:"))
                    mask = mode_t(line.mid(6).trimmed().toUInt(nullptr, 8));
            }
        }
        return mode_t(0666 & ~mask);
    }();
    return mode;
}

// Where a link at the path leads, so that the file it names is replaced and the link stays.
QString resolvedTargetPath(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return info.absoluteFilePath();
    // Empty when the link leads to nothing; the link's own target then says where the file is to
    // be created.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

VLAtomicFileWriter::StageHook &stageHook()
{
    static VLAtomicFileWriter::StageHook hook;
    return hook;
}

} // namespace

VLAtomicFileWriter::VLAtomicFileWriter(const QString &targetPath) : m_targetPath(targetPath) {}

VLAtomicFileWriter::~VLAtomicFileWriter()
{
    discard();
}

bool VLAtomicFileWriter::open(VLError *error)
{
    // Opening again drops the temporary file and descriptors of an earlier attempt.
    discard();
    const QFileInfo target(resolvedTargetPath(m_targetPath));
    m_folderPath = QFile::encodeName(target.absolutePath());
    m_targetName = QFile::encodeName(target.fileName());
    m_folderDescriptor = ::open(m_folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folderDescriptor < 0)
        return fail(errno, error);

    reachStage(Stage::WillCreateTemporary);
    for (int attempt = 0; attempt < CreationAttempts; ++attempt) {
        const QByteArray name = '.' + namePart(m_targetName) + '.' + randomPart() +
                                QByteArray(TemporarySuffix.data(), qsizetype(TemporarySuffix.size()));
        // O_EXCL turns a taken name into EEXIST, the one error that draws another random name.
        // Mode 0600 keeps the content to its owner until commit() sets the final mode.
        m_fileDescriptor = ::openat(m_folderDescriptor, name.constData(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fileDescriptor >= 0) {
            m_temporaryName = name;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    return fail(errno, error);
}

bool VLAtomicFileWriter::write(const char *data, qint64 size, VLError *error)
{
    if (m_fileDescriptor < 0)
        return fail(EBADF, error);
    qint64 written = 0;
    // write(2) may take fewer bytes than asked, so the loop goes on after the last one taken.
    // EINTR repeats the call; a count of zero becomes EIO, as repeating it might not end.
    while (written < size) {
        const ssize_t count = ::write(m_fileDescriptor, data + written, size_t(size - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return fail(errno, error);
        if (count == 0)
            return fail(EIO, error);
        written += count;
    }
    return true;
}

bool VLAtomicFileWriter::commit(VLError *error)
{
    if (m_fileDescriptor < 0)
        return fail(EBADF, error);
    reachStage(Stage::DidWriteTemporary);

    struct stat status = {};
    // Keeps the permission bits along with setuid, setgid and sticky. A target that cannot be
    // examined, such as one that does not exist yet, gets a new file's mode.
    const mode_t mode = ::fstatat(m_folderDescriptor, m_targetName.constData(), &status, 0) == 0
                            ? mode_t(status.st_mode & 07777)
                            : modeForNewFile();
    // The sync must precede the rename, or a crash could leave the target's name on content that
    // had not reached the disk.
    if (::fchmod(m_fileDescriptor, mode) != 0 || ::fsync(m_fileDescriptor) != 0)
        return fail(errno, error);
    // Cleared before close(), so that discard() does not close the same number again after a
    // failure; by then it might belong to another file.
    const int descriptor = m_fileDescriptor;
    m_fileDescriptor = -1;
    if (::close(descriptor) != 0)
        return fail(errno, error);
    reachStage(Stage::DidSyncTemporary);

    if (::renameat(m_folderDescriptor, m_temporaryName.constData(), m_folderDescriptor,
                   m_targetName.constData()) != 0)
        return fail(errno, error);
    // The temporary name is gone after the rename; clearing it keeps the discard() below from
    // trying to unlink it.
    m_temporaryName.clear();
    // The new file is in place; a file system that cannot flush a folder (EINVAL) has already made the
    // rename as durable as it can.
    ::fsync(m_folderDescriptor);
    reachStage(Stage::DidReplaceTarget);
    discard();
    return true;
}

// Works in any state and may be repeated. The unlink has to come before the folder's descriptor is
// closed, as the name is relative to it.
void VLAtomicFileWriter::discard()
{
    if (m_fileDescriptor >= 0)
        ::close(m_fileDescriptor);
    m_fileDescriptor = -1;
    if (m_folderDescriptor >= 0) {
        if (!m_temporaryName.isEmpty())
            ::unlinkat(m_folderDescriptor, m_temporaryName.constData(), 0);
        ::close(m_folderDescriptor);
    }
    m_folderDescriptor = -1;
    m_temporaryName.clear();
}

bool VLAtomicFileWriter::writeData(const QByteArray &data, const QString &targetPath, VLError *error)
{
    VLAtomicFileWriter writer(targetPath);
    return writer.open(error) && writer.write(data.constData(), data.size(), error) && writer.commit(error);
}

bool VLAtomicFileWriter::isTemporaryFileName(std::string_view name)
{
    // ".", at least one byte of the target's name, ".", the random part, ".tmp".
    const size_t minimum = 3 + RandomPartLength + TemporarySuffix.size();
    // The shortest match has 15 bytes, such as ".a.Ab3dE6gH.tmp": randomStart is then 3, with the
    // separating dot at index 2.
    if (name.size() < minimum || name.front() != '.' || !name.ends_with(TemporarySuffix))
        return false;
    const size_t randomStart = name.size() - TemporarySuffix.size() - RandomPartLength;
    if (name[randomStart - 1] != '.')
        return false;
    for (size_t i = randomStart; i < randomStart + RandomPartLength; ++i) {
        if (!isAlphanumeric(name[i]))
            return false;
    }
    return true;
}

bool VLAtomicFileWriter::isTemporaryFileName(const QString &name)
{
    const QByteArray bytes = QFile::encodeName(name);
    return isTemporaryFileName(std::string_view(bytes.constData(), size_t(bytes.size())));
}

void VLAtomicFileWriter::setStageHook(StageHook hook)
{
    stageHook() = std::move(hook);
}

bool VLAtomicFileWriter::fail(int errnum, VLError *error)
{
    discard();
    VLError::set(
        error, VLError::withDescription(
                   VLErrorDomain::Cocoa, atomicWriteErrorCode(errnum),
                   QStringLiteral("The file “%1” couldn't be saved.").arg(QFileInfo(m_targetPath).fileName()),
                   QString::fromLocal8Bit(std::strerror(errnum))));
    // Cleaning up and building the error may change errno, so the cause is put back last.
    errno = errnum;
    return false;
}

void VLAtomicFileWriter::reachStage(Stage stage) const
{
    if (const StageHook &hook = stageHook())
        hook(stage, m_targetPath);
}
