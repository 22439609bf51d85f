/*
 * Sends one file over a connection of its own and passes progress and the outcome to the delegate.
 * start() fills the upload dictionary, makes the connection and registers this object as its
 * delegate; the connection's callbacks then update the byte counts and finish through end(). They
 * first check isCurrentConnection, so nothing is reported after the end or for a dropped
 * connection. The password question is a separate helper that start() does not ask, so a caller
 * has to ask it beforehand.
 */
#include "VLOneOffUpload.h"

#include "model/VLStringFileNames.h"
#include "publishing/VLFileUpload.h"
#include "publishing/VLPublishJobNotifications.h"
#include "publishing/VLPublishingErrors.h"
#include "servers/VLServer.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// The context is part of the key under which Qt finds a translation, so changing it would leave
// these texts untranslated.
QString oneOffUploadTr(const char *text)
{
    return QCoreApplication::translate("VLOneOffUpload", text);
}

QString oneOffJoinedPath(const QString &folder, const QString &name)
{
    return VLString::stringByAppendingPathComponents(folder, {name});
}

// The transport's own message when it gave one, else the fallback; the error's own description, else the
// advice. The description is read from the user info: the error's generic text would tell the user nothing.
VLAlert alertForError(const VLError &error, const QString &fallbackMessage)
{
    // A missing key reads as an empty string, so an absent message and an empty one both take the
    // fallback.
    QString message = error.userInfo().value(VLPublishJobErrorMessage).toString();
    if (message.isEmpty())
        message = fallbackMessage;
    QString description = error.userInfo().value(VLError::LocalizedDescriptionKey).toString();
    if (description.isEmpty())
        description = oneOffUploadTr("Check connection and server settings and try again.");
    return VLAlert{message, description, {oneOffUploadTr("OK")}};
}

} // namespace

std::shared_ptr<VLOneOffUpload> VLOneOffUpload::uploadWithFileUpload(std::shared_ptr<VLFileUpload> fileUpload,
                                                                     Delegate &delegate)
{
    // The constructor is private, which rules out make_shared. Shared ownership is required, since
    // start() hands out weak_from_this().
    return std::shared_ptr<VLOneOffUpload>(new VLOneOffUpload(std::move(fileUpload), delegate));
}

// The server is read from the member because the parameter has been moved from by then; this
// relies on m_fileUpload being declared before m_server. A null record gives a null server.
VLOneOffUpload::VLOneOffUpload(std::shared_ptr<VLFileUpload> fileUpload, Delegate &delegate)
    : m_fileUpload(std::move(fileUpload)), m_server(m_fileUpload ? m_fileUpload->actualServer() : nullptr),
      m_delegate(delegate)
{
}

VLOneOffUpload::~VLOneOffUpload() = default;

VLUploadDictionaryPointer
VLOneOffUpload::uploadDictionaryForFileUpload(const std::shared_ptr<VLFileUpload> &fileUpload)
{
    auto file = std::make_shared<VLUploadDictionary>();
    file->fileUpload = fileUpload;
    // For example, the folder "images" and the name "a.png" give "images/a.png"; with a site path
    // of "/www" the serverFilePath becomes "/www/images/a.png".
    file->filePath = oneOffJoinedPath(fileUpload->serverPath(), fileUpload->serverFilename());
    file->server = fileUpload->actualServer();
    const QString sitePath = file->server ? file->server->path() : QString();
    file->serverFilePath = sitePath.isEmpty() ? file->filePath : oneOffJoinedPath(sitePath, file->filePath);
    file->localFilename = fileUpload->localFilename();
    return file;
}

bool VLOneOffUpload::needsPasswordForServer(const VLServer &server)
{
    return server.isPasswordRequired() && server.password().isEmpty();
}

VLAlert VLOneOffUpload::alertForRefusedStart(const VLError &error, const QString &serverName)
{
    return alertForError(error, oneOffUploadTr("Error connecting to \"%1\" server.").arg(serverName));
}

