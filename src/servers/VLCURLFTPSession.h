#pragma once

#include "platform/VLError.h"
#include "servers/VLFTPRequest.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <curl/curl.h>

#include <functional>

// The libcurl side of one FTP connection, used only on the connection's serial queue, one request at a time:
// the transfer handle (kept from request to request when reuseConnections allows, and with it libcurl's open
// control connection), the login folder, and the replies and data of the transfer in progress. Every command
// and reply goes to the publish log, passwords masked.
class VLCURLFTPSession
{
public:
    struct Settings
    {
        QUrl serverURL;
        bool overTLS = false;
        bool usePassiveMode = true;
        bool useEPSV = true;
        bool useEPRT = true;
        bool reuseConnections = false;
        bool keepAlive = false;
        bool verifyPeerCertificate = true;
        bool debugMode = false;
    };
    enum class Outcome { Finished, Cancelled, Failed };
    // Hears each piece of an upload as libcurl takes it; answers false to stop the transfer.
    using DataSink = std::function<bool(quint64 length)>;

    explicit VLCURLFTPSession(const Settings &settings);
    ~VLCURLFTPSession();
    VLCURLFTPSession(const VLCURLFTPSession &) = delete;
    VLCURLFTPSession &operator=(const VLCURLFTPSession &) = delete;

    const QUrl &serverURL() const { return m_settings.serverURL; }
    // Empty until fetchHomeDirectory has succeeded.
    const QString &homeDirectory() const { return m_homeDirectory; }
    // Logs in on a handle of its own, lists the login folder (the listing is dropped) and asks "PWD"; the
    // home directory is the folder that reply names, or "/" when no reply names one.
    Outcome fetchHomeDirectory(const VLFTPRequest &request, VLError *error);
    // Sets the transfer handle up for the request, every per-request option every time, and runs it.
    Outcome perform(const VLFTPRequest &request, const QByteArray &url, const DataSink &dataSink,
                    VLError *error);
    // Releases the transfer handle and closes its control connection.
    void releaseHandle();

    // Of the last transfer: the server's reply lines, and the bytes received (a listing or a file).
    const QByteArray &replies() const { return m_replies; }
    const QByteArray &resourceData() const { return m_resourceData; }

private:
    // What the transfer callbacks of the request in progress work on.
    struct Transfer
    {
        VLCURLFTPSession *session = nullptr;
        const VLFTPRequest *request = nullptr;
        const DataSink *dataSink = nullptr;
        quint64 bytesUploaded = 0;
        bool readFailed = false;
    };

    CURL *createNewCURLHandle(VLError *error);
    void setRequestOptions(CURL *handle, const VLFTPRequest &request, const QByteArray &url,
                           qint64 uploadSize);
    Outcome run(CURL *handle, const VLFTPRequest &request, const DataSink *dataSink, VLError *error);
    QString errorText(CURLcode code) const;
    QByteArray lastReplyLine() const;
    // The transcript goes to the publish log in pieces of a transfer, not line by line: each post makes the
    // main thread write the log, and the next file's start waits behind every line posted before it.
    void log(const QString &text);
    void flushTranscript();

    static size_t curlWriteHeaderPtr(char *data, size_t size, size_t count, void *transfer);
    static size_t curlWritePtr(char *data, size_t size, size_t count, void *transfer);
    static size_t curlReadPtr(char *buffer, size_t size, size_t count, void *transfer);
    static int curlProgress(void *transfer, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    static int curlDebug(CURL *, curl_infotype type, char *data, size_t size, void *transfer);

    const Settings m_settings;
    CURL *m_handle = nullptr;
    curl_slist *m_postQuote = nullptr;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
    QString m_homeDirectory;
    QByteArray m_replies;
    QByteArray m_resourceData;
    Transfer m_transfer;
    QString m_transcript;
};
