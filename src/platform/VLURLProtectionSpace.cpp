/*
 * Reduces an address and realm to a normalized key, so spellings of one server compare equal.
 */
#include "VLURLProtectionSpace.h"

VLURLProtectionSpace VLURLProtectionSpace::forURL(const QUrl &url, const QString &realm)
{
    VLURLProtectionSpace space;
    space.scheme = url.scheme().toLower();
    space.host = url.host(QUrl::EncodeUnicode).toLower();
    space.port = url.port(space.scheme == QLatin1String("https") ? 443 : 80);
    space.realm = realm;
    return space;
}
