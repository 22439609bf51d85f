/*
 * Builds the two web engine profiles that the previews share, one for pages published under the
 * program's own scheme and one for http and https. Both come from makeProfile, which applies the
 * same restrictions and passes the schemes of each to its request interceptor. The profiles and
 * the scheme handler are function-local statics: the first call makes them and later calls return
 * the same object. Asking for the local profile also makes the scheme handler, because it is
 * installed there. A helper turns a resource file into a script for the application's world.
 */
#include "VLPreviewWebProfile.h"

#include "VLPreviewRequestInterceptor.h"
#include "VLPreviewSchemeHandler.h"
#include "VLPreviewWebPage.h"

#include "editing/VLPreviewScheme.h"
#include "model/VLApplicationInfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace {

// A profile's settings are the defaults of its pages, so pages made on the profile later need not
// repeat them.
void restrictSettings(QWebEngineSettings *settings)
{
    // This stops scripts in the page's main world. Scripts in the application's world, such as
    // those from applicationWorldScript, still run.
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    settings->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    settings->setAttribute(QWebEngineSettings::WebGLEnabled, false);
    settings->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);
    settings->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
}

// The application object must exist by the first call, because it becomes the parent of the
// profile.
QWebEngineProfile *makeProfile(const QStringList &schemes)
{
    // Parentless profiles without a storage name are off the record; they live as long as the process.
    auto *profile = new QWebEngineProfile(QCoreApplication::instance());
    restrictSettings(profile->settings());
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile->setSpellCheckEnabled(false);
    profile->setUrlRequestInterceptor(new VLPreviewRequestInterceptor(schemes, profile));
    // A main-frame answer the engine cannot show arrives as a download: it is refused and reported.
    QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile,
                     [](QWebEngineDownloadRequest *download) {
                         // The download is cancelled whatever its origin. The page is null when no
                         // page asked for it, and the cast gives null for a page of another class;
                         // in both cases there is nobody to report to.
                         download->cancel();
                         if (auto *page = qobject_cast<VLPreviewWebPage *>(download->page()))
                             page->reportUndisplayableContent(download->url());
                     });
    return profile;
}

} // namespace

namespace VLPreviewWebProfile {

QWebEngineProfile *localProfile()
{
    // The initialiser runs once, so the scheme handler and the user agent are in place before a
    // page can be made on the profile.
    static QWebEngineProfile *profile = [] {
        QWebEngineProfile *made = makeProfile({VLPreviewScheme::Name});
        made->installUrlSchemeHandler(VLPreviewScheme::Name.toLatin1(), &schemeHandler());
        made->setHttpUserAgent(VLApplicationInfo::userAgent());
        return made;
    }();
    return profile;
}

VLPreviewSchemeHandler &schemeHandler()
{
    static auto *handler = new VLPreviewSchemeHandler(QCoreApplication::instance());
    return *handler;
}

QWebEngineProfile *remoteProfile()
{
    static QWebEngineProfile *profile = [] {
        QWebEngineProfile *made = makeProfile({QStringLiteral("http"), QStringLiteral("https")});
        made->setHttpUserAgent(VLApplicationInfo::userAgent());
        return made;
    }();
    return profile;
}

// The name is the key by which a caller can find the script again in a page's collection, as the
// container does to replace "status".
QWebEngineScript applicationWorldScript(const QString &name, const QString &resource,
                                        QWebEngineScript::InjectionPoint injectionPoint)
{
    QFile file(resource);
    file.open(QIODevice::ReadOnly);
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(QString::fromUtf8(file.readAll()));
    // This world sees the page's document but has its own variables. A web channel that the script
    // uses must be set on the page for the same world.
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setInjectionPoint(injectionPoint);
    script.setRunsOnSubFrames(false);
    return script;
}

} // namespace VLPreviewWebProfile
