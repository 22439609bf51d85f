/*
 * Runs listings, folder creations and uploads over one SFTP session, one at a time and away from
 * the main thread. A call that starts work checks the path, takes an operation number and a fresh
 * cancel flag, and packs what the work needs into a VLSFTPOperation. The queue then opens the
 * session, does the work and sends the results back to main under that number. The static methods
 * on the queue's side are handed the channel, session and operation and never touch the connection
 * directly. An upload returns to main after each file, where processWriteComplete queues the next
 * one.
 */
#include "VLSecureFTPConnection.h"

#include "platform/VLAlert.h"
#include "platform/VLLog.h"
#include "platform/VLUserDefaults.h"
#include "publishing/VLPublishingErrors.h"
#include "servers/VLFTPRequestURL.h"
#include "servers/VLFTPServer.h"
#include "servers/VLSFTPSession.h"
#include "servers/VLSSHKnownHosts.h"

#include <QCoreApplication>

// One operation as the queue runs it: made on main and not changed after. Every file of one upload shares
// the cancel flag.
struct VLSFTPOperation
{
    VLServerConnection::ConnectionMode mode = VLServerConnection::ListingMode;
    QString path;
    VLSFTPSession::Login login;
    bool mayAskUser = true;
    VLUploadDictionaryPointer file;
    // Set on main by cancel() or the destructor while the queue reads it, hence atomic.
    // isCancelled() does not test for null, so an operation may be made only once m_cancelled
    // exists.
    std::shared_ptr<std::atomic<bool>> cancelled;

    bool isCancelled() const { return cancelled->load(); }
};

namespace {

QString secureFTPTranslated(const char *text)
{
    return QCoreApplication::translate("VLSecureFTPConnection", text);
}

// The address is read once, when the connection is made, and stays with the session. The login, by
// contrast, is read again for each operation in makeOperation.
std::shared_ptr<VLSFTPSession> makeSFTPSession(const VLFTPServer &server)
{
    VLSFTPSession::Settings settings;
    settings.serverURL = server.URL();
    settings.knownHostsPath = VLSSHKnownHosts::defaultPath();
    return std::make_shared<VLSFTPSession>(settings);
}

// The order of the buttons is part of the contract: runOperation takes answer 0, the first title,
// as consent to connect. The key type and fingerprint are filled in by one arg call, so a percent
// sign in one cannot be taken for the marker of the other.
VLAlert hostKeyAlert(const VLSFTPSession::HostKeyQuestion &question)
{
    VLAlert alert;
    alert.messageText = secureFTPTranslated("The host key of \u201C%1\u201D is not known.").arg(question.host);
    alert.informativeText =
        secureFTPTranslated("The server at %1, port %2, shows the %3 key %4. Connect only if this is the "
                            "server's key; it will then be added to your known hosts.")
            .arg(question.host)
            .arg(question.port)
            .arg(question.keyType, question.fingerprint);
    alert.buttonTitles = {secureFTPTranslated("Connect"), secureFTPTranslated("Cancel")};
    return alert;
}

} // namespace

VLSecureFTPConnection::VLSecureFTPConnection(const std::shared_ptr<VLFTPServer> &server)
    : VLServerConnection(server), m_session(makeSFTPSession(*server))
{
}

// The queued work holds its own pointer to the session, so raising the flag is enough here: the
// work can finish its current step after the connection is gone.
VLSecureFTPConnection::~VLSecureFTPConnection()
{
    if (m_cancelled)
        m_cancelled->store(true);
}

void VLSecureFTPConnection::setTimeoutMilliseconds(int milliseconds)
{
    m_session->setTimeoutMilliseconds(milliseconds);
}

bool VLSecureFTPConnection::listFilesAtPath(const QString &path, VLError *error)
{
    return startOperation(ListingMode, path, "Listing files at path: %@", error);
}

bool VLSecureFTPConnection::createDirectoryAtPath(const QString &path, VLError *error)
{
    return startOperation(CreatingDirectoryMode, path, "Creating directory at path: %@", error);
}

