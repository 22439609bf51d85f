#pragma once

#include "servers/VLServer.h"

#include <QStringList>

// An Amazon S3 bucket. The base user name holds the access key ID and the base password the secret access
// key, which the secret store keeps as a generic "Amazon S3" item of that ID. The web address and the path
// are computed from the bucket.
class VLAmazonS3Server : public VLServer
{
public:
    // User default holding the domain of the S3 service, "amazonaws.com" when unset or empty; the endpoint
    // hosts are made from it ("s3." and the domain for the global one).
    static const QString ServiceDomainDefaultsKey; // "VLAmazonS3ServiceDomain"
    static QString serviceDomain();
    static QString globalEndpointHost();
    // User default holding the domain of the China regions (cn-*), "amazonaws.com.cn" when unset or empty.
    static const QString ChinaServiceDomainDefaultsKey; // "VLAmazonS3ChinaServiceDomain"
    static QString chinaServiceDomain();

    // The region of every bucket-location number (19 of them, "us-east-1" first), in the order of the S3
    // connection's own table.
    static const QStringList &bucketLocationRegions();
    // The number of a region that S3 reported; 0 for a region not in the table.
    static quint64 bucketLocationForRegion(const QString &region);

    // A new record, saving its secret key.
    static std::shared_ptr<VLAmazonS3Server> amazonS3Server();

    const QString &bucket() const { return m_bucket; }
    // Undo "Set Bucket", one step that also restores the three default paths this clears, with the
    // location fields; saves.
    void setBucket(const QString &bucket);
    const QUrl &customURL() const { return m_customURL; }
    // Undo "Set Custom URL"; saves.
    void setCustomURL(const QUrl &customURL);
    bool generateSecureURLs() const { return m_generateSecureURLs; }
    // Undo "Set Generate Secure URLs"; saves.
    void setGenerateSecureURLs(bool generateSecureURLs);

    // Working state of the S3 connection: in no property list and no copy; a changed bucket clears it.
    bool bucketLocationRetrieved() const { return m_bucketLocationRetrieved; }
    void setBucketLocationRetrieved(bool retrieved) { m_bucketLocationRetrieved = retrieved; }
    // An index into bucketLocationRegions().
    quint64 bucketLocation() const { return m_bucketLocation; }
    void setBucketLocation(quint64 location) { m_bucketLocation = location; }
    // The region as S3 reported it, also when the table does not have it.
    const QString &bucketLocationString() const { return m_bucketLocationString; }
    void setBucketLocationString(const QString &region) { m_bucketLocationString = region; }

    // The custom URL when set; else "http://" (or "https://" with generateSecureURLs) and the bucket's
    // host below the global endpoint host, or that host alone without a bucket.
    QUrl webAddress() const override;
    QUrl URL() const override { return webAddress(); }
    // "/" and the bucket.
    QString path() const override;

    // Stores the held secret key under the new access key ID; does not look one up for it.
    void setUserName(const QString &userName) override;
    // The held secret key, looked up while none is held.
    QString password() const override;
    void setPassword(const QString &password) override;

    bool isEmpty() const override;
    QString iconImage() const override { return QStringLiteral("S3Server"); }
    bool canHandleProtocol(qint32 protocol) const override { return protocol == VLServerProtocolAmazonS3; }

protected:
    VLAmazonS3Server() = default;

    void init() override;
    const VLPropertyKeyTable &propertyKeys() const override;
    std::shared_ptr<VLServer> makeEmptyCopy() const override;
    void copyValuesTo(VLServer &copy) const override;
    void decodeValues(VLKeyedUnarchiver &coder) override;

private:
    friend class VLLibraryObject;

    // The bucket without touching the default paths: for undo, reading and copying, which bring their
    // own paths. Clears the location fields, which belong to the old bucket.
    void changeBucket(const QString &bucket);
    // Writes the key to the secret store under the current access key ID, when the record keeps it there.
    void storeSecretKey(const QString &secretKey) const;

    QString m_bucket;
    QUrl m_customURL;
    bool m_bucketLocationRetrieved = false;
    quint64 m_bucketLocation = 0;
    QString m_bucketLocationString;
    bool m_generateSecureURLs = false;
};