VLAlert VLOneOffUpload::alertForFailure(const VLError &error, const QString &fileDisplayName)
{
    return alertForError(error, oneOffUploadTr("An error occured uploading \"%1\".").arg(fileDisplayName));
}

bool VLOneOffUpload::start(VLError *error)
{
    // Stops a null record as well, since its server is null. uploadDictionaryForFileUpload below
    // dereferences the record without a check.
    if (!m_server) {
        VLError::set(error,
                     VLError::withDescription(VLPublishingErrorDomain, VLPublishingErrorConnectionFailed,
                                              oneOffUploadTr("The file has no server to be uploaded to.")));
        return false;
    }
    m_uploadDictionary = uploadDictionaryForFileUpload(m_fileUpload);
    m_connection = VLServerConnection::initWithServer(m_server);
    if (!m_connection) {
        // No transport for this kind of server: the alert's advice is all there is to say.
        VLError::set(error, VLError(VLPublishingErrorDomain, VLPublishingErrorConnectionFailed));
        return false;
    }
    m_connection->setRunLoopMode(QStringLiteral("kCFRunLoopDefaultMode"));
    // Set before writeFiles, so that the transfer has someone to report to from its beginning. The
    // pointer is weak: the connection is owned by this upload and should not own it in turn.
    m_connection->setDelegate(weak_from_this());
    if (!m_connection->writeFiles({m_uploadDictionary}, error)) {
        // With no connection stored, isCurrentConnection turns down whatever this one might still
        // report.
        m_connection.reset();
        return false;
    }
    return true;
}

void VLOneOffUpload::cancel()
{
    // Does nothing before start() or after the end. m_ended is left alone here, so the
    // connection's closing report still gets through.
    if (m_connection && !m_ended)
        m_connection->cancel();
}

bool VLOneOffUpload::isCurrentConnection(const VLServerConnection &connection) const
{
    return !m_ended && m_connection.get() == &connection;
}

void VLOneOffUpload::connectionWillStartUploadingFile(VLServerConnection &connection,
                                                      const VLUploadDictionaryPointer &file)
{
    if (!isCurrentConnection(connection))
        return;
    // QFileInfo gives 0 for a file that does not exist, so a delegate working out a percentage
    // must allow for a zero total.
    m_totalBytes = QFileInfo(file->localFilename).size();
    m_bytesCompleted = 0;
    m_delegate.oneOffUploadWillStartUploadingFile(*this);
}

void VLOneOffUpload::connectionDidProcessDataOfLength(VLServerConnection &connection, quint64 length)
{
    if (!isCurrentConnection(connection))
        return;
    // The length is that of the latest piece, not a running total: pieces of 4096, 4096 and 1000
    // bytes bring the count to 9192.
    m_bytesCompleted += qint64(length);
    m_delegate.oneOffUploadDidProcessData(*this);
}

void VLOneOffUpload::connectionDidFinishUploading(VLServerConnection &connection)
{
    if (isCurrentConnection(connection))
        end(Outcome::Uploaded);
}

void VLOneOffUpload::connectionDidEncounterError(VLServerConnection &connection, const VLError &error)
{
    if (!isCurrentConnection(connection))
        return;
    // Stored before end(), because the delegate reads error() from within its callback.
    m_error = error;
    end(Outcome::Failed);
}

void VLOneOffUpload::connectionDidCancel(VLServerConnection &connection)
{
    if (isCurrentConnection(connection))
        end(Outcome::Cancelled);
}

void VLOneOffUpload::end(Outcome outcome)
{
    // Set before the delegate is told, so a cancel() made from its callback has no effect.
    m_ended = true;
    // The delivery that called us holds the connection until it returns.
    m_connection.reset();
    // Last: the delegate may release this upload from its callback.
    m_delegate.oneOffUploadDidEnd(*this, outcome);
}
