/*
 * Saves a media file by letting a writer fill a hidden copy beside it and then renaming the copy
 * over the original. Both forms share prepareJob and replaceFile: runSynchronously does it all in
 * the calling thread, while start leads to run, whose worker operation posts finish back to the
 * main thread. The job is the state the two threads share; the media file and its delegate are
 * touched on the main thread only. A null m_mediaFile marks a save that has ended or been
 * abandoned.
 */
#include "VLMediaFileExport.h"

#include "feedxml/VLMediaExportJob.h"
#include "feedxml/VLMediaFile.h"
#include "feedxml/VLMediaFileSaveDelegate.h"
#include "platform/VLMainQueue.h"
#include "platform/VLOperationQueue.h"

#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace {

constexpr int MediaExportProgressInterval = 500;

VLOperationQueue &mediaExportQueue()
{
    static VLOperationQueue queue;
    return queue;
}

} // namespace

VLMediaFileExport::VLMediaFileExport(VLMediaFile &mediaFile, std::shared_ptr<VLMediaExportJob> job)
    : m_mediaFile(&mediaFile), m_job(std::move(job))
{
}

// Defined here, where QTimer is a complete type: the header only declares it, and the unique_ptr
// must be able to delete it.
VLMediaFileExport::~VLMediaFileExport() = default;

std::shared_ptr<VLMediaExportJob> VLMediaFileExport::prepareJob(const QString &path, VLError *error)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) {
        VLError::set(error, VLError::withDescription(VLMediaFile::ErrorDomain, VLMediaFile::ReadErrorCode,
                                                     QCoreApplication::translate("VLMediaFile",
                                                                                 "File does not exist.")));
        return nullptr;
    }
    QTemporaryFile temporary(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                             QStringLiteral(".XXXXXX"));
    // The QTemporaryFile object ends with this function but the job still needs the file, so from
    // here on the callers must remove it or rename it.
    temporary.setAutoRemove(false);
    if (!temporary.open()) {
        VLError::set(error, VLError::withDescription(
                                VLMediaFile::ErrorDomain, VLMediaFile::WriteErrorCode,
                                QCoreApplication::translate("VLMediaFileExport",
                                                            "The new file could not be made beside the old one."),
                                temporary.errorString()));
        return nullptr;
    }
    // Temporary files are created private to the user; without this step the renamed copy would
    // shut out other readers of the old file. The mask drops the file type bits: mode 0100644
    // gives 0644.
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) == 0)
        ::fchmod(temporary.handle(), status.st_mode & 07777);
    return std::make_shared<VLMediaExportJob>(path, temporary.fileName());
}

bool VLMediaFileExport::replaceFile(const VLMediaExportJob &job, VLError *error)
{
    if (std::rename(QFile::encodeName(job.temporaryPath()).constData(),
                    QFile::encodeName(job.sourcePath()).constData()) == 0) {
        return true;
    }
    // Kept at once, since the calls below may change errno.
    const int errnum = errno;
    const VLError underlying = VLError::fromErrno(errnum, QString());
    QVariantMap userInfo = VLError::dictionaryWithErrorDescription(underlying.localizedDescription());
    userInfo.insert(QStringLiteral("fileURL"), QUrl::fromLocalFile(job.temporaryPath()));
    userInfo.insert(QStringLiteral("originalURL"), QUrl::fromLocalFile(job.sourcePath()));
    userInfo.insert(QStringLiteral("returnCode"), errnum);
    userInfo.insert(VLError::UnderlyingErrorKey, QVariant::fromValue(underlying));
    VLError::set(error, VLError(VLMediaFile::ErrorDomain, VLMediaFile::WriteErrorCode, userInfo));
    return false;
}

bool VLMediaFileExport::runSynchronously(const QString &path, const Writer &writer, VLError *error)
{
    const std::shared_ptr<VLMediaExportJob> job = prepareJob(path, error);
    if (!job)
        return false;
    if (!writer(*job, error)) {
        QFile::remove(job->temporaryPath());
        return false;
    }
    return replaceFile(*job, error);
}

