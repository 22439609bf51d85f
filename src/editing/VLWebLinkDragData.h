#pragma once

#include <QString>
#include <QVector>

#include <optional>

class QMimeData;

// Links with titles as browsers put them on the clipboard and into drags.
namespace VLWebLinkDragData {

// The web-link type: address and title lines, pair after pair, in UTF-16.
inline const QString WebLinkType = QStringLiteral("text/x-moz-url");
// One address and its title on two lines, in UTF-8.
inline const QString NamedURLType = QStringLiteral("_NETSCAPE_URL");

struct WebLink
{
    QString url;
    QString title;
    bool operator==(const WebLink &) const = default;
};

// The pairs of the web-link type; empty when the data has none.
QVector<WebLink> webLinks(const QMimeData &data);
// The address and title of the named-URL type, when the data has it.
std::optional<WebLink> namedURL(const QMimeData &data);

} // namespace VLWebLinkDragData
