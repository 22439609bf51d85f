#pragma once

#include "VLURLShortenerConnection.h"

#include <QList>
#include <QPointer>

#include <memory>
#include <mutex>

class VLSharingServiceSession;
class VLURLSessionTask;

// Shortens links with version 3 of the bit.ly API ("/v3/shorten", XML answers) on the address of the
// setting "VLBitlyAPIURL"; short links begin with the setting "VLBitlyShortURLPrefix". Errors are of
// "VLBitlyConnectionErrorDomain": the service's own status code with its text, 10001 for an HTTP failure
// or an answer without a short link. Main thread only.
class VLBitlyURLShortenerConnection : public VLURLShortenerConnection
{
public:
    static const QString ErrorDomain;
    static constexpr qint64 HTTPFailureError = 10001;

    VLBitlyURLShortenerConnection(QString userName, QString apiKey);
    ~VLBitlyURLShortenerConnection() override;

    static QUrl apiURL();
    static QString shortURLPrefix();
    QString shortenedURLPrefix() const override { return shortURLPrefix(); }

    void shortenURL(const QUrl &url, Completion completion) override;

    // Whether a request started here has not completed yet.
    bool hasRunningTasks() const;

private:
    void handleAnswer(const QByteArray &data, int statusCode, const VLError &transportError,
                      const Completion &completion);
    void taskDidComplete(VLURLSessionTask *task);

    std::unique_ptr<VLSharingServiceSession> m_session;
    // Answers arriving after the shortener has gone reach nobody.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
    mutable std::mutex m_tasksMutex;
    QList<QPointer<VLURLSessionTask>> m_runningTasks;
};
