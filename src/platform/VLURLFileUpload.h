#pragma once

#include "VLError.h"
#include "VLURLCredential.h"
#include "VLURLResponse.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

// One attempt at sending a request whose body is a local file: libcurl on a thread of its own reads the file
// in large pieces and sends it, without following redirects or answering log-ins (the URL session decides
// those between attempts). Progress and the end arrive on the thread that made the object, through its event
// loop. Made, started and abandoned on one thread; never deleted directly: abandon() it.
class VLURLFileUpload : public QObject
{
    Q_OBJECT

public:
    enum class AuthenticationScheme { Basic, Digest };

    // libcurl handles kept between the attempts of one URL session, each used by one attempt at a time, so
    // that the next upload to a server reuses the connection (and TLS session) of the last one.
    class HandlePool
    {
    public:
        HandlePool() = default;
        ~HandlePool();
        HandlePool(const HandlePool &) = delete;
        HandlePool &operator=(const HandlePool &) = delete;

        // An idle handle with its options reset, or a new one.
        void *take();
        void giveBack(void *handle);

    private:
        std::mutex m_mutex;
        std::vector<void *> m_idle;
    };

    struct Parameters
    {
        QUrl url;
        QByteArray method;
        // Sent as given, except Content-Length: the file's size when the attempt starts is announced.
        QList<std::pair<QByteArray, QByteArray>> headers;
        QString filePath;
        QByteArray userAgent;
        // Sent with the first request of the attempt when set.
        std::optional<VLURLCredential> credential;
        AuthenticationScheme authenticationScheme = AuthenticationScheme::Basic;
        // Certificates trusted beside the system's, PEM.
        QByteArray certificateAuthorities;
        // Where the attempt takes its handle from and gives it back to; a handle of its own when not set.
        std::shared_ptr<HandlePool> handles;
        int inactivityTimeoutMilliseconds = 60 * 1000;
        qint64 maximumBodySize = 0;
    };

    // The answer (its url left to the caller), its body, and the transport error when the attempt failed.
    struct Outcome
    {
        VLURLResponse response;
        QByteArray data;
        VLError error;
    };

    std::function<void(qint64 sent, qint64 total)> onProgress;
    std::function<void(const Outcome &outcome)> onEnd;

    explicit VLURLFileUpload(Parameters parameters);

    void start();
    // Stops the attempt without waiting for it: no callback runs afterwards, and the object deletes itself
    // once its thread has ended (within about a second; libcurl is asked to stop at its next check).
    void abandon();

    // The size of libcurl's upload buffer: each read of the file fills it.
    static constexpr long UploadBufferSize = 512 * 1024;

private:
    ~VLURLFileUpload() override;

    void perform();
    VLError errorOfTransfer(int code, const char *message) const;
    void postProgress(qint64 sent, qint64 total);

    // libcurl's callbacks, in libcurl's types.
    struct Callbacks;
    friend struct Callbacks;

    Parameters m_parameters;
    std::thread m_thread;
    std::atomic_bool m_cancelled = false;
    bool m_abandoned = false;

    // Worker-thread state of the running attempt.
    int m_file = -1;
    qint64 m_bodySize = 0;
    qint64 m_bodyRead = 0;
    bool m_bodyEndedEarly = false;
    bool m_bodyTooLarge = false;
    bool m_timedOut = false;
    qint64 m_lastActivity = 0;
    qint64 m_lastProgressPost = 0;
    std::pair<qint64, qint64> m_lastCounts{-1, -1};
    qint64 m_lastReportedSent = -1;
    Outcome m_outcome;
};
