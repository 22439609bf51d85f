#pragma once

#include <QString>

// A network host known by name, and whether it can be reached. There are no dial-on-demand links here, so
// a host is reachable when its name resolves and the system has a route to one of its addresses; both
// questions therefore answer alike. Both block while the name is resolved.
class VLHost
{
public:
    explicit VLHost(QString name, QString address = {});

    const QString &name() const { return m_name; }
    const QString &address() const { return m_address; }

    // Whether the host's name is reachable at all; logs when the name cannot be looked at.
    bool isReachable() const;
    // Whether a connection to the host's name can be made now without the user's help.
    static bool localhostHasAvailableConnectionToHost(const VLHost &host);

private:
    enum class Reachability { Unknown, Unreachable, Reachable };
    Reachability reachability() const;

    QString m_name;
    QString m_address;
};
