#pragma once

#include <QString>
#include <QUrl>

// The marked-string form in which a URL is stored in a library property list.
namespace VLURLExtensions {

inline const QString PropertyListMarker = QStringLiteral("$VLURL$ = ");

// The marker followed at once by the URL's absolute string.
QString stringForPropertyListSerialization(const QUrl &url);
// The URL after the marker; an invalid URL when the rest makes none. The caller tests the marker first.
QUrl URLFromPropertyListSerialization(const QString &string);

} // namespace VLURLExtensions
