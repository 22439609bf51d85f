#include "VLBloggerAuthorization.h"

#include "servers/VLKeychainHelpers.h"

#include <QJsonDocument>
#include <QJsonObject>

const QString VLBloggerAuthorization::KeychainService = QStringLiteral("Velmor: Google Blogger");
const QString VLBloggerAuthorization::KeychainAccount = QStringLiteral("Velmor");

QByteArray VLBloggerAuthorization::JSONData() const
{
    const QJsonObject object{
        {QStringLiteral("access_token"), accessToken},
        {QStringLiteral("refresh_token"), refreshToken},
        {QStringLiteral("token_type"), tokenType},
        {QStringLiteral("scope"), scope},
        {QStringLiteral("expires_at"), expirationDate.isValid() ? expirationDate.toUTC().toString(Qt::ISODate) : QString()},
        {QStringLiteral("email"), email},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<VLBloggerAuthorization> VLBloggerAuthorization::fromJSONData(const QByteArray &data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    VLBloggerAuthorization authorization;
    authorization.accessToken = object.value(QStringLiteral("access_token")).toString();
    if (authorization.accessToken.isEmpty())
        return std::nullopt;
    authorization.refreshToken = object.value(QStringLiteral("refresh_token")).toString();
    authorization.tokenType = object.value(QStringLiteral("token_type")).toString();
    authorization.scope = object.value(QStringLiteral("scope")).toString();
    authorization.expirationDate =
        QDateTime::fromString(object.value(QStringLiteral("expires_at")).toString(), Qt::ISODate);
    authorization.email = object.value(QStringLiteral("email")).toString();
    return authorization;
}

std::optional<VLBloggerAuthorization> VLBloggerAuthorization::storedAuthorization()
{
    QString value;
    if (VLKeychainFindGenericPassword(KeychainService, KeychainAccount, &value) != VLKeychain::Status::Found)
        return std::nullopt;
    return fromJSONData(value.toUtf8());
}

bool VLBloggerAuthorization::store() const
{
    return VLKeychainSetGenericPassword(KeychainService, KeychainAccount, QString::fromUtf8(JSONData()));
}

void VLBloggerAuthorization::removeStoredAuthorization()
{
    VLKeychainRemoveGenericPassword(KeychainService, KeychainAccount);
}
