/*
 * Checks each request against a scheme list fixed at construction and blocks those that fail;
 * requests that pass are left untouched.
 */
#include "VLPreviewRequestInterceptor.h"

VLPreviewRequestInterceptor::VLPreviewRequestInterceptor(QStringList schemes, QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent), m_schemes(std::move(schemes))
{
}

// The "data" test comes first, so listing "data" in the schemes does not widen it beyond images.
// The list must be lower case, since the lookup is case-sensitive.
bool VLPreviewRequestInterceptor::allowsRequest(const QStringList &schemes, const QUrl &url,
                                                QWebEngineUrlRequestInfo::ResourceType type)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == u"data")
        return type == QWebEngineUrlRequestInfo::ResourceTypeImage;
    return schemes.contains(scheme);
}

void VLPreviewRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (!allowsRequest(m_schemes, info.requestUrl(), info.resourceType()))
        info.block(true);
}
