#pragma once

#include "platform/VLAlert.h"
#include "platform/VLError.h"
#include "servers/VLServerConnection.h"

#include <memory>

class VLFileUpload;
class VLServer;

// One file sent to its record's server at once, outside any publish job, as the item editor does when the
// user inserts a local file. It drives one server connection for one upload dictionary and ends exactly
// once. The record is never stamped: its upload date and its mark for the next upload stay as they were,
// so a publish still sends the file when it is marked. Main thread only.
class VLOneOffUpload final : public VLServerConnectionDelegate,
                             public std::enable_shared_from_this<VLOneOffUpload>
{
public:
    enum class Outcome { Uploaded, Cancelled, Failed };

    // What the upload reports, on the main thread. The upload holds its delegate by reference: the delegate
    // owns the upload and outlives it.
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        // The file is about to be sent; totalBytes() holds its size.
        virtual void oneOffUploadWillStartUploadingFile(VLOneOffUpload &upload) = 0;
        // bytesCompleted() grew.
        virtual void oneOffUploadDidProcessData(VLOneOffUpload &upload) = 0;
        // The one end of the upload; error() holds the transfer's error after Failed.
        virtual void oneOffUploadDidEnd(VLOneOffUpload &upload, Outcome outcome) = 0;
    };

    // An upload of the record to its actual server, not started.
    static std::shared_ptr<VLOneOffUpload> uploadWithFileUpload(std::shared_ptr<VLFileUpload> fileUpload,
                                                                Delegate &delegate);

    // The five keys a one-off upload fills: the record, its folder and file name on the site ("filePath"),
    // that joined to the server's site path ("serverFilePath"), the record's own local file (never a
    // generated image) and its actual server. "isFeed" and "uploadNextTime" stay unset.
    static VLUploadDictionaryPointer
    uploadDictionaryForFileUpload(const std::shared_ptr<VLFileUpload> &fileUpload);
    // Whether the user must give a password before the server can be reached: it needs one and holds none.
    static bool needsPasswordForServer(const VLServer &server);

    // What to tell the user when the connection refused to start, naming the server.
    static VLAlert alertForRefusedStart(const VLError &error, const QString &serverName);
    // What to tell the user when the transfer failed, naming the file.
    static VLAlert alertForFailure(const VLError &error, const QString &fileDisplayName);

    ~VLOneOffUpload() override;

    // Makes the connection and hands it the one dictionary. NO, with the error, when there is no server or
    // transport for it or the transport refuses at once; the connection is then dropped and no end is
    // reported. Call once.
    bool start(VLError *error);
    // Asks the transfer to stop; the end (Cancelled, or whatever the transfer reports first) follows
    // later, once the connection confirms.
    void cancel();

    const std::shared_ptr<VLFileUpload> &fileUpload() const { return m_fileUpload; }
    const std::shared_ptr<VLServer> &server() const { return m_server; }
    const VLUploadDictionaryPointer &uploadDictionary() const { return m_uploadDictionary; }
    qint64 bytesCompleted() const { return m_bytesCompleted; }
    qint64 totalBytes() const { return m_totalBytes; }
    const VLError &error() const { return m_error; }
    bool hasEnded() const { return m_ended; }

    void connectionWillStartUploadingFile(VLServerConnection &connection,
                                          const VLUploadDictionaryPointer &file) override;
    void connectionDidProcessDataOfLength(VLServerConnection &connection, quint64 length) override;
    void connectionDidFinishUploading(VLServerConnection &connection) override;
    void connectionDidEncounterError(VLServerConnection &connection, const VLError &error) override;
    void connectionDidCancel(VLServerConnection &connection) override;

private:
    VLOneOffUpload(std::shared_ptr<VLFileUpload> fileUpload, Delegate &delegate);

    bool isCurrentConnection(const VLServerConnection &connection) const;
    void end(Outcome outcome);

    const std::shared_ptr<VLFileUpload> m_fileUpload;
    const std::shared_ptr<VLServer> m_server;
    Delegate &m_delegate;
    VLUploadDictionaryPointer m_uploadDictionary;
    std::shared_ptr<VLServerConnection> m_connection;
    qint64 m_bytesCompleted = 0;
    qint64 m_totalBytes = 0;
    VLError m_error;
    bool m_ended = false;
};
