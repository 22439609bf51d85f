/*
 * Packs a folder tree into a zip archive under a temporary name and renames it to the target at
 * the end. Adding an entry only registers where its data comes from; libzip reads and compresses
 * the files in zip_close, which is also when the progress and cancel callbacks run. The files must
 * therefore stay in place until then. Once the temporary file exists, a failure also has to remove
 * it, and an archive still open has to be discarded.
 */
#include "VLZipArchive.h"

#include "VLLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace VLZipArchive {

namespace {

// The one state both libzip callbacks get. It only points at the caller's functions, so it has to
// live until zip_close returns.
struct ZipCallbacks
{
    const std::function<void(double)> *progress;
    const std::function<bool()> *cancelled;
};

VLError zipError(qint64 code, const QString &description, const QString &reason = {})
{
    return VLError::withDescription(ErrorDomain, code, description, reason);
}

VLError cancelledError()
{
    return zipError(CancelledError, QCoreApplication::translate("VLZipArchive", "The archive was cancelled."));
}

// The archive's last error, with libzip's code; a read error when libzip has none (the entry failed
// before libzip saw it).
VLError archiveError(zip_t *archive, const QString &description)
{
    const int code = zip_error_code_zip(zip_get_error(archive));
    return zipError(code == ZIP_ER_OK ? ZIP_ER_READ : code, description, QString::fromLocal8Bit(zip_strerror(archive)));
}

bool setUnixMode(zip_t *archive, zip_int64_t index, mode_t mode)
{
    // The upper 16 bits of the attributes hold the Unix mode, file type included: 0100644 is
    // 0x81A4 and becomes 0x81A40000.
    return zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, zip_uint32_t(mode) << 16) == 0;
}

// Adds one entry; false with the archive's error.
bool addEntry(zip_t *archive, const QFileInfo &entry, const QByteArray &name)
{
    struct stat status;
    const QByteArray localPath = QFile::encodeName(entry.filePath());
    // lstat looks at a link itself; stat would follow it, and the link case below would never be
    // reached.
    if (lstat(localPath.constData(), &status) != 0)
        return false;
    if (S_ISLNK(status.st_mode)) {
        // The link's own text is the entry, as unzip restores links.
        char *target = static_cast<char *>(malloc(PATH_MAX));
        const ssize_t length = target ? readlink(localPath.constData(), target, PATH_MAX) : -1;
        // The final 1 hands the buffer to the source, which releases it with free, hence malloc
        // above. readlink adds no terminating zero, so the length goes along.
        zip_source_t *source = length >= 0 ? zip_source_buffer(archive, target, zip_uint64_t(length), 1) : nullptr;
        if (!source) {
            free(target);
            return false;
        }
        const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // zip_file_add takes over the source only when it succeeds; after a failure it is
            // still ours to free.
            zip_source_free(source);
            return false;
        }
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
        return setUnixMode(archive, index, status.st_mode);
    }
    if (S_ISDIR(status.st_mode)) {
        // Folders get entries of their own, which keeps empty ones and their permissions.
        const zip_int64_t index = zip_dir_add(archive, (name + '/').constData(), ZIP_FL_ENC_UTF_8);
        return index >= 0 && setUnixMode(archive, index, status.st_mode);
    }
    if (!S_ISREG(status.st_mode)) {
        VLLog::log("Not archived (no file, folder or link): %@", entry.filePath());
        // Counts as added, so that one socket or pipe does not stop the whole archive.
        return true;
    }
    zip_source_t *source = zip_source_file(archive, localPath.constData(), 0, -1);
    if (!source)
        return false;
    const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        return false;
    }
    return setUnixMode(archive, index, status.st_mode);
}

} // namespace

