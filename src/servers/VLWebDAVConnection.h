#pragma once

#include "platform/VLURLSessionDelegate.h"
#include "servers/VLServerConnection.h"

#include <QPointer>
#include <QUrl>

#include <memory>

class VLURLSession;
class VLURLSessionTask;
struct VLURLRequest;
struct VLURLResponse;

// The connection for WebDAV records (and the MobileMe records of old libraries): PROPFIND of depth 1 for a
// listing, MKCOL and the new folder's listing for a folder, a streamed PUT per file, through one URL session
// of its own, in memory only. Everything runs on main. A log-in is answered with the record's user name and
// password once per request, and only for the record address's own scheme, host and port; redirects are
// not followed (a 3xx is an error), so the password never goes elsewhere.
//
// Delegate calls: for an upload connectionDidOpen once, then per file connectionWillStartUploadingFile,
// connectionDidProcessDataOfLength per piece sent, connectionDidFinishUploadingFile, and after the last
// connectionDidFinishUploading. Errors of HTTP statuses carry the URL error domain with the status as code.
class VLWebDAVConnection : public VLServerConnection, private VLURLSessionDelegate
{
public:
    explicit VLWebDAVConnection(const std::shared_ptr<VLServer> &server);
    ~VLWebDAVConnection() override;

    bool listFilesAtPath(const QString &path, VLError *error) override;
    bool createDirectoryAtPath(const QString &path, VLError *error) override;
    // NO with 10001 for an empty array or a refused path, or the file-system error when the first local
    // file cannot be read.
    bool writeFiles(const QList<VLUploadDictionaryPointer> &files, VLError *error) override;
    // Ends the request at once with connectionDidCancel.
    void cancel() override;

    // The address of a path: the record's address and the path joined as text ("/" in between unless one
    // of them has it), built segment by segment so that "#", "?" and "%" in names stay in the path.
    QUrl requestURLFromPath(const QString &path) const;

private:
    // Checks the file's server path and opens its local file; NO with the error when either fails.
    bool prepareUpload(const VLUploadDictionaryPointer &file, VLURLRequest *request, VLError *error);
    bool writeFile(const VLUploadDictionaryPointer &file, VLError *error);
    void startUpload(const VLURLRequest &request);
    void startListing();
    void startRequest(const VLURLRequest &request,
                      std::function<void(const QByteArray &, const VLURLResponse &)> onSuccess);
    // Logs the response; false after reporting an error (a transport failure, a status of 300 or more).
    bool checkResponse(const VLURLResponse &response, const VLError &transportError);
    void informDelegateDidEncounterError(const VLError &error);
    void uploadDidFinish();
    VLURLSession &session();

    bool willPerformHTTPRedirection(VLURLSessionTask &task, const VLURLResponse &response,
                                    const QUrl &newURL) override;
    VLURLChallengeAnswer didReceiveChallenge(VLURLSessionTask &task,
                                             const VLURLAuthenticationChallenge &challenge) override;

    std::unique_ptr<VLURLSession> m_session;
    // The 3xx answer of the request in progress, whose redirect was refused.
    std::unique_ptr<VLURLResponse> m_redirectResponse;
    QPointer<VLURLSessionTask> m_currentTask;
    QUrl m_currentURL;
    quint64 m_operation = 0;
    bool m_notedPlainHTTP = false;
};
