#pragma once

#include "platform/VLError.h"

#include <QString>
#include <QUrl>

#include <functional>

// The client of a link-shortening service with an account name and an API key. The key is a secret:
// never shown, logged only masked. Main thread only.
class VLURLShortenerConnection
{
public:
    // The short link, or an empty URL and the error.
    using Completion = std::function<void(const QUrl &shortURL, const VLError &error)>;

    VLURLShortenerConnection(QString userName, QString apiKey);
    virtual ~VLURLShortenerConnection() = default;
    VLURLShortenerConnection(const VLURLShortenerConnection &) = delete;
    VLURLShortenerConnection &operator=(const VLURLShortenerConnection &) = delete;

    // The beginning every short link of the service shares; none in the base.
    virtual QString shortenedURLPrefix() const { return {}; }
    bool isURLShortened(const QUrl &url) const;

    // Shortens the link; the completion runs once. Does nothing in the base.
    virtual void shortenURL(const QUrl &url, Completion completion);

    const QString &userName() const { return m_userName; }
    const QString &apiKey() const { return m_apiKey; }

    // Appends the line to the shared publish log.
    static void writeLineToLog(const QString &line);

private:
    QString m_userName;
    QString m_apiKey;
};
