/*
 * Reads a regular file in chunks through a POSIX descriptor and tells whether it stayed the same
 * meanwhile. open() has to succeed first, as it takes the fstat snapshot and sizes the buffer that
 * readPass() fills. rewind() belongs between two passes, and isUnchanged() after the last one.
 */
#include "VLSparkleFileReader.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Large enough that a read costs little beside hashing, small enough to stay in the cache.
constexpr size_t ChunkSize = size_t(256) << 10;

bool sameTime(const timespec &a, const timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

VLSparkleFileReader::VLSparkleFileReader(const QString &path) : m_path(path) {}

VLSparkleFileReader::~VLSparkleFileReader()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

VLError VLSparkleFileReader::fileError(int errnum) const
{
    return VLError::fromErrno(
        errnum,
        QCoreApplication::translate("VLSparkleFileReader", "The file “%1” could not be read.").arg(m_path));
}

bool VLSparkleFileReader::open(VLError *error)
{
    // Not blocking, so that a named pipe given for a file is refused instead of waited on.
    m_descriptor = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_descriptor < 0) {
        VLError::set(error, fileError(errno));
        return false;
    }
    if (::fstat(m_descriptor, &m_opened) != 0 || !S_ISREG(m_opened.st_mode)) {
        // A folder is reported as EISDIR, a pipe or device as EINVAL.
        VLError::set(error, fileError(S_ISDIR(m_opened.st_mode) ? EISDIR : EINVAL));
        return false;
    }
    ::posix_fadvise(m_descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
    // With an empty buffer read() would answer 0, which readPass() takes for the end of the file.
    m_buffer.resize(ChunkSize);
    return true;
}

bool VLSparkleFileReader::readPass(VLError *error, const Consumer &consumer)
{
    qint64 passSize = 0;
    for (;;) {
        const ssize_t count = ::read(m_descriptor, m_buffer.data(), m_buffer.size());
        // A signal interrupted the read before any data came, so it is simply tried again.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            VLError::set(error, fileError(errno));
            return false;
        }
        if (count == 0)
            break;
        passSize += count;
        if (!consumer(m_buffer.data(), size_t(count)))
            return false;
    }
    // One pass of the wrong length keeps this false for good. A pass ended by an error or by the
    // consumer returns earlier and is not counted.
    m_passesMatch = m_passesMatch && passSize == size();
    return true;
}

bool VLSparkleFileReader::rewind(VLError *error)
{
    if (::lseek(m_descriptor, 0, SEEK_SET) == 0)
        return true;
    VLError::set(error, fileError(errno));
    return false;
}

bool VLSparkleFileReader::isUnchanged() const
{
    // The change time also moves when somebody sets the modification time back, so a rewrite of
    // equal size still shows.
    struct stat now = {};
    return m_passesMatch && ::fstat(m_descriptor, &now) == 0 && now.st_size == m_opened.st_size &&
           sameTime(now.st_mtim, m_opened.st_mtim) && sameTime(now.st_ctim, m_opened.st_ctim);
}