std::shared_ptr<VLMediaFileExport> VLMediaFileExport::start(VLMediaFile &mediaFile, Writer writer)
{
    VLError error;
    // With the resolved path, the rename replaces the real file and not a symbolic link that
    // points to it.
    std::shared_ptr<VLMediaExportJob> job = prepareJob(mediaFile.resolvedLocalPath(), &error);
    if (!job) {
        // Told after the caller has returned, as every other end of a save is.
        VLMainQueue::post([weakFile = mediaFile.weak_from_this(), error] {
            const auto file = std::static_pointer_cast<VLMediaFile>(weakFile.lock());
            if (file && file->saveDelegate())
                file->saveDelegate()->mediaFileDidEncounterError(*file, error);
        });
        return nullptr;
    }
    std::shared_ptr<VLMediaFileExport> save(new VLMediaFileExport(mediaFile, std::move(job)));
    if (VLMediaFileSaveDelegate *delegate = mediaFile.saveDelegate())
        delegate->mediaFileWillStartSave(mediaFile);
    save->run(std::move(writer));
    return save;
}

void VLMediaFileExport::run(Writer writer)
{
    m_progressTimer = std::make_unique<QTimer>();
    m_progressTimer->setInterval(MediaExportProgressInterval);
    // The raw this is enough because the save owns the timer, so no tick can come after its
    // destruction.
    QObject::connect(m_progressTimer.get(), &QTimer::timeout, [this] { updateProgress(); });
    m_progressTimer->start();
    // The operation and the posted call each hold the save, so it lives until finish has run,
    // whoever else lets go of it.
    mediaExportQueue().addOperation([save = shared_from_this(), writer = std::move(writer)] {
        VLError error;
        const bool written = writer(*save->m_job, &error);
        VLMainQueue::post([save, written, error] { save->finish(written, error); });
    });
}

// The delegate is looked up at each tick, so it may be replaced or cleared during a save.
void VLMediaFileExport::updateProgress()
{
    if (m_mediaFile && m_mediaFile->saveDelegate())
        m_mediaFile->saveDelegate()->mediaFileDidUpdateProgress(*m_mediaFile, m_job->progress());
}

// Only marks the job; the delegate hears of it from finish, after the writer has returned.
void VLMediaFileExport::cancel()
{
    m_job->cancel();
}

void VLMediaFileExport::abandon()
{
    // With the pointer cleared, finish takes its early path: it removes the copy even if the
    // writer completed it, and the original stays.
    m_mediaFile = nullptr;
    m_progressTimer.reset();
    m_job->cancel();
}

void VLMediaFileExport::finish(bool written, const VLError &writeError)
{
    // Dropped here, on the main thread where it was made, because the worker may be the one to
    // release the last reference to the save.
    m_progressTimer.reset();
    VLMediaFile *mediaFile = m_mediaFile;
    if (!mediaFile) {
        QFile::remove(m_job->temporaryPath());
        return;
    }
    m_mediaFile = nullptr;
    // The delegate may let go of the media file; it stays until the flags are cleared.
    const std::shared_ptr<VLLibraryObject> keepMediaFile = mediaFile->shared_from_this();
    mediaFile->backgroundSaveDidEnd();
    VLMediaFileSaveDelegate *delegate = mediaFile->saveDelegate();
    VLError error;
    // Cancelling wins even over a complete copy: if it comes after the writer returned true but
    // before this check, the original is not replaced.
    if (m_job->isCancelled() || !written) {
        QFile::remove(m_job->temporaryPath());
        if (!delegate)
            return;
        if (m_job->isCancelled())
            delegate->mediaFileDidCancelSave(*mediaFile);
        else
            delegate->mediaFileDidEncounterError(*mediaFile, writeError);
    } else if (!replaceFile(*m_job, &error)) {
        if (delegate)
            delegate->mediaFileDidEncounterError(*mediaFile, error);
    } else {
        // The asset was opened on the file just replaced, so the next asset() call must open the
        // new one.
        mediaFile->m_asset.reset();
        if (delegate)
            delegate->mediaFileDidFinishSave(*mediaFile);
        mediaFile->setTagsChanged(false);
        mediaFile->setArtworkChanged(false);
    }
}
