/*
 * Builds the body of an XML-RPC ping: parametersForFeed picks the values that the method takes,
 * and bodyForMethod wraps them in XML.
 */
#include "VLPingRequest.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "platform/VLXML.h"

QStringList VLPingRequest::parametersForFeed(const QString &methodName, const VLFeed &feed)
{
    // The feed must have attributes; sendPingForFeed checks this first.
    const QString sourceURL = feed.feedAttributes()->sourceURL().toString(QUrl::FullyEncoded);
    // Case counts: "weblogUpdates.extendedPing" matches, "weblogUpdates.ping" does not.
    if (!methodName.endsWith(QLatin1String("extendedPing")))
        return {feed.title(), sourceURL};
    const QString link = feed.link().toString(QUrl::FullyEncoded);
    return {feed.title(), link, link, sourceURL};
}

QByteArray VLPingRequest::bodyForMethod(const QString &methodName, const QStringList &parameters)
{
    VLXMLDocument document(QStringLiteral("methodCall"));
    VLXMLElement call = document.rootElement();
    call.addElementWithName(QStringLiteral("methodName"), methodName);
    VLXMLElement params = call.addElementWithName(QStringLiteral("params"));
    // XML-RPC parameters are told apart by position alone, so the list's order must be kept.
    for (const QString &parameter : parameters)
        params.addElementWithName(QStringLiteral("param"))
            .addElementWithName(QStringLiteral("value"), parameter);
    return document.XMLData(false);
}
