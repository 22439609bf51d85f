#pragma once

#include "VLWeblogConnection.h"

#include "platform/VLURLSessionDelegate.h"

class VLURLSession;
class VLURLSessionTask;
class VLXMLDocument;
struct VLURLRequest;
struct VLURLResponse;

// The weblog connection of Atom weblogs: the Atom publishing protocol over HTTP. It discovers the addresses
// it needs (a service document, an older feed's service links, an RSD document found through the home page,
// or a Blogger home page's service link), switches to WSSE when the server asks for it, signs Blogger
// weblogs in with the account service's token, and exchanges posts as Atom entries (VLAtomEntryDocument).
//
// Each request carries its own reading state, so a new post (which, unlike the other operations, may be
// sent while a transfer runs) never mixes its answer with another's. Any 2xx status is success. Log-ins
// are answered for the endpoint's own host only, requests carrying credentials follow redirects only within
// their origin, an endpoint found on another site is used only once the user agrees, and a transfer without
// progress for a minute ends with a timeout.
class VLAtomWeblogConnection : public VLWeblogConnection, private VLURLSessionDelegate
{
public:
    // "VLAtomWeblogConnectionDomain".
    static const QString ErrorDomain;
    enum ErrorCode : qint64 {
        BloggerServiceURLError = 10004,
        ConfigurationError = 20001,
        AtomServiceURLUndetectedError = 20002,
        AtomServiceURLUndiscoveredError = 20003,
        CaptchaRequiredError = 20004,
    };
    static VLError atomErrorWithCode(qint64 code);

    ~VLAtomWeblogConnection() override;

    bool getCategories(VLError *error) override;
    bool getRecentPosts(VLError *error) override;
    bool getPostWithID(const QString &postID, VLError *error) override;
    bool newPost(const VLWeblogEntryPointer &post, VLError *error) override;
    bool updatePost(const VLWeblogEntryPointer &post, VLError *error) override;
    bool deletePost(const VLWeblogEntryPointer &post, VLError *error) override;
    // Stops the transfer started last; nothing more is heard of it.
    void cancel() override;

    // How long a transfer may go without progress; a minute unless changed before the first request.
    void setInactivityTimeoutMilliseconds(int milliseconds)
    {
        m_inactivityTimeoutMilliseconds = milliseconds;
    }

private:
    friend class VLWeblogConnection;
    VLAtomWeblogConnection();

    // The operation a request serves, with what it keeps to run again after a discovery or sign-in.
    struct Operation
    {
        qint32 requestType = 0;
        QString postID;
        VLWeblogEntryPointer post;
    };
    // What the answer of a request is read as.
    enum class Reader {
        ClientLogin,
        BloggerHomePage,
        ServiceDocument,
        RSDHomePage,
        RSDDocument,
        PostToUpdate,
        OperationAnswer,
    };
    struct Transfer;
    using TransferPointer = std::shared_ptr<Transfer>;

    bool runOperation(const Operation &operation, VLError *error);
    bool shouldGetCategoriesFromFeed() const;
    bool needsAuthentication() const;
    QUrl neededURL(const Operation &operation) const;
    bool startOperationRequest(const Operation &operation, VLError *error);

    // Algorithm of discovery and its readers; each answers whether it went on (NO with the error).
    bool getServiceURLs(const Operation &operation, VLError *error);
    bool readBloggerHomePage(const TransferPointer &transfer, const QByteArray &data, VLError *error);
    bool readServiceDocument(const TransferPointer &transfer, const QByteArray &data, VLError *error);
    bool readServiceURLsFromFeedDocument(const TransferPointer &transfer, const VLXMLDocument &document,
                                         VLError *error);
    bool endServiceDiscovery(const TransferPointer &transfer, VLError *error);
    bool readRSDHomePage(const TransferPointer &transfer, const QByteArray &data, VLError *error);
    bool readRSDDocument(const TransferPointer &transfer, const QByteArray &data, VLError *error);
    // Whether the endpoint found in a page may receive the weblog's credentials: on the site's own host
    // (not dropping from https to http) or under the Blogger service's address, or agreed to by the user.
    bool mayUseDiscoveredEndpoint(const QUrl &endpoint) const;

    bool authenticateWithBlogger(const Operation &operation, VLError *error);
    bool readClientLoginAnswer(const TransferPointer &transfer, const QByteArray &data, VLError *error);

    bool readOperationAnswer(const TransferPointer &transfer, const QByteArray &data, VLError *error);
    bool readPostToUpdate(const TransferPointer &transfer, const QByteArray &data, VLError *error);

    // YES when no transfer runs; else NO with 10001.
    bool checkConnection(VLError *error) const;
    bool startGetRequest(const QUrl &url, Reader reader, const Operation &operation, VLError *error);
    bool startRequest(VLURLRequest request, Reader reader, const Operation &operation, VLError *error,
                      bool checkBusy = true);
    void addAuthorizationToURLRequest(VLURLRequest &request);
    void handleCompletion(const TransferPointer &transfer, const QByteArray &data,
                          const VLURLResponse &response, const VLError &error);
    void informDelegateOfError(const VLError &error);
    void informDelegateOfErrorLater(const VLError &error);
    void warnOfPlainHTTPOnce(const QUrl &url, const char *what);
    VLURLSession &session();

    bool willPerformHTTPRedirection(VLURLSessionTask &task, const VLURLResponse &response,
                                    const QUrl &newURL) override;
    VLURLChallengeAnswer didReceiveChallenge(VLURLSessionTask &task,
                                             const VLURLAuthenticationChallenge &challenge) override;

    std::unique_ptr<VLURLSession> m_session;
    TransferPointer m_currentTransfer;
    QUrl m_serviceURL;
    QUrl m_postsURL;
    QUrl m_feedURL;
    QUrl m_categoriesURL;
    bool m_needsWSSEAuthentication = false;
    bool m_getCategoriesFromFeed = false;
    bool m_getPostsFromFeed = false;
    bool m_warnedOfPlainHTTP = false;
    int m_inactivityTimeoutMilliseconds = 60 * 1000;
};
