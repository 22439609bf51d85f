/*
 * Copies a source file over a temporary one in chunks, leaving the source untouched for a writer
 * that then edits the copy. The progress and the cancel flag are atomics, so another thread can
 * watch and stop the copying without a lock.
 */
#include "VLMediaExportJob.h"

#include <QCoreApplication>
#include <QFile>

namespace {

// One MiB. Cancelling and progress are handled once per chunk, so a larger one would make both
// slower to respond.
constexpr qint64 MediaExportCopyChunkSize = 1 << 20;

// The macro only marks the text for the translation tools; mediaExportFileError translates it when
// an error occurs, under the same context name.
constexpr const char *MediaExportReadFailure = QT_TRANSLATE_NOOP("VLMediaExportJob", "The media file could not be read.");
constexpr const char *MediaExportWriteFailure = QT_TRANSLATE_NOOP("VLMediaExportJob", "The new file could not be written.");

VLError mediaExportFileError(const QFile &file, const char *description)
{
    return VLError::withDescription(VLErrorDomain::Cocoa, file.error(),
                                    QCoreApplication::translate("VLMediaExportJob", description),
                                    file.errorString());
}

} // namespace

VLMediaExportJob::VLMediaExportJob(QString sourcePath, QString temporaryPath)
    : m_sourcePath(std::move(sourcePath)), m_temporaryPath(std::move(temporaryPath))
{
}

bool VLMediaExportJob::copySourceToTemporaryFile(VLError *error)
{
    QFile source(m_sourcePath);
    if (!source.open(QIODevice::ReadOnly)) {
        VLError::set(error, mediaExportFileError(source, MediaExportReadFailure));
        return false;
    }
    QFile target(m_temporaryPath);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        VLError::set(error, mediaExportFileError(target, MediaExportWriteFailure));
        return false;
    }
    const qint64 total = source.size();
    qint64 copied = 0;
    QByteArray buffer(MediaExportCopyChunkSize, Qt::Uninitialized);
    while (!isCancelled()) {
        const qint64 count = source.read(buffer.data(), buffer.size());
        if (count < 0) {
            VLError::set(error, mediaExportFileError(source, MediaExportReadFailure));
            return false;
        }
        if (count == 0)
            break;
        if (target.write(buffer.constData(), count) != count) {
            VLError::set(error, mediaExportFileError(target, MediaExportWriteFailure));
            return false;
        }
        copied += count;
        // A 3 MiB file reports 1/3, 2/3 and 1. The check avoids dividing by a size of zero.
        if (total > 0)
            setProgress(double(copied) / double(total));
    }
    // A cancel also ends the loop, and the partial copy it leaves must not pass for a finished
    // one.
    if (isCancelled())
        return false;
    // A full disk may only show when the buffered bytes reach it.
    if (!target.flush()) {
        VLError::set(error, mediaExportFileError(target, MediaExportWriteFailure));
        return false;
    }
    return true;
}
