#pragma once

#include "servers/VLServerConnection.h"

#include <QList>
#include <QString>
#include <QVariantMap>

class VLAmazonS3Connection;

// What an S3 connection reports beside the common connection messages, on the main thread. Each ends its
// operation.
class VLAmazonS3ConnectionDelegate : public VLServerConnectionDelegate
{
public:
    // The account's buckets in the order of the reply: "name" and, when it parsed, "dateCreated".
    virtual void amazonS3ConnectionDidGetBuckets(VLAmazonS3Connection &, const QList<QVariantMap> &) {}
    virtual void amazonS3ConnectionDidCreateBucketWithName(VLAmazonS3Connection &, const QString &) {}
};
