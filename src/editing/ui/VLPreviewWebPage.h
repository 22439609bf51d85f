#pragma once

#include "editing/VLPreviewLinkPolicy.h"

#include <QWebEnginePage>

// A page of the previews: it loads only what the program itself asks for, hands clicked links to
// VLPreviewLinkPolicy, turns links that would open a window into clicks, and denies every permission.
class VLPreviewWebPage : public QWebEnginePage
{
    Q_OBJECT

public:
    explicit VLPreviewWebPage(QWebEngineProfile *profile, QObject *parent = nullptr);

    // Loads an address of the program's choosing; the navigation it starts is allowed.
    void loadOwn(const QUrl &url);
    void loadOwn(const QWebEngineHttpRequest &request);

    void reportUndisplayableContent(const QUrl &url);

signals:
    // A link was clicked that the desktop opened (opened true), or that it refused or may not open.
    void linkClicked(const QUrl &url, bool opened);
    // The main frame's answer is of a type the engine cannot show.
    void undisplayableContent(const QUrl &url);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int,
                                  const QString &) override
    {
    }

private:
    friend class VLPreviewPopupCatcher;
    void handleLinkClick(const QUrl &url, bool isMainFrame);

    QUrl m_ownLoadURL;
};
