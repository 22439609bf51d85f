/*
 * Answers the engine's requests from two sources: data published in memory, then files in the Qt
 * resources. Both are keyed by the path below ":/", which resourcePathForURL() derives from an
 * address and limits to the served folders. Published data stays until withdraw() is called with
 * its address.
 */
#include "VLPreviewSchemeHandler.h"

#include "editing/VLPreviewScheme.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace {

// The folders below ":/" whose files pages may name.
const QStringList ServedFolders = {QStringLiteral("Stylesheets/"), QStringLiteral("iTunesPodcastPreview/"),
                                   QStringLiteral("PreviewScripts/")};

} // namespace

VLPreviewSchemeHandler::VLPreviewSchemeHandler(QObject *parent) : QWebEngineUrlSchemeHandler(parent) {}

void VLPreviewSchemeHandler::registerScheme()
{
    QWebEngineUrlScheme scheme(VLPreviewScheme::Name.toLatin1());
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

// The folder must lie in a served folder, or requests for the page are not found. The first page
// published in "Stylesheets/A" gets the path "Stylesheets/A/published-1.html"; the number only
// goes up, so a withdrawn path is not used again.
QUrl VLPreviewSchemeHandler::publish(const QString &folder, const QByteArray &data,
                                     const QByteArray &mimeType, const QString &extension)
{
    const QString path = QStringLiteral("%1/published-%2.%3").arg(folder).arg(m_nextNumber++).arg(extension);
    m_published.insert(path, {data, mimeType});
    return VLPreviewScheme::resourceURL(path);
}

void VLPreviewSchemeHandler::withdraw(const QUrl &url)
{
    // Dropping the leading slash turns the address's path back into the key; an unknown address
    // removes nothing.
    m_published.remove(url.path().mid(1));
}

QString VLPreviewSchemeHandler::resourcePathForURL(const QUrl &url)
{
    if (url.scheme() != VLPreviewScheme::Name || url.host() != VLPreviewScheme::Host)
        return QString();
    // Cleaning comes before the folder test, so "/Stylesheets/../other" becomes "/other" and
    // matches no folder. Any ".." still left is refused, even inside a file name.
    const QString path = QDir::cleanPath(url.path());
    if (!path.startsWith(QLatin1Char('/')) || path.contains(QLatin1String("..")))
        return QString();
    const QString relative = path.mid(1);
    for (const QString &folder : ServedFolders)
        if (relative.startsWith(folder))
            return relative;
    return QString();
}

void VLPreviewSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    if (job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const QString path = resourcePathForURL(job->requestUrl());
    if (path.isEmpty()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    QByteArray data;
    QByteArray mimeType;
    if (const auto published = m_published.constFind(path); published != m_published.constEnd()) {
        // The job gets its own reference to the data, so withdrawing the page does not disturb a
        // reply under way.
        data = published->data;
        mimeType = published->mimeType;
    } else {
        QFile file(QStringLiteral(":/") + path);
        if (!file.open(QIODevice::ReadOnly)) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        data = file.readAll();
        mimeType = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toLatin1();
    }
    // The engine reads the buffer after this method returns; as the job's child it lives until the
    // job is deleted.
    auto *buffer = new QBuffer(job);
    buffer->setData(data);
    buffer->open(QIODevice::ReadOnly);
    job->reply(mimeType, buffer);
}
