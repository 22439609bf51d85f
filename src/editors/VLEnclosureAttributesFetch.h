#pragma once

#include "platform/VLError.h"
#include "platform/VLURLSession.h"
#include "platform/VLURLSessionDelegate.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// Asks the web server of an enclosure address for the file's length and type without loading it: a HEAD
// request for the address without its measurement prefix, sent with "Accept-Encoding: identity" through
// the program's URL session (http and https only, certificates checked, redirects followed a few hops and
// never from https to http, a time limit). A server that names no length is asked once more for the first
// byte ("Range: bytes=0-0"), whose answer tells the total. A log-in is answered with the address's own
// credential once, else the user is asked; only the address's own server gets it. Main thread only.
class VLEnclosureAttributesFetch : public QObject, public VLURLSessionDelegate
{
    Q_OBJECT

public:
    static constexpr int DefaultTimeoutMilliseconds = 30 * 1000;
    static constexpr int MaximumRedirects = 5;

    struct Result
    {
        enum class Kind {
            // The server answered: the length (none when it named none) and its type.
            Attributes,
            // The server answered 400 to 599: statusText is the status's standard phrase.
            HTTPError,
            // The transfer failed (also a redirect that was refused or led nowhere): error says why.
            TransferError,
            // The user cancelled the log-in: nothing to report.
            Cancelled,
        };
        Kind kind = Kind::Cancelled;
        std::optional<quint64> length;
        QString type;
        int statusCode = 0;
        QString statusText;
        VLError error;
        // The header fields of the answer, for the log when it named no length.
        QString headersText;
    };
    using Completion = std::function<void(const Result &result)>;

    explicit VLEnclosureAttributesFetch(QObject *parent = nullptr);
    ~VLEnclosureAttributesFetch() override;

    // Starts asking; the completion runs later, once, on the main thread, unless the fetch is cancelled.
    // A fetch already running is cancelled first.
    void start(const QUrl &enclosureURL, Completion completion);
    bool isRunning() const { return m_running; }
    // Stops the running fetch; its completion never runs.
    void cancel();

    void setTimeoutMilliseconds(int milliseconds) { m_timeoutMilliseconds = milliseconds; }
    // The log-in prompt's message: the address without user name, password or query.
    static QString logInMessage(const QUrl &url);
    // The address that is asked: the enclosure address without its measurement prefix.
    static QUrl requestURL(const QUrl &enclosureURL);

private:
    bool willPerformHTTPRedirection(VLURLSessionTask &task, const VLURLResponse &response,
                                    const QUrl &newURL) override;
    VLURLChallengeAnswer didReceiveChallenge(VLURLSessionTask &task,
                                             const VLURLAuthenticationChallenge &challenge) override;
    void send(const QByteArray &method, bool firstByteOnly);
    void headDidEnd(const VLURLResponse &response, const VLError &error);
    void rangeDidEnd(const VLURLResponse &response, const VLError &error);
    void finish(const Result &result);
    static Result resultOfFailure(const VLURLResponse &response, const VLError &error);

    std::unique_ptr<VLURLSession> m_session;
    Completion m_completion;
    QUrl m_url;
    Result m_headResult;
    int m_timeoutMilliseconds = DefaultTimeoutMilliseconds;
    bool m_running = false;
};
