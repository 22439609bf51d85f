/*
 * Holds the account of a link shortener and recognizes short links by their common prefix.
 */
#include "VLURLShortenerConnection.h"

#include "publishing/VLPublishLogController.h"

VLURLShortenerConnection::VLURLShortenerConnection(QString userName, QString apiKey)
    : m_userName(std::move(userName)), m_apiKey(std::move(apiKey))
{
}

bool VLURLShortenerConnection::isURLShortened(const QUrl &url) const
{
    const QString prefix = shortenedURLPrefix();
    // Every string starts with an empty prefix, so without the first test the base would take any
    // link as shortened.
    return !prefix.isEmpty() && url.toString(QUrl::FullyEncoded).startsWith(prefix);
}

void VLURLShortenerConnection::shortenURL(const QUrl &, Completion) {}

void VLURLShortenerConnection::writeLineToLog(const QString &line)
{
    VLPublishLogController::sharedLogController().writeLineToLog(line);
}
