#pragma once

#include "platform/VLError.h"
#include "platform/VLURLResponse.h"
#include "platform/VLURLSession.h"
#include "platform/VLURLSessionDelegate.h"

#include <QObject>
#include <QPointer>
#include <QSize>

#include <functional>
#include <memory>

// Downloads an image to read its pixel size, for the image sheet's Fetch command: http and https through
// the program's URL session (certificates and redirects checked there), local files read directly, with a
// cap on the size and a time limit. A server that asks for a log-in gets the address's own credential
// once, else the user is asked; a log-in is given only to the server of the address itself.
class VLImageDimensionsFetch : public QObject, public VLURLSessionDelegate
{
    Q_OBJECT

public:
    static constexpr qint64 MaximumImageSize = qint64(20) << 20;
    static constexpr int InactivityTimeoutMilliseconds = 30 * 1000;

    struct Result
    {
        // Valid when the data made an image.
        QSize pixelSize;
        // Set when the transfer failed or the server answered 400 to 599.
        VLError error;
        // The user cancelled the log-in: nothing to report.
        bool cancelled = false;
    };
    using Completion = std::function<void(const Result &result)>;

    explicit VLImageDimensionsFetch(QObject *parent = nullptr);
    ~VLImageDimensionsFetch() override;

    // Starts the download; the completion runs later on the main thread, unless the fetch is cancelled.
    void start(const QUrl &url, Completion completion);
    bool isRunning() const { return m_running; }
    // Stops a running download; its completion never runs.
    void cancel();

    // The log-in prompt's message for the address.
    static QString logInMessage(const QUrl &url);

private:
    VLURLChallengeAnswer didReceiveChallenge(VLURLSessionTask &task,
                                             const VLURLAuthenticationChallenge &challenge) override;
    void finish(const QByteArray &data, const VLError &error, const VLURLResponse &response);

    std::unique_ptr<VLURLSession> m_session;
    Completion m_completion;
    QUrl m_url;
    bool m_running = false;
};
