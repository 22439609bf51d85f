#pragma once

#include <QString>
#include <QUrl>

// The program's own address scheme of the previews: the pages it makes and the files of its style and
// store-page folders are served under it, so no preview page ever needs a file address.
namespace VLPreviewScheme {

inline const QString Name = QStringLiteral("velmor-preview");
// Every address has this one host, so that all preview pages share one origin and the engine keeps them in
// one renderer instead of starting another for each page.
inline const QString Host = QStringLiteral("preview");

// The address of a resource file, from its path below ":/" ("Stylesheets/Default/stylesheet.css").
inline QUrl resourceURL(const QString &resourcePath)
{
    QUrl url;
    url.setScheme(Name);
    url.setHost(Host);
    url.setPath(QLatin1Char('/') + resourcePath);
    return url;
}

} // namespace VLPreviewScheme
