#pragma once

#include <QColor>
#include <QString>
#include <QVariant>

#include <memory>
#include <mutex>

class QSettings;

// Posted on the main thread after a value was set or removed, with the defaults as object and the key
// under "key" in the user info.
inline const QString VLUserDefaultsDidChangeNotification = QStringLiteral("VLUserDefaultsDidChangeNotification");

// The user's settings, kept in "Velmor/Velmor.conf" below the XDG config folder. Nothing is registered:
// a missing key reads as absent, and callers apply their own fallbacks.
class VLUserDefaults
{
public:
    static VLUserDefaults &standardUserDefaults();

    explicit VLUserDefaults(const QString &filePath);
    ~VLUserDefaults();

    QVariant objectForKey(const QString &key) const;
    QString stringForKey(const QString &key) const;
    qint64 integerForKey(const QString &key) const;
    bool boolForKey(const QString &key) const;
    double doubleForKey(const QString &key) const;
    // Colours are kept as "#rrggbbaa" text, eight lower-case hexadecimal digits. An absent or malformed
    // value reads as an invalid colour.
    QColor colorForKey(const QString &key) const;

    void setObject(const QVariant &value, const QString &key);
    void removeObjectForKey(const QString &key);
    void setColor(const QColor &color, const QString &key);

    // The stored text form of a colour and back; fromStoredColorString gives an invalid colour for anything
    // but "#" and eight hexadecimal digits.
    static QString storedColorString(const QColor &color);
    static QColor fromStoredColorString(const QString &text);

private:
    void postDidChange(const QString &key);

    mutable std::mutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
};
