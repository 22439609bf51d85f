/*
 * Copies one local file over another through an atomic writer and tells a delegate how it goes.
 * main wraps the run: it announces the start, calls copyFile and closes with an error report, an
 * end report or, for a copy that stopped on a cancel, nothing. copyFile reads and writes chunk by
 * chunk and looks at the cancel flag between chunks. The delegate is called on whichever thread
 * runs main.
 */
#include "VLFileCopyOperation.h"

#include "platform/VLAtomicFileWriter.h"
#include "publishing/VLPublishingErrors.h"

#include <QFile>

#include <cerrno>
#include <exception>
#include <vector>

namespace {

// The system's reason for the failure that just happened.
VLError fileError(const QString &description)
{
    // Callers clear errno before the step that may fail, so a value left by earlier work is not
    // reported. A failure that leaves it at 0 becomes EIO, so the error does not carry the code
    // for success.
    return VLError::fromErrno(errno != 0 ? errno : EIO, description);
}

} // namespace

std::shared_ptr<VLFileCopyOperation>
VLFileCopyOperation::fileCopyOperationToCopyFileAtURL(const QUrl &source, const QUrl &destination)
{
    // The constructor is private, so std::make_shared could not reach it.
    return std::shared_ptr<VLFileCopyOperation>(new VLFileCopyOperation(source, destination));
}

VLFileCopyOperation::VLFileCopyOperation(QUrl source, QUrl destination)
    : m_originalFileURL(std::move(source)), m_destinationFileURL(std::move(destination))
{
}

void VLFileCopyOperation::main()
{
    try {
        if (m_delegate)
            m_delegate->fileCopyOperationDidStart(*this);
        VLError error;
        // copyFile also returns true for a cancelled copy, so the flag decides whether the end is
        // reported.
        if (!copyFile(&error))
            reportError(error);
        else if (!isCancelled() && m_delegate)
            m_delegate->fileCopyOperationDidEnd(*this);
    } catch (const std::exception &exception) {
        // An exception from the copy or from a delegate callback becomes an error here instead of
        // reaching the caller of main.
        reportError(VLError::withDescription(VLFileCopyOperationErrorDomain,
                                             VLFileCopyOperationErrorException,
                                             QString::fromLocal8Bit(exception.what())));
    } catch (...) {
        reportError(VLError::withDescription(VLFileCopyOperationErrorDomain,
                                             VLFileCopyOperationErrorException,
                                             QStringLiteral("Unknown exception")));
    }
}

void VLFileCopyOperation::reportError(const VLError &error)
{
    if (m_delegate)
        m_delegate->fileCopyOperationDidEncounterError(*this, error);
}

bool VLFileCopyOperation::copyFile(VLError *error)
{
    const QString sourcePath = m_originalFileURL.toLocalFile();
    const QString destinationPath = m_destinationFileURL.toLocalFile();

    QFile source(sourcePath);
    errno = 0;
    if (!source.open(QIODevice::ReadOnly)) {
        VLError::set(error, fileError(QStringLiteral("Cannot open \"%1\" for reading.").arg(sourcePath)));
        return false;
    }
    VLAtomicFileWriter destination(destinationPath);
    errno = 0;
    if (!destination.open(nullptr)) {
        VLError::set(error, fileError(QStringLiteral("Cannot create \"%1\".").arg(destinationPath)));
        return false;
    }

    std::vector<char> buffer(ChunkSize);
    for (;;) {
        // Leaving without a commit discards the temporary file: the old destination stays as it was.
        if (isCancelled())
            return true;
        errno = 0;
        const qint64 length = source.read(buffer.data(), ChunkSize);
        if (length < 0) {
            VLError::set(error, fileError(QStringLiteral("Cannot read \"%1\".").arg(sourcePath)));
            return false;
        }
        // An empty source gets here on its first read: it is still committed, but without a data
        // callback.
        if (length == 0)
            break;
        errno = 0;
        if (!destination.write(buffer.data(), length, nullptr)) {
            VLError::set(error, fileError(QStringLiteral("Cannot write \"%1\".").arg(destinationPath)));
            return false;
        }
        if (m_delegate)
            m_delegate->fileCopyOperationDidCopyDataOfLength(*this, quint64(length));
        // A short read is taken as the end of the file. 2.5 MiB arrives as 1048576, 1048576 and
        // 524288 bytes and stops after the third read; exactly 2 MiB needs a third read that
        // returns 0.
        if (length < ChunkSize)
            break;
    }
    // The last point at which a cancel still keeps the old destination; the commit below replaces
    // it.
    if (isCancelled())
        return true;
    errno = 0;
    if (!destination.commit(nullptr)) {
        VLError::set(error, fileError(QStringLiteral("Cannot replace \"%1\".").arg(destinationPath)));
        return false;
    }
    return true;
}
