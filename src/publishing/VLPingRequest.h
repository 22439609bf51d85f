#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class VLFeed;

// The XML-RPC call told to a ping service. Written here rather than by the weblogs' XML-RPC codec: a ping
// is always a plain list of bare string values.
class VLPingRequest
{
public:
    // The feed's title and published address (its feedAttributes' sourceURL); for a method ending in
    // "extendedPing" the feed's link twice (the site and the changed page) between them. A feed without
    // a link sends empty strings there, so that the service still gets four parameters.
    static QStringList parametersForFeed(const QString &methodName, const VLFeed &feed);

    // The XML declaration (version "1.0", encoding "utf-8") and a methodCall with the method name and one
    // param/value per parameter, with no whitespace between the elements.
    static QByteArray bodyForMethod(const QString &methodName, const QStringList &parameters);
};
