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
