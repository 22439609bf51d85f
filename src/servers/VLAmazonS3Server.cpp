/*
 * Holds the settings of one S3 bucket record and derives its web address, path and secret-key
 * storage from them. The setters pass through changeUndoably, which is handed the setter to
 * register, and call dataDidChange when it reports a change. The bucket has two ways in: setBucket
 * for an edit, which also clears the default paths, and changeBucket for undo, property lists and
 * copies. The secret key may be held in the record or kept in the secret store under the user
 * name, so the methods here distinguish heldPassword() from password(), which may look it up.
 */
#include "VLAmazonS3Server.h"

#include "model/VLLibraryManager.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"
#include "servers/VLKeychainHelpers.h"

#include <QCoreApplication>

namespace {

// Used for both the lookup in password() and the write in storeSecretKey(); with another text,
// keys stored earlier would no longer be found.
const QString SecretKeyService = QStringLiteral("Amazon S3");
const QString DefaultServiceDomain = QStringLiteral("amazonaws.com");

} // namespace

const QString VLAmazonS3Server::ServiceDomainDefaultsKey = QStringLiteral("VLAmazonS3ServiceDomain");

QString VLAmazonS3Server::serviceDomain()
{
    const QString domain = VLUserDefaults::standardUserDefaults().stringForKey(ServiceDomainDefaultsKey);
    return domain.isEmpty() ? DefaultServiceDomain : domain;
}

const QString VLAmazonS3Server::ChinaServiceDomainDefaultsKey = QStringLiteral("VLAmazonS3ChinaServiceDomain");

QString VLAmazonS3Server::chinaServiceDomain()
{
    const QString domain = VLUserDefaults::standardUserDefaults().stringForKey(ChinaServiceDomainDefaultsKey);
    return domain.isEmpty() ? QStringLiteral("amazonaws.com.cn") : domain;
}

QString VLAmazonS3Server::globalEndpointHost()
{
    return QStringLiteral("s3.") + serviceDomain();
}

const QStringList &VLAmazonS3Server::bucketLocationRegions()
{
    // A region's position is its number, so the order matters: "us-east-1" is 0, "eu-west-1" is 12
    // and "eu-north-1" is 18. Inserting or sorting entries would change the meaning of the numbers
    // after that point.
    static const QStringList regions{
        QStringLiteral("us-east-1"),      QStringLiteral("us-east-2"),      QStringLiteral("us-west-1"),
        QStringLiteral("us-west-2"),      QStringLiteral("ca-central-1"),   QStringLiteral("ap-south-1"),
        QStringLiteral("ap-northeast-2"), QStringLiteral("ap-southeast-1"), QStringLiteral("ap-southeast-2"),
        QStringLiteral("ap-northeast-1"), QStringLiteral("cn-northwest-1"), QStringLiteral("eu-central-1"),
        QStringLiteral("eu-west-1"),      QStringLiteral("eu-west-2"),      QStringLiteral("eu-west-3"),
        QStringLiteral("sa-east-1"),      QStringLiteral("ap-east-1"),      QStringLiteral("cn-north-1"),
        QStringLiteral("eu-north-1"),
    };
    return regions;
}

quint64 VLAmazonS3Server::bucketLocationForRegion(const QString &region)
{
    const qsizetype index = bucketLocationRegions().indexOf(region);
    // indexOf answers -1 for an unknown region, which would become a huge number when cast. The 0
    // given instead is also the index of "us-east-1", so a caller cannot tell the two apart by the
    // number.
    return index < 0 ? 0 : quint64(index);
}

std::shared_ptr<VLAmazonS3Server> VLAmazonS3Server::amazonS3Server()
{
    return create<VLAmazonS3Server>();
}

void VLAmazonS3Server::init()
{
    VLServer::init();
    setInitialProtocol(VLServerProtocolAmazonS3);
}

void VLAmazonS3Server::setBucket(const QString &bucket)
{
    // Without this return, setting the bucket it already has would still clear the three default
    // paths.
    if (VLUndoableChange::isSameValue(bucket, m_bucket))
        return;
    // The paths are cleared after the bucket is registered, so that undo restores them before it puts the
    // old bucket back through changeBucket, which leaves them alone.
    changeBucket(bucket);
    setDefaultFeedsPath(QString());
    setDefaultImagesPath(QString());
    setDefaultEnclosuresPath(QString());
    // The path setters named the step "Set Path"; the step is the bucket's.
    if (VLUndoManager *undoManager = VLLibraryManager::undoManager())
        undoManager->setActionName(QCoreApplication::translate("VLServer", "Set Bucket"));
}

