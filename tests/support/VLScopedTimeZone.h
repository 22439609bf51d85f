#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

// Runs the scope in the named time zone ("Europe/Berlin") and restores the previous one afterwards.
class VLScopedTimeZone
{
public:
    explicit VLScopedTimeZone(const char *zone)
        : m_previous(qgetenv("TZ")), m_hadPrevious(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~VLScopedTimeZone()
    {
        if (m_hadPrevious)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }
    VLScopedTimeZone(const VLScopedTimeZone &) = delete;
    VLScopedTimeZone &operator=(const VLScopedTimeZone &) = delete;

private:
    QByteArray m_previous;
    bool m_hadPrevious;
};
