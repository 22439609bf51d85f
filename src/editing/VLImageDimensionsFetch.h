#pragma once

#include "platform/VLError.h"
#include "platform/VLURLResponse.h"
#include "platform/VLURLSession.h"

#include <QObject>
#include <QPointer>
#include <QSize>

#include <functional>
#include <memory>

// Downloads an image to read its pixel size, for the image sheet's Fetch command: http and https through
// the program's URL session (certificates and redirects checked there), local files read directly, with a
// cap on the size and a time limit.
class VLImageDimensionsFetch : public QObject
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
    };
    using Completion = std::function<void(const Result &result)>;

    explicit VLImageDimensionsFetch(QObject *parent = nullptr);
    ~VLImageDimensionsFetch() override;

    // Starts the download; the completion runs later on the main thread, unless the fetch is cancelled.
    void start(const QUrl &url, Completion completion);
    bool isRunning() const { return m_running; }
    // Stops a running download; its completion never runs.
    void cancel();

private:
    void finish(const QByteArray &data, const VLError &error, const VLURLResponse &response);

    std::unique_ptr<VLURLSession> m_session;
    Completion m_completion;
    bool m_running = false;
};
