#pragma once

#include <QStringList>
#include <QWebEngineUrlRequestInterceptor>

// Lets a preview profile's pages load only from the schemes it is given; "data:" addresses pass only as
// images. Every other request is refused before it leaves the engine.
class VLPreviewRequestInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    explicit VLPreviewRequestInterceptor(QStringList schemes, QObject *parent = nullptr);

    static bool allowsRequest(const QStringList &schemes, const QUrl &url,
                              QWebEngineUrlRequestInfo::ResourceType type);
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    QStringList m_schemes;
};
