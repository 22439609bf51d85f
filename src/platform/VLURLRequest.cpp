/*
 * Sets a request header, replacing the first whose name matches without regard to case.
 */
#include "VLURLRequest.h"

void VLURLRequest::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    headers.append({name, value});
}