bool writeFolder(const QString &folder, const QString &zipPath, VLError *error,
                 const std::function<void(double)> &progress, const std::function<bool()> &cancelled)
{
    const auto fail = [error](const VLError &reason) {
        if (error)
            *error = reason;
        return false;
    };
    const QFileInfo root(folder);
    // isDir() follows links, so a link to a folder needs its own test.
    if (!root.isDir() || root.isSymLink())
        return fail(zipError(NotAFolderError,
                             QCoreApplication::translate("VLZipArchive", "“%1” is no folder.").arg(root.fileName())));

    // A fresh name beside the archive, which libzip replaces when it closes.
    QTemporaryFile reserved(zipPath + QStringLiteral(".XXXXXX"));
    if (!reserved.open())
        return fail(zipError(ZIP_ER_OPEN, QCoreApplication::translate("VLZipArchive", "The archive cannot be written."),
                             reserved.errorString()));
    const QString temporaryPath = reserved.fileName();
    // Closing keeps the file, so the name stays taken until libzip opens it.
    reserved.close();

    int openError = 0;
    // ZIP_TRUNCATE makes libzip ignore the empty file already there instead of reading it as an
    // archive.
    zip_t *archive = zip_open(QFile::encodeName(temporaryPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &openError);
    if (!archive) {
        QFile::remove(temporaryPath);
        zip_error_t reason;
        // There is no archive to ask for its error yet, so the text comes from an error object
        // made from the code.
        zip_error_init_with_code(&reason, openError);
        const QString text = QString::fromLocal8Bit(zip_error_strerror(&reason));
        zip_error_fini(&reason);
        return fail(zipError(openError, QCoreApplication::translate("VLZipArchive", "The archive cannot be written."), text));
    }
    // From here on the failure paths below remove the file themselves.
    reserved.setAutoRemove(false);

    const QByteArray top = root.fileName().toUtf8();
    bool added = addEntry(archive, root, top);
    // Hidden and System bring in dot files and links whose target is missing. Links to folders are
    // listed but not entered.
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    const QDir base(folder);
    while (added && entries.hasNext()) {
        entries.next();
        // Names start with the folder's own: "index.html" in a folder "Site" becomes
        // "Site/index.html".
        added = addEntry(archive, entries.fileInfo(), top + '/' + base.relativeFilePath(entries.filePath()).toUtf8());
    }
    if (!added) {
        // The error belongs to the archive, so it is read before zip_discard frees it.
        const VLError reason = archiveError(archive, QCoreApplication::translate("VLZipArchive", "The folder cannot be read."));
        zip_discard(archive);
        QFile::remove(temporaryPath);
        return fail(reason);
    }

    ZipCallbacks callbacks{&progress, &cancelled};
    // Registered only when set, as calling an empty std::function throws.
    if (progress)
        zip_register_progress_callback_with_state(
            archive, 0.01,
            [](zip_t *, double done, void *state) { (*static_cast<ZipCallbacks *>(state)->progress)(done); }, nullptr,
            &callbacks);
    if (cancelled)
        zip_register_cancel_callback_with_state(
            archive, [](zip_t *, void *state) { return (*static_cast<ZipCallbacks *>(state)->cancelled)() ? 1 : 0; },
            nullptr, &callbacks);
    // When it fails, zip_close leaves the archive allocated, so it still has to be discarded.
    if (zip_close(archive) != 0) {
        // Asked once more to tell a cancel from a real write error.
        const bool wasCancelled = cancelled && cancelled();
        const VLError reason =
            wasCancelled ? cancelledError()
                         : archiveError(archive, QCoreApplication::translate("VLZipArchive", "The archive cannot be written."));
        zip_discard(archive);
        QFile::remove(temporaryPath);
        return fail(reason);
    }
    // A cancel that came while libzip finished keeps what was there.
    if (cancelled && cancelled()) {
        QFile::remove(temporaryPath);
        return fail(cancelledError());
    }
    // Replaces what was there in one step.
    if (::rename(QFile::encodeName(temporaryPath).constData(), QFile::encodeName(zipPath).constData()) != 0) {
        // Saved at once, since removing the file may change errno.
        const int renameError = errno;
        QFile::remove(temporaryPath);
        return fail(zipError(ReplaceError, QCoreApplication::translate("VLZipArchive", "The archive cannot be written."),
                             QString::fromLocal8Bit(strerror(renameError))));
    }
    return true;
}

} // namespace VLZipArchive
