#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

// While it lives, links of the schemes that QDesktopServices::openUrl would hand to the desktop (a
// browser, a file manager) are collected here instead.
class VLOpenedURLRecorder : public QObject
{
    Q_OBJECT

public:
    explicit VLOpenedURLRecorder(QStringList schemes = {QStringLiteral("https"), QStringLiteral("http"),
                                                        QStringLiteral("file")})
        : m_schemes(std::move(schemes))
    {
        for (const QString &scheme : std::as_const(m_schemes))
            QDesktopServices::setUrlHandler(scheme, this, "openURL");
    }
    ~VLOpenedURLRecorder() override
    {
        for (const QString &scheme : std::as_const(m_schemes))
            QDesktopServices::unsetUrlHandler(scheme);
    }

    QList<QUrl> openedURLs;

public slots:
    void openURL(const QUrl &url) { openedURLs.append(url); }

private:
    QStringList m_schemes;
};
