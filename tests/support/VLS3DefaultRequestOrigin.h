#pragma once

#include "servers/VLAmazonS3Connection.h"

#include <QUrl>

// While it lives, every S3 connection made without an origin of its own (initWithServer's, and so the
// publish job's and the bucket panel's) sends its requests to the given local server; the default it found
// comes back afterwards.
class VLS3DefaultRequestOrigin
{
public:
    explicit VLS3DefaultRequestOrigin(const QUrl &origin) : m_previous(VLAmazonS3Connection::defaultRequestOrigin())
    {
        VLAmazonS3Connection::setDefaultRequestOrigin(origin);
    }
    ~VLS3DefaultRequestOrigin() { VLAmazonS3Connection::setDefaultRequestOrigin(m_previous); }
    VLS3DefaultRequestOrigin(const VLS3DefaultRequestOrigin &) = delete;
    VLS3DefaultRequestOrigin &operator=(const VLS3DefaultRequestOrigin &) = delete;

private:
    QUrl m_previous;
};
