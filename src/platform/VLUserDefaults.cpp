/*
 * Keeps settings in an INI file through QSettings, with a mutex around its reads and writes. The
 * typed getters go through objectForKey and convert what it returns, while changes are stored,
 * synced and then announced. Colours take the same paths as text.
 */
#include "VLUserDefaults.h"

#include "VLHexDigit.h"
#include "VLNotificationCenter.h"

#include <QDir>
#include <QSettings>

VLUserDefaults &VLUserDefaults::standardUserDefaults()
{
    // The path is worked out once, on the first call; a later change of the environment variable
    // has no effect. An unset variable reads as empty, so both cases fall back to ~/.config.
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
    // A missing key gives an invalid QVariant, which converts to 0, so callers cannot tell it from
    // a stored 0 here.
    return objectForKey(key).toLongLong();
}

bool VLUserDefaults::boolForKey(const QString &key) const
{
    return objectForKey(key).toBool();
}

double VLUserDefaults::doubleForKey(const QString &key) const
{
    return objectForKey(key).toDouble();
}

QColor VLUserDefaults::colorForKey(const QString &key) const
{
    return fromStoredColorString(stringForKey(key));
}

void VLUserDefaults::setObject(const QVariant &value, const QString &key)
{
    {
        std::lock_guard lock(m_mutex);
        m_settings->setValue(key, value);
        m_settings->sync();
    }
    // Posted after the lock is released: the mutex is not recursive, so an observer called at once
    // that read a setting would otherwise block forever.
    postDidChange(key);
}

void VLUserDefaults::removeObjectForKey(const QString &key)
{
    {
        std::lock_guard lock(m_mutex);
        m_settings->remove(key);
        m_settings->sync();
    }
    postDidChange(key);
}

void VLUserDefaults::postDidChange(const QString &key)
{
    VLNotificationCenter::defaultCenter().postNotificationOnMainThread(VLUserDefaultsDidChangeNotification, this,
                                                                      {{QStringLiteral("key"), key}});
}

void VLUserDefaults::setColor(const QColor &color, const QString &key)
{
    setObject(storedColorString(color), key);
}

QString VLUserDefaults::storedColorString(const QColor &color)
{
    const QRgb rgba = color.rgba();
    // Alpha goes into the lowest byte, unlike in QRgb, where it is the highest. Green 255 with
    // alpha 128 gives 0x00ff0080, and the padding below keeps the leading zeros: "#00ff0080".
    const quint32 value = (quint32(qRed(rgba)) << 24) | (quint32(qGreen(rgba)) << 16) |
                          (quint32(qBlue(rgba)) << 8) | quint32(qAlpha(rgba));
    return QStringLiteral("#%1").arg(value, 8, 16, QLatin1Char('0'));
}

QColor VLUserDefaults::fromStoredColorString(const QString &text)
{
    if (text.size() != 9 || text.front() != u'#')
        return {};
    quint32 value = 0;
    for (qsizetype index = 1; index < text.size(); ++index) {
        const int digit = VLHexDigitValue(text.at(index));
        if (digit < 0)
            return {};
        // Eight digits of four bits fill the 32 bits exactly, so no digit is shifted out.
        value = (value << 4) | quint32(digit);
    }
    return QColor::fromRgb(int(value >> 24), int((value >> 16) & 0xff), int((value >> 8) & 0xff),
                           int(value & 0xff));
}
