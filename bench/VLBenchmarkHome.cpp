/*
 * Moves the process's home and XDG folders into one temporary folder and silences alerts, all on
 * the first call of sharedHome().
 */
#include "VLBenchmarkHome.h"

#include "platform/VLAlert.h"

#include <QDir>
#include <QFile>

#include <utility>

const VLBenchmarkHome &VLBenchmarkHome::sharedHome()
{
    // Built once, on first use; living until exit keeps the temporary folder there for every later
    // benchmark.
    static const VLBenchmarkHome home;
    return home;
}

VLBenchmarkHome::VLBenchmarkHome()
{
    const std::pair<const char *, const char *> folders[] = {
        {"HOME", "home"},
        {"XDG_CONFIG_HOME", "config"},
        {"XDG_DATA_HOME", "data"},
        {"XDG_CACHE_HOME", "cache"},
        {"XDG_STATE_HOME", "state"},
    };
    for (const auto &[variable, folder] : folders) {
        const QString path = m_root.filePath(QString::fromLatin1(folder));
        QDir().mkpath(path);
        qputenv(variable, QFile::encodeName(path));
    }
    VLAlert::setPresenter([](const VLAlert &) { return VLAlert::NoAnswer; });
}
