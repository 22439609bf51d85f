#pragma once

#include <QWebEngineScript>

class QWebEngineProfile;
class VLPreviewSchemeHandler;

// The two web profiles of the previews, made on first use and kept for the life of the process. Both are
// off the record, run no JavaScript of the pages they show, open no windows, use no plug-ins, download
// nothing and grant no permission.
namespace VLPreviewWebProfile {

// Item pages and the store page: only the program's own scheme (and inline images) loads; the program's
// own scripts run in the application's script world.
QWebEngineProfile *localProfile();
VLPreviewSchemeHandler &schemeHandler();

// Release notes and appcast descriptions that are web addresses: http and https only, with the program's
// User-Agent; no scripts of ours, no channel. The only profile that reaches the network.
QWebEngineProfile *remoteProfile();

// One of the program's own scripts, read from its resource file, to run in the application's script world
// of the main frame.
QWebEngineScript applicationWorldScript(const QString &name, const QString &resource,
                                        QWebEngineScript::InjectionPoint injectionPoint);

} // namespace VLPreviewWebProfile
