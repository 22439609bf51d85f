#include "VLUserDefaults.h"

#include <QDir>
#include <QSettings>

VLUserDefaults &VLUserDefaults::standardUserDefaults()
{
    static VLUserDefaults defaults([] {
        QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
        if (base.isEmpty())
            base = QDir::homePath() + QStringLiteral("/.config");
        return base + QStringLiteral("/Velmor/Velmor.conf");
    }());
    return defaults;
}

VLUserDefaults::VLUserDefaults(const QString &filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
}

VLUserDefaults::~VLUserDefaults() = default;

QVariant VLUserDefaults::objectForKey(const QString &key) const
{
    std::lock_guard lock(m_mutex);
    return m_settings->value(key);
}

QString VLUserDefaults::stringForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    return value.canConvert<QString>() ? value.toString() : QString();
}

qint64 VLUserDefaults::integerForKey(const QString &key) const
{
    return objectForKey(key).toLongLong();
}

bool VLUserDefaults::boolForKey(const QString &key) const
{
    return objectForKey(key).toBool();
}

void VLUserDefaults::setObject(const QVariant &value, const QString &key)
{
    std::lock_guard lock(m_mutex);
    m_settings->setValue(key, value);
    m_settings->sync();
}

void VLUserDefaults::removeObjectForKey(const QString &key)
{
    std::lock_guard lock(m_mutex);
    m_settings->remove(key);
    m_settings->sync();
}