bool VLSecureFTPConnection::writeFiles(const QList<VLUploadDictionaryPointer> &files, VLError *error)
{
    // Needed before files.first() below, which is undefined on an empty list.
    if (files.isEmpty()) {
        VLError::set(error, VLError::withDescription(VLPublishingErrorDomain, VLPublishingErrorConnectionFailed,
                                                     secureFTPTranslated("There are no files to upload.")));
        return false;
    }
    setFilesToWrite(files);
    // The whole list runs under this one number and one flag. writeFile is called again for each
    // later file without renewing them, so a cancel between two files also stops the rest.
    m_operation = beginOperation();
    // A flag of its own for every operation: cancelling one never touches the one queued behind it.
    m_cancelled = std::make_shared<std::atomic<bool>>(false);
    return writeFile(files.first(), error);
}

// Does nothing before the first operation, when there is no flag yet. The flag goes up before the
// delegate is told, and the work on the queue then stops without reporting the cancel a second
// time.
void VLSecureFTPConnection::cancel()
{
    if (!m_cancelled)
        return;
    m_cancelled->store(true);
    deliver(m_operation, Delivery::Post, Ending::Yes,
            [](VLServerConnection &c, VLServerConnectionDelegate &d) { d.connectionDidCancel(c); });
}

bool VLSecureFTPConnection::startOperation(ConnectionMode mode, const QString &path, const char *logFormat,
                                           VLError *error)
{
    setPath(path);
    setConnectionMode(mode);
    writeLineToLog(VLLog::format(secureFTPTranslated(logFormat), {path}));
    // Checked before a new operation begins, so a refused path leaves the number and flag of the
    // earlier operation as they were. From here on the order matters: makeOperation copies the
    // flag and queueOperation copies the number, so both must be new by then.
    if (!VLFTPRequestURL::checkPath(path, error))
        return false;
    m_operation = beginOperation();
    m_cancelled = std::make_shared<std::atomic<bool>>(false);
    queueOperation(makeOperation(mode, path));
    return true;
}

// Begins no operation of its own: the number and flag must already be set by writeFiles. On a
// refused path nothing is queued, and the caller has to report the error.
bool VLSecureFTPConnection::writeFile(const VLUploadDictionaryPointer &file, VLError *error)
{
    setConnectionMode(WritingMode);
    setCurrentFileValue(file);
    setPath(file->serverFilePath);
    writeLineToLog(VLLog::format(secureFTPTranslated("Writing file: %@"), {file->serverFilePath}));
    if (!VLFTPRequestURL::checkPath(file->serverFilePath, error))
        return false;
    const std::shared_ptr<VLSFTPOperation> operation = makeOperation(WritingMode, file->serverFilePath);
    operation->file = file;
    queueOperation(operation);
    return true;
}

std::shared_ptr<VLSFTPOperation> VLSecureFTPConnection::makeOperation(ConnectionMode mode,
                                                                      const QString &path) const
{
    auto operation = std::make_shared<VLSFTPOperation>();
    operation->mode = mode;
    operation->path = path;
    // Read now: the publishing side may set new credentials before each upload, and the debug setting is
    // read again for every operation.
    operation->login.userName = userName();
    operation->login.password = password();
    // The constructor takes a VLFTPServer, which is what allows the cast from the base's server
    // type.
    const auto &record = static_cast<const VLFTPServer &>(*server());
    operation->login.usePasswordlessSSH = record.usePasswordlessSSH();
    // Without passwordless SSH the key files and passphrase keep their defaults in the operation.
    if (operation->login.usePasswordlessSSH) {
        operation->login.publicKeyFile = record.publicKeyFile();
        operation->login.privateKeyFile = record.privateKeyFile();
        operation->login.keysPassphrase = record.keysPassphrase();
    }
    operation->login.debugMode =
        VLUserDefaults::standardUserDefaults().boolForKey(QStringLiteral("ServerDebug"));
    operation->mayAskUser = mayAskUser();
    operation->cancelled = m_cancelled;
    return operation;
}

