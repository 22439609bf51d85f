/*
 * Answers the weblog settings from the user defaults, falling back to a build constant where the
 * stored value does not qualify; the logging flag alone has no such fallback. Plain strings
 * qualify when not empty and addresses when they have a web scheme and a host, while the app key
 * and the service address have stricter rules of their own. No result is cached here, so each call
 * asks the defaults again.
 */
#include "VLWeblogSettings.h"

#include "VLBuildSettings.h"

#include "platform/VLUserDefaults.h"

#include <QRegularExpression>

QString VLWeblogSettings::bloggerAppKey()
{
    static const QRegularExpression form(QStringLiteral("^[0-9A-F]{16}$"));
    const QString key =
        VLUserDefaults::standardUserDefaults().stringForKey(QStringLiteral("VLBloggerAppKey"));
    // A key with a lower-case letter or only 15 digits does not match and gives way to the build's
    // key.
    return form.match(key).hasMatch() ? key : QStringLiteral(VELMOR_BLOGGER_APP_KEY);
}

QString VLWeblogSettings::bloggerServiceURL()
{
    QString address =
        VLUserDefaults::standardUserDefaults().stringForKey(QStringLiteral("VLBloggerServiceURL"));
    const QUrl url(address);
    // Only https is accepted here, whereas weblogAddressSetting also takes http.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        address = QStringLiteral(VELMOR_BLOGGER_SERVICE_URL);
    // Runs after the fallback, so the build's address is trimmed too.
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

bool VLWeblogSettings::weblogLogging()
{
    return VLUserDefaults::standardUserDefaults().boolForKey(QStringLiteral("WeblogLogging"));
}

namespace {

QString weblogStringSetting(const char *key, const char *buildDefault)
{
    const QString value = VLUserDefaults::standardUserDefaults().stringForKey(QLatin1String(key));
    // An empty stored string counts as unset, so it cannot blank out a build default.
    return value.isEmpty() ? QString::fromUtf8(buildDefault) : value;
}

// The setting when it is an http or https address with a host, else the build's default; no trailing "/".
QUrl weblogAddressSetting(const char *key, const char *buildDefault)
{
    QUrl url(VLUserDefaults::standardUserDefaults().stringForKey(QLatin1String(key)));
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        url = QUrl(QString::fromUtf8(buildDefault));
    // Only the path is trimmed: "/v3//" becomes "/v3" and a lone "/" becomes empty, so a path
    // starting with "/" can follow without doubling it.
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path);
    return url;
}

} // namespace

QString VLWeblogSettings::bloggerCategoryScheme()
{
    return weblogStringSetting("VLBloggerCategoryScheme", VELMOR_BLOGGER_CATEGORY_SCHEME);
}

QUrl VLWeblogSettings::googleAccountsURL()
{
    return weblogAddressSetting("VLGoogleAccountsURL", VELMOR_GOOGLE_ACCOUNTS_URL);
}

QUrl VLWeblogSettings::bloggerAPIURL()
{
    return weblogAddressSetting("VLBloggerAPIURL", VELMOR_BLOGGER_API_URL);
}

QUrl VLWeblogSettings::googleOAuthTokenURL()
{
    return weblogAddressSetting("VLGoogleOAuthTokenURL", VELMOR_GOOGLE_OAUTH_TOKEN_URL);
}

QString VLWeblogSettings::googleOAuthClientID()
{
    return weblogStringSetting("VLGoogleOAuthClientID", VELMOR_GOOGLE_OAUTH_CLIENT_ID);
}

QString VLWeblogSettings::googleOAuthClientSecret()
{
    return weblogStringSetting("VLGoogleOAuthClientSecret", VELMOR_GOOGLE_OAUTH_CLIENT_SECRET);
}

QUrl VLWeblogSettings::googleOAuthAuthorizationURL()
{
    return weblogAddressSetting("VLGoogleOAuthAuthorizationURL", VELMOR_GOOGLE_OAUTH_AUTHORIZATION_URL);
}

QUrl VLWeblogSettings::googleUserInfoURL()
{
    return weblogAddressSetting("VLGoogleUserInfoURL", VELMOR_GOOGLE_USER_INFO_URL);
}
