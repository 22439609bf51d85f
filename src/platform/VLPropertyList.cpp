/*
 * Picks the reader for property-list bytes by their first characters and passes writing on to the
 * binary, XML and atomic file writers. Reading a file first checks its kind and size, then loads
 * it whole and goes through the same path as bytes in memory, so both meet the same size limit and
 * format checks. Failures come back as an invalid QVariant with the cause in the error argument.
 */
#include "VLPropertyList.h"

#include "VLAtomicFileWriter.h"
#include "VLBinaryPropertyListReader.h"
#include "VLBinaryPropertyListWriter.h"
#include "VLXMLPropertyListWriter.h"
#include "VLXMLPropertyListReader.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString standardDescription(VLPropertyList::ErrorCode code)
{
    switch (code) {
    case VLPropertyList::ReadCorruptError:
        return QStringLiteral("The data couldn't be read because it isn't in the correct format.");
    case VLPropertyList::WriteInvalidValueError:
        return QStringLiteral("The property list couldn't be written because it holds a value that property "
                              "lists cannot store.");
    case VLPropertyList::FileTooLargeError:
        return QStringLiteral("The property list is too large.");
    case VLPropertyList::NestingTooDeepError:
        return QStringLiteral("The property list is nested too deeply.");
    }
    return {};
}

// Owns the descriptor and closes it on each return path; a negative one, from a failed open, is
// left alone.
class FileDescriptor
{
public:
    explicit FileDescriptor(int descriptor) : m_descriptor(descriptor) {}
    ~FileDescriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_descriptor; }

private:
    int m_descriptor;
};

// Reads at most `limit` + 1 bytes, so a file that grows past the limit while it is read is still caught.
bool readWhole(int descriptor, qint64 sizeHint, qint64 limit, QByteArray *data)
{
    // The extra byte leaves room to see the end of the file without growing the buffer: a file of
    // 100 bytes gets 101, the first read can fill 100 and the next returns 0.
    data->resize(qsizetype(qMin(sizeHint, limit) + 1));
    qsizetype filled = 0;
    for (;;) {
        if (filled == data->size()) {
            // Past the limit the loop stops but still succeeds, with limit + 1 bytes. The caller's
            // propertyListFromData() then refuses them as too large.
            if (filled > limit)
                break;
            // Reached when the file is longer than its reported size. From a hint of 0 the buffer
            // grows from 1 to 4098 and then 12292 bytes, up to limit + 1.
            data->resize(qMin(qsizetype(limit) + 1, filled * 2 + 4096));
        }
        const ssize_t count = ::read(descriptor, data->data() + filled, size_t(data->size() - filled));
        if (count < 0 && errno == EINTR)
            continue;
        // The caller builds its error from errno, so nothing here may change it before returning.
        if (count < 0)
            return false;
        if (count == 0)
            break;
        filled += count;
    }
    data->resize(filled);
    return true;
}

} // namespace

const QString VLPropertyList::ErrorDomain = QStringLiteral("NSCocoaErrorDomain");

VLError VLPropertyList::errorWithReason(ErrorCode code, const QString &reason)
{
    return VLError::withDescription(ErrorDomain, code, standardDescription(code), reason);
}

QVariant VLPropertyList::null()
{
    // A valid QVariant holding a null pointer, unlike the invalid one a failed read returns.
    // isNull() is true for both, so test a read for failure with isValid().
    return QVariant::fromValue(nullptr);
}

bool VLPropertyList::isNull(const QVariant &value)
{
    return !value.isValid() || value.typeId() == QMetaType::Nullptr;
}

QVariant VLPropertyList::propertyListFromData(const QByteArray &data, VLError *error, ReadOption option)
{
    if (data.size() > MaximumFileSize) {
        VLError::set(error,
                     errorWithReason(FileTooLargeError,
                                     QStringLiteral("The property list has %1 bytes, more than the %2 bytes "
                                                    "a property list may have.")
                                         .arg(data.size())
                                         .arg(MaximumFileSize)));
        return {};
    }
    // This must come before the shorter "bplist" test, which would refuse these files as an
    // unknown version. The option reaches the binary reader only.
    if (data.startsWith("bplist00"))
        return VLBinaryPropertyListReader::read(data, error, option == ReadOption::AllowUIDs);
    // The header is percent-encoded for the message, so unprintable bytes show as text: a zero
    // byte becomes %00.
    if (data.startsWith("bplist")) {
        VLError::set(error,
                     errorWithReason(ReadCorruptError,
                                     QStringLiteral("The binary property list has a version this reader "
                                                    "does not know (“%1”).")
                                         .arg(QString::fromLatin1(data.left(8).toPercentEncoding()))));
        return {};
    }
    if (data.isEmpty()) {
        VLError::set(error, errorWithReason(ReadCorruptError, QStringLiteral("The property list is empty.")));
        return {};
    }
    return VLXMLPropertyListReader::read(data, error);
}

QVariant VLPropertyList::propertyListFromFile(const QString &path, VLError *error, ReadOption option)
{
    // Composed before the system calls, so building the text cannot disturb the errno they leave.
    const QString readFailure = QStringLiteral("Couldn't read the property list “%1”.").arg(path);
    // Non-blocking, so a named pipe put in the file's place cannot stall the reader.
    const FileDescriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat status = {};
    // When open fails, fstat is skipped and errno still tells why the open failed.
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0) {
        VLError::set(error, VLError::fromErrno(errno, readFailure));
        return {};
    }
    // A directory opens for reading without an error, so it is caught only here. As fstat
    // succeeded, errno says nothing useful and a fitting code is supplied.
    if (!S_ISREG(status.st_mode)) {
        VLError::set(error, VLError::fromErrno(S_ISDIR(status.st_mode) ? EISDIR : EINVAL, readFailure));
        return {};
    }
    // Refuses a large file before any memory is taken for it; one that grows later is caught after
    // reading.
    if (status.st_size > MaximumFileSize) {
        VLError::set(error,
                     errorWithReason(FileTooLargeError,
                                     QStringLiteral("The file “%1” has %2 bytes, more than the %3 bytes a "
                                                    "property list may have.")
                                         .arg(path)
                                         .arg(qint64(status.st_size))
                                         .arg(MaximumFileSize)));
        return {};
    }
    QByteArray data;
    if (!readWhole(file.get(), status.st_size, MaximumFileSize, &data)) {
        VLError::set(error, VLError::fromErrno(errno, readFailure));
        return {};
    }
    return propertyListFromData(data, error, option);
}

QByteArray VLPropertyList::binaryData(const QVariant &root, VLError *error)
{
    return VLBinaryPropertyListWriter::write(root, error);
}

QByteArray VLPropertyList::xmlData(const QVariant &root, VLError *error)
{
    return VLXMLPropertyListWriter::write(root, error);
}

bool VLPropertyList::writeDataAtomically(const QByteArray &data, const QString &path, VLError *error)
{
    // The bytes are passed on without being parsed. An empty array from a failed binaryData() or
    // xmlData() would be passed on too, so check for that first.
    return VLAtomicFileWriter::writeData(data, path, error);
}
