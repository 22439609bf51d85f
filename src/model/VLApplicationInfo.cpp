#include "VLApplicationInfo.h"

#include "VLBuildSettings.h"

#include <QDir>
#include <QStandardPaths>
#include <QSysInfo>

namespace {

const QString BundleName = QStringLiteral("Velmor");
const QString ShortVersion = QStringLiteral(VELMOR_SHORT_VERSION);
const QString BuildNumber = QStringLiteral(VELMOR_BUILD_NUMBER);
const QString WebAddress = QStringLiteral(VELMOR_WEB_ADDRESS);

} // namespace

QString VLApplicationInfo::applicationName()
{
    return BundleName;
}

QString VLApplicationInfo::applicationNameAndVersion()
{
    return QStringLiteral("Velmor %1(%2)").arg(ShortVersion, BuildNumber);
}

QString VLApplicationInfo::versionString()
{
    // prettyProductName names the distribution ("Debian GNU/Linux 12 (bookworm)"), or the kernel and its
    // release where the system does not describe itself.
    return QStringLiteral("%1 %2(%3); Linux %4")
        .arg(applicationName(), ShortVersion, BuildNumber, QSysInfo::prettyProductName());
}

QString VLApplicationInfo::userAgent()
{
    return QStringLiteral("%1/%2 (Linux; %3)").arg(applicationName(), BuildNumber, WebAddress);
}

QString VLApplicationInfo::applicationSupportFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') +
           applicationName();
}

QString VLApplicationInfo::cacheDirectory()
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                         QLatin1Char('/') + applicationName();
    // A cache that cannot be made only costs its users the work they would have saved.
    QDir().mkpath(path);
    return path;
}

QString VLApplicationInfo::documentsFolder()
{
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation);
    return folders.isEmpty() ? QString() : folders.last();
}