// The block captures copies and no pointer to the connection. The number in particular is copied
// here, on main, because m_operation may not be read from the queue.
void VLSecureFTPConnection::queueOperation(const std::shared_ptr<const VLSFTPOperation> &operation)
{
    m_operationQueue.addOperation([channel = deliveryChannel(), number = m_operation, session = m_session,
                                   operation] { runOperation(channel, number, *session, operation); });
}

// Carries one operation from start to end on the queue. Each way out has either delivered an
// ending, follows one already delivered by cancel(), or, for an upload, leaves the ending to
// processWriteComplete.
void VLSecureFTPConnection::runOperation(const DeliveryChannel &channel, quint64 number, VLSFTPSession &session,
                                         const std::shared_ptr<const VLSFTPOperation> &operation)
{
    // Superseded by a later operation, or the connection is gone: nobody waits for this one any more.
    if (channel.hasOperationEnded(number))
        return;
    if (operation->mode == WritingMode) {
        channel.deliver(number, Delivery::Wait, Ending::No,
                        [file = operation->file](VLServerConnection &c, VLServerConnectionDelegate &d) {
                            d.connectionWillStartUploadingFile(c, file);
                        });
    }

    const VLSFTPSession::HostKeyAsker askAboutHostKey =
        [&channel, number, mayAsk = operation->mayAskUser](const VLSFTPSession::HostKeyQuestion &question,
                                                            bool *asked) {
            int answer = VLAlert::NoAnswer;
            if (mayAsk) {
                // The queue waits while the user answers on main; the answer is read under the channel's
                // lock once the block has run.
                channel.deliver(number, Delivery::Wait, Ending::No,
                                [&answer, question](VLServerConnection &, VLServerConnectionDelegate &) {
                                    answer = hostKeyAlert(question).runModal();
                                });
            }
            *asked = answer != VLAlert::NoAnswer;
            // asked stays false both when the connection may not ask and when the block did not
            // run, which lets the session tell "nobody was asked" from "the user said no". Only
            // answer 0 accepts the key.
            return answer == 0;
        };
    VLError error;
    if (!session.open(operation->login, askAboutHostKey, &error)) {
        deliverFailure(channel, number, error);
        return;
    }
    // A cancel may have come while the session was opening. The delegate has been told already, so
    // nothing is delivered.
    if (operation->isCancelled())
        return;
    // The home directory is read here, on the queue, and travels by value, so main does not touch
    // the session. It is set before connectionDidOpen so that the delegate can already use it in
    // that callback.
    channel.deliver(number, Delivery::Post, Ending::No,
                    [home = session.homeDirectory()](VLServerConnection &c, VLServerConnectionDelegate &d) {
                        c.setHomeDirectory(home);
                        d.connectionDidOpen(c);
                    });

    switch (operation->mode) {
    case ListingMode:
        runListing(channel, number, session, *operation);
        break;
    case CreatingDirectoryMode:
        if (!session.makeDirectory(operation->path, &error)) {
            deliverFailure(channel, number, error);
            return;
        }
        // The new folder's listing supplies the ending, so a successful creation delivers none
        // itself.
        runListing(channel, number, session, *operation);
        break;
    case WritingMode:
        runUpload(channel, number, session, *operation);
        break;
    case ReadingMode:
        break;
    }
}

// True means the operation is over and the caller must return without delivering more; false means
// the step finished and its result may be used.
bool VLSecureFTPConnection::endUnfinished(VLSFTPSession::Outcome outcome, const DeliveryChannel &channel,
                                          quint64 number, VLSFTPSession &session, const VLError &error)
{
    switch (outcome) {
    case VLSFTPSession::Outcome::Cancelled:
        // The delegate heard of the cancel from cancel() itself.
        session.shutDownSFTP();
        return true;
    case VLSFTPSession::Outcome::Failed:
        deliverFailure(channel, number, error);
        return true;
    case VLSFTPSession::Outcome::Finished:
        break;
    }
    return false;
}

