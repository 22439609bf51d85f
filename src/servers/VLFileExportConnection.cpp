/*
 * Publishes files by copying them one after another into a site folder on this computer.
 * writeFiles checks the first destination, begins an operation and queues a copy, which runs on
 * the queue and reports through its CopyDelegate to the main thread. The end of a copy leads to
 * copyDidEnd, which queues the next file or reports the upload as finished. The number from
 * beginOperation goes along with the copies and their events, tying them to their run. A file that
 * fails ends the operation, and the files after it are not copied.
 */
#include "VLFileExportConnection.h"

#include "publishing/VLPublishingErrors.h"
#include "servers/VLFileCopyOperation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

VLError connectionError(const QString &description)
{
    return VLError::withDescription(VLPublishingErrorDomain, VLPublishingErrorConnectionFailed, description);
}

// Upload names come from feeds, which other people can write: no segment may step out of its folder, and
// no control character may reach the file system.
bool isAcceptablePath(const QString &path)
{
    for (const QChar c : path) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    // Whole segments are compared, so "a/../b" is refused while "a/..b/c" passes. This needs the
    // path as it was given, because cleanPath would fold the ".." away.
    const QStringList segments = path.split(QLatin1Char('/'));
    return !segments.contains(QStringLiteral(".")) && !segments.contains(QStringLiteral(".."));
}

// Lexically, so that links the user placed in the site folder keep working.
bool isBelowFolder(const QString &path, const QString &folder)
{
    QString prefix = QDir::cleanPath(folder);
    // The closing slash keeps out neighbours with the same beginning: for the folder "/site",
    // "/site/a.html" passes and "/site2/a.html" does not. The root folder "/" already ends in one.
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    const QString cleaned = QDir::cleanPath(path);
    // The length test matters when the folder is "/": the path "/" equals the prefix and is
    // refused, as it names no file below it.
    return cleaned.size() > prefix.size() && cleaned.startsWith(prefix);
}

} // namespace

// Runs on the copying thread and hands every callback to main, waiting there, for the one operation it
// was made for; it holds the delivery channel, never the connection.
class VLFileExportConnection::CopyDelegate : public VLFileCopyOperationDelegate
{
public:
    CopyDelegate(DeliveryChannel channel, quint64 operation, VLUploadDictionaryPointer file)
        : m_channel(std::move(channel)), m_operation(operation), m_file(std::move(file))
    {
    }

    void fileCopyOperationDidStart(VLFileCopyOperation &operation) override
    {
        const QString destination = operation.destinationFileURL().toLocalFile();
        deliver(Ending::No, [file = m_file, destination](VLServerConnection &connection,
                                                         VLServerConnectionDelegate &delegate) {
            connection.writeLineToLog(QStringLiteral("Writing file: %1").arg(destination));
            delegate.connectionWillStartUploadingFile(connection, file);
        });
    }

    void fileCopyOperationDidCopyDataOfLength(VLFileCopyOperation &, quint64 length) override
    {
        deliver(Ending::No, [length](VLServerConnection &connection, VLServerConnectionDelegate &delegate) {
            delegate.connectionDidProcessDataOfLength(connection, length);
        });
    }

    void fileCopyOperationDidEncounterError(VLFileCopyOperation &operation, const VLError &error) override
    {
        const QString destination = operation.destinationFileURL().toLocalFile();
        // A failed copy ends the whole operation; copyDidEnd is not called for it, so no further
        // file is queued.
        deliver(Ending::Yes,
                [destination, error](VLServerConnection &connection, VLServerConnectionDelegate &delegate) {
                    connection.writeLineToLog(
                        QStringLiteral("Error writing file %1: %2").arg(destination, error.toString()));
                    delegate.connectionDidEncounterError(connection, error);
                });
    }

    void fileCopyOperationDidEnd(VLFileCopyOperation &) override
    {
        // One finished file does not end the operation, since copyDidEnd has yet to find out
        // whether another follows.
        deliver(Ending::No, [file = m_file, operation = m_operation](VLServerConnection &connection,
                                                                     VLServerConnectionDelegate &delegate) {
            connection.writeLineToLog(
                QCoreApplication::translate("VLFileExportConnection", "File written successfully"));
            delegate.connectionDidFinishUploadingFile(connection, file);
            // The cast holds because a CopyDelegate is made only in queueCopy, with the channel of
            // a VLFileExportConnection. The call comes after the delegate's callback so that
            // copyDidEnd sees a cancel or a new operation started there.
            static_cast<VLFileExportConnection &>(connection).copyDidEnd(operation);
        });
    }

private:
    void deliver(Ending ending, DeliveryBlock block) const
    {
        // The copying thread stands still until the event has been dealt with, so progress events
        // do not pile up during a large copy.
        m_channel.deliver(m_operation, Delivery::Wait, ending, std::move(block));
    }

    const DeliveryChannel m_channel;
    const quint64 m_operation;
    const VLUploadDictionaryPointer m_file;
};

VLFileExportConnection::VLFileExportConnection(const std::shared_ptr<VLServer> &server)
    : VLServerConnection(server)
{
}

// The queued block shares ownership of the copy, so letting go of m_copyOperation alone would not
// stop it.
VLFileExportConnection::~VLFileExportConnection()
{
    // Never waits for the copy: it stops before its next chunk and discards its temporary file.
    if (m_copyOperation)
        m_copyOperation->cancel();
}

