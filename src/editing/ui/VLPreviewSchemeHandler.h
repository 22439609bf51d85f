#pragma once

#include <QByteArray>
#include <QHash>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

// Serves the previews' own scheme: the pages the program makes, each at an address of its own for as long
// as it is published, and the files of the preview resource folders (style folders, the store page's
// folder, the previews' scripts). Anything else is not found.
class VLPreviewSchemeHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT

public:
    explicit VLPreviewSchemeHandler(QObject *parent = nullptr);

    // Registers the scheme with the web engine; must run before the application object is made.
    static void registerScheme();

    // Publishes data in a resource folder (so that relative addresses in it reach the folder's files)
    // under a new address, and answers that address.
    QUrl publish(const QString &folder, const QByteArray &data, const QByteArray &mimeType,
                 const QString &extension = QStringLiteral("html"));
    void withdraw(const QUrl &url);

    // The resource path (below ":/") an address names, when it is one this handler may serve.
    static QString resourcePathForURL(const QUrl &url);

    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    struct Published
    {
        QByteArray data;
        QByteArray mimeType;
    };
    QHash<QString, Published> m_published;
    quint64 m_nextNumber = 1;
};
