/*
 * Finds a header by linear search; the first of repeated ones wins.
 */
#include "VLURLResponse.h"

QByteArray VLURLResponse::valueForHTTPHeaderField(const QByteArray &name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}
