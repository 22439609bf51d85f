#include "VLWeblogSettings.h"

#include "VLBuildSettings.h"

#include "platform/VLUserDefaults.h"

#include <QRegularExpression>

QString VLWeblogSettings::bloggerAppKey()
{
    static const QRegularExpression form(QStringLiteral("^[0-9A-F]{16}$"));
    const QString key =
        VLUserDefaults::standardUserDefaults().stringForKey(QStringLiteral("VLBloggerAppKey"));
    return form.match(key).hasMatch() ? key : QStringLiteral(VELMOR_BLOGGER_APP_KEY);
}

QString VLWeblogSettings::bloggerServiceURL()
{
    QString address =
        VLUserDefaults::standardUserDefaults().stringForKey(QStringLiteral("VLBloggerServiceURL"));
    const QUrl url(address);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        address = QStringLiteral(VELMOR_BLOGGER_SERVICE_URL);
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

bool VLWeblogSettings::weblogLogging()
{
    return VLUserDefaults::standardUserDefaults().boolForKey(QStringLiteral("WeblogLogging"));
}

namespace {

QUrl googleEndpointSetting(const char *key, const char *defaultAddress)
{
    const QUrl address(VLUserDefaults::standardUserDefaults().stringForKey(QString::fromLatin1(key)));
    const bool usable = address.isValid() && !address.host().isEmpty() &&
                        (address.scheme() == QLatin1String("https") || address.scheme() == QLatin1String("http"));
    return usable ? address : QUrl(QString::fromLatin1(defaultAddress));
}

QString googleClientSetting(const char *key, const char *defaultValue)
{
    const QString value = VLUserDefaults::standardUserDefaults().stringForKey(QString::fromLatin1(key));
    return value.isEmpty() ? QString::fromLatin1(defaultValue) : value;
}

} // namespace

QString VLWeblogSettings::googleClientID()
{
    return googleClientSetting("VLGoogleOAuthClientID", VELMOR_GOOGLE_CLIENT_ID);
}

QString VLWeblogSettings::googleClientSecret()
{
    return googleClientSetting("VLGoogleOAuthClientSecret", VELMOR_GOOGLE_CLIENT_SECRET);
}

QUrl VLWeblogSettings::googleAuthorizationURL()
{
    return googleEndpointSetting("VLGoogleOAuthAuthorizationURL", "https://accounts.google.com/o/oauth2/v2/auth");
}

QUrl VLWeblogSettings::googleTokenURL()
{
    return googleEndpointSetting("VLGoogleOAuthTokenURL", "https://oauth2.googleapis.com/token");
}

QUrl VLWeblogSettings::googleUserInfoURL()
{
    return googleEndpointSetting("VLGoogleUserInfoURL", "https://openidconnect.googleapis.com/v1/userinfo");
}

QUrl VLWeblogSettings::bloggerAPIURL()
{
    return googleEndpointSetting("VLBloggerAPIURL", "https://www.googleapis.com/blogger/v3");
}