void VLAmazonS3Server::changeBucket(const QString &bucket)
{
    // When nothing changed, the location fields still describe this bucket and are kept.
    if (!changeUndoably<VLAmazonS3Server>(m_bucket, bucket, &VLAmazonS3Server::changeBucket,
                                          QT_TRANSLATE_NOOP("VLServer", "Set Bucket")))
        return;
    // Since 0 is also the index of "us-east-1", it is the cleared flag that tells that the
    // location is not known.
    m_bucketLocation = 0;
    m_bucketLocationRetrieved = false;
    m_bucketLocationString = QString();
    dataDidChange();
}

void VLAmazonS3Server::setCustomURL(const QUrl &customURL)
{
    if (changeUndoably<VLAmazonS3Server>(m_customURL, customURL, &VLAmazonS3Server::setCustomURL,
                                         QT_TRANSLATE_NOOP("VLServer", "Set Custom URL")))
        dataDidChange();
}

void VLAmazonS3Server::setGenerateSecureURLs(bool generateSecureURLs)
{
    if (changeUndoably<VLAmazonS3Server>(m_generateSecureURLs, generateSecureURLs,
                                         &VLAmazonS3Server::setGenerateSecureURLs,
                                         QT_TRANSLATE_NOOP("VLServer", "Set Generate Secure URLs")))
        dataDidChange();
}

QUrl VLAmazonS3Server::webAddress() const
{
    // A custom URL is answered as it stands: neither the bucket nor generateSecureURLs affects it.
    if (!m_customURL.isEmpty())
        return m_customURL;
    QUrl url;
    url.setScheme(m_generateSecureURLs ? QStringLiteral("https") : QStringLiteral("http"));
    // With the default domain, bucket "photos" gives the host "photos.s3.amazonaws.com"; no bucket
    // gives "s3.amazonaws.com".
    url.setHost(m_bucket.isEmpty() ? globalEndpointHost() : m_bucket + u'.' + globalEndpointHost());
    return url;
}

QString VLAmazonS3Server::path() const
{
    return u'/' + m_bucket;
}

void VLAmazonS3Server::setUserName(const QString &userName)
{
    if (VLUndoableChange::isSameValue(userName, this->userName()))
        return;
    // The name is set first because storeSecretKey files the key under userName(). The held key is
    // passed, since password() could look up a different key under the new name.
    VLServer::setUserName(userName);
    storeSecretKey(heldPassword());
}

QString VLAmazonS3Server::password() const
{
    return heldOrStoredPassword(savePassword() && !userName().isEmpty(),
                                [this] { return VLKeychainGenericPassword(SecretKeyService, userName()); });
}

void VLAmazonS3Server::setPassword(const QString &password)
{
    // Compared with the held key, so a key that is merely in the store does not count as already
    // set.
    if (password == heldPassword())
        return;
    VLServer::setPassword(password);
    storeSecretKey(password);
}

void VLAmazonS3Server::storeSecretKey(const QString &secretKey) const
{
    // An empty key is not written, so clearing the password leaves an item already in the store as
    // it is.
    if (mayUseKeychain() && !secretKey.isEmpty() && savePassword() && !userName().isEmpty())
        VLKeychainSetGenericPassword(SecretKeyService, userName(), secretKey);
}

bool VLAmazonS3Server::isEmpty() const
{
    // Asks for the held password, which avoids a lookup in the secret store. A custom URL or the
    // secure-URL flag alone does not make the record count as filled.
    return VLServer::isEmpty() && userName().isEmpty() && heldPassword().isEmpty() && m_bucket.isEmpty();
}

const VLPropertyKeyTable &VLAmazonS3Server::propertyKeys() const
{
    // Built once and chained to the base table. The bucket is written through changeBucket because
    // setBucket would clear the default paths that come from the same property list.
    static const VLPropertyKeyTable table(
        &VLServer::propertyKeys(),
        {
            vlProperty("bucket", &VLAmazonS3Server::bucket, &VLAmazonS3Server::changeBucket),
            vlProperty("customURL", &VLAmazonS3Server::customURL, &VLAmazonS3Server::setCustomURL),
            vlProperty("generateSecureURLs", &VLAmazonS3Server::generateSecureURLs,
                       &VLAmazonS3Server::setGenerateSecureURLs),
        });
    return table;
}

std::shared_ptr<VLServer> VLAmazonS3Server::makeEmptyCopy() const
{
    return amazonS3Server();
}

void VLAmazonS3Server::copyValuesTo(VLServer &copy) const
{
    VLServer::copyValuesTo(copy);
    // The cast relies on the copy having come from makeEmptyCopy, which creates this class.
    auto &target = static_cast<VLAmazonS3Server &>(copy);
    target.changeBucket(m_bucket);
    target.setCustomURL(m_customURL);
    target.setGenerateSecureURLs(m_generateSecureURLs);
}