QString VLFileExportConnection::siteRootPath() const
{
    return m_siteRootPath;
}

void VLFileExportConnection::setSiteRootPath(const QString &path)
{
    m_siteRootPath = path;
}

bool VLFileExportConnection::writeFiles(const QList<VLUploadDictionaryPointer> &files, VLError *error)
{
    if (files.isEmpty()) {
        VLError::set(error, connectionError(QCoreApplication::translate("VLFileExportConnection",
                                                                        "There are no files to upload.")));
        return false;
    }
    // The first file is checked before anything is started, so a refusal reaches the caller alone.
    if (!checkDestination(files.first()->serverFilePath, error))
        return false;

    // Comes before the other steps because the events and the copy below carry this number.
    m_operation = beginOperation();
    setConnectionMode(WritingMode);
    setFilesToWrite(files);
    // Posted before the copy is queued, as the copy may begin on its own thread at once and report
    // its start.
    deliver(m_operation, Delivery::Post, Ending::No,
            [](VLServerConnection &connection, VLServerConnectionDelegate &delegate) {
                delegate.connectionDidOpen(connection);
            });
    queueCopy(files.first(), m_operation);
    return true;
}

void VLFileExportConnection::cancel()
{
    if (m_copyOperation)
        m_copyOperation->cancel();
    // A copy that stops for a cancel sends no closing event, so the end of the operation is
    // announced here.
    deliver(m_operation, Delivery::Post, Ending::Yes,
            [](VLServerConnection &connection, VLServerConnectionDelegate &delegate) {
                delegate.connectionDidCancel(connection);
            });
}

bool VLFileExportConnection::checkDestination(const QString &destinationPath, VLError *error) const
{
    // A site root that was never set is an empty path, which does not exist either and is refused
    // here.
    if (!QFileInfo::exists(m_siteRootPath)) {
        VLError::set(error, connectionError(QCoreApplication::translate("VLFileExportConnection",
                                                                        "The site folder cannot be found.")));
        return false;
    }
    // The path is judged before the disk is asked about its folder, so a refused path gets the
    // same error whether or not that folder exists.
    if (!isAcceptablePath(destinationPath) || !isBelowFolder(destinationPath, m_siteRootPath)) {
        VLError::set(error,
                     connectionError(QCoreApplication::translate("VLFileExportConnection",
                                                                 "The file path \"%1\" cannot be used.")
                                         .arg(destinationPath)));
        return false;
    }
    // For "/site/blog/a.html" this is "/site/blog", which must already be there.
    const QString folder = QFileInfo(QDir::cleanPath(destinationPath)).path();
    if (!QFileInfo::exists(folder)) {
        VLError::set(error, connectionError(QCoreApplication::translate("VLFileExportConnection",
                                                                        "Folder \"%1\" cannot be found.")
                                                .arg(folder)));
        return false;
    }
    return true;
}

bool VLFileExportConnection::writeFile(const VLUploadDictionaryPointer &file, quint64 operation,
                                       VLError *error)
{
    // Files after the first are checked only when their turn comes, so a folder missing for the
    // third file shows up after two files have been copied.
    if (!checkDestination(file->serverFilePath, error))
        return false;
    queueCopy(file, operation);
    return true;
}

// When copyDidEnd leads here, the copy still held in m_copyOperation has already committed its
// file, so the cancel below does not undo it.
void VLFileExportConnection::queueCopy(const VLUploadDictionaryPointer &file, quint64 operation)
{
    setCurrentFileValue(file);
    // A copy still running for an operation that was replaced without a cancel has nobody listening.
    if (m_copyOperation)
        m_copyOperation->cancel();
    // The destination is cleaned just as checkDestination cleans it, so the path written is the
    // one that was checked.
    m_copyOperation = VLFileCopyOperation::fileCopyOperationToCopyFileAtURL(
        QUrl::fromLocalFile(file->localFilename), QUrl::fromLocalFile(QDir::cleanPath(file->serverFilePath)));
    m_copyOperation->setDelegate(std::make_shared<CopyDelegate>(deliveryChannel(), operation, file));
    // The block keeps its own reference, so the copy lives on when m_copyOperation is replaced.
    // During a series the previous copy is still waiting in its last callback at this point, and
    // the new one starts after it has returned.
    m_operationQueue.addOperation([copy = m_copyOperation] { copy->main(); });
}

// Runs on the main thread, inside the last callback of the copy that finished. With files A, B and
// C, the end of A queues B, the end of B queues C, and the end of C finds no next file and reports
// the finish.
void VLFileExportConnection::copyDidEnd(quint64 operation)
{
    // The delegate may have cancelled, or started another operation, from its callback.
    if (hasOperationEnded(operation))
        return;
    if (const VLUploadDictionaryPointer next = nextFileToWrite()) {
        VLError error;
        if (!writeFile(next, operation, &error)) {
            // writeFiles returned long ago, so a refused later file has no caller to hand its
            // error to; the delegate gets it as the event that ends the operation.
            deliver(operation, Delivery::Post, Ending::Yes,
                    [error](VLServerConnection &connection, VLServerConnectionDelegate &delegate) {
                        delegate.connectionDidEncounterError(connection, error);
                    });
        }
        return;
    }
    deliver(operation, Delivery::Post, Ending::Yes,
            [](VLServerConnection &connection, VLServerConnectionDelegate &delegate) {
                delegate.connectionDidFinishUploading(connection);
            });
}