void VLSecureFTPConnection::runListing(const DeliveryChannel &channel, quint64 number, VLSFTPSession &session,
                                       const VLSFTPOperation &operation)
{
    VLRemoteFileList entries;
    QString fullPath;
    VLError error;
    // The error is passed by reference, so endUnfinished sees what list() wrote into it, whatever
    // order the arguments are evaluated in.
    if (endUnfinished(session.list(operation.path, *operation.cancelled, &entries, &fullPath, &error), channel,
                      number, session, error))
        return;
    QStringList names;
    for (const QVariantMap &entry : std::as_const(entries))
        names << entry.value(VLRemoteFile::FilenameKey).toString();
    // The block runs after this method has returned, so it takes copies of the entries, path and
    // names. An empty folder still reaches the delegate but adds no blank line to the log.
    channel.deliver(number, Delivery::Post, Ending::Yes,
                    [entries, fullPath, names](VLServerConnection &c, VLServerConnectionDelegate &d) {
                        if (!names.isEmpty())
                            c.writeLineToLog(names.join(QLatin1Char('\n')));
                        d.connectionDidRetrieveFileList(c, entries, fullPath);
                    });
}

void VLSecureFTPConnection::runUpload(const DeliveryChannel &channel, quint64 number, VLSFTPSession &session,
                                      const VLSFTPOperation &operation)
{
    // Pieces go to main without waiting, in order, so the upload runs at the speed of the line.
    const VLSFTPSession::ProgressSink progress = [&channel, number](quint64 length) {
        channel.deliver(number, Delivery::Post, Ending::No,
                        [length](VLServerConnection &c, VLServerConnectionDelegate &d) {
                            d.connectionDidProcessDataOfLength(c, length);
                        });
    };
    VLError error;
    if (endUnfinished(session.upload(operation.file->localFilename, operation.path, *operation.cancelled, progress,
                                     &error),
                      channel, number, session, error))
        return;
    // Ending::No, because only main knows whether another file follows, and that file must run
    // under the same number. The cast holds since the channel comes from a connection of this
    // class.
    channel.deliver(number, Delivery::Post, Ending::No,
                    [number, file = operation.file](VLServerConnection &c, VLServerConnectionDelegate &d) {
                        static_cast<VLSecureFTPConnection &>(c).processWriteComplete(number, file, d);
                    });
}

void VLSecureFTPConnection::deliverFailure(const DeliveryChannel &channel, quint64 number, const VLError &error)
{
    channel.deliver(number, Delivery::Post, Ending::Yes,
                    [error](VLServerConnection &c, VLServerConnectionDelegate &d) {
                        c.writeLineToLog(VLLog::format(secureFTPTranslated("Error: %@"),
                                                       {error.localizedDescription()}));
                        d.connectionDidEncounterError(c, error);
                    });
}

// Runs on main after each file. With files A and B, the first call finds B, reports A as finished
// and queues B under the same number; the second finds none and reports B and the whole upload as
// finished in one ending.
void VLSecureFTPConnection::processWriteComplete(quint64 operation, const VLUploadDictionaryPointer &file,
                                                 VLServerConnectionDelegate &delegate)
{
    writeLineToLog(secureFTPTranslated("File written successfully"));
    // Taken before the delegate is called, because its callback may start another upload and
    // replace the list.
    const VLUploadDictionaryPointer next = nextFileToWrite();
    if (!next) {
        deliver(operation, Delivery::Post, Ending::Yes,
                [file](VLServerConnection &c, VLServerConnectionDelegate &d) {
                    d.connectionDidFinishUploadingFile(c, file);
                    d.connectionDidFinishUploading(c);
                });
        return;
    }
    delegate.connectionDidFinishUploadingFile(*this, file);
    // The delegate may have started another operation or cancelled this one from its callback.
    if (hasOperationEnded(operation))
        return;
    VLError error;
    // A refused path queues nothing, so without this ending the delegate would wait for an upload
    // that never comes.
    if (!writeFile(next, &error)) {
        deliver(operation, Delivery::Post, Ending::Yes, [error](VLServerConnection &c, VLServerConnectionDelegate &d) {
            d.connectionDidEncounterError(c, error);
        });
    }
}
