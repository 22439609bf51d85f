/*
 * Builds a tree of user folders under one temporary root and an environment that points a child
 * process into it. Defaults written with setDefault() reach only a process started with
 * environment(), because both rely on the same config folder.
 */
#include "VLChildHome.h"

#include "VLTestSupport.h"

#include "platform/VLUserDefaults.h"

#include <QDir>
#include <QFile>

VLChildHome::VLChildHome() : root(VLTest::makeTemporaryFolder())
{
    for (const char *folder : {"home", "config", "data", "cache", "state", "runtime", "tmp"})
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(folder));
    // The XDG rules want the runtime folder open to its owner alone, and Qt checks this.
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QProcessEnvironment VLChildHome::environment() const
{
    // Everything not replaced below, such as PATH, is inherited from the test.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), root + QStringLiteral("/state"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    environment.insert(QStringLiteral("TMPDIR"), root + QStringLiteral("/tmp"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

void VLChildHome::setDefault(const QString &key, const QVariant &value) const
{
    // The path has to be the one the program derives from XDG_CONFIG_HOME, set to root/config
    // above.
    VLUserDefaults(root + QStringLiteral("/config/Velmor/Velmor.conf")).setObject(value, key);
}
