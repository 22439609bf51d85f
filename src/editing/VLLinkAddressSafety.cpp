#include "VLLinkAddressSafety.h"

bool VLLinkAddressSafety::isPublishableLinkAddress(const QString &address)
{
    // Browsers drop control characters and white space inside a scheme ("java\tscript:"), so they are
    // dropped here before the scheme is read.
    QString scheme;
    bool hasScheme = false;
    for (const QChar c : address) {
        if (c == u':') {
            hasScheme = true;
            break;
        }
        if (c == u'/' || c == u'?' || c == u'#')
            return true;
        if (c.unicode() <= 0x20 || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            continue;
        scheme.append(c.toLower());
    }
    if (!hasScheme)
        return true;
    for (const char *allowed : {"http", "https", "mailto", "ftp"}) {
        if (scheme == QLatin1String(allowed))
            return true;
    }
    return false;
}
