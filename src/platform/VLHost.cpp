/*
 * Resolves the host's name afresh for each question, then tries the addresses found until one has
 * a route. A name that is empty or fails to resolve is kept apart from one without a route, but
 * both answer false to callers.
 */
#include "VLHost.h"

#include "VLLog.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

namespace {

// Connecting a datagram socket only asks the routing table for a way out; nothing is sent.
bool hasRouteTo(const addrinfo &address)
{
    const int socketDescriptor = ::socket(address.ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // An address family the system does not support can fail here and counts as having no route.
    if (socketDescriptor < 0)
        return false;
    const bool routed = ::connect(socketDescriptor, address.ai_addr, address.ai_addrlen) == 0;
    ::close(socketDescriptor);
    return routed;
}

} // namespace

VLHost::VLHost(QString name, QString address) : m_name(std::move(name)), m_address(std::move(address)) {}

VLHost::Reachability VLHost::reachability() const
{
    const QByteArray name = m_name.toUtf8();
    if (name.isEmpty())
        return Reachability::Unknown;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Naming one socket type keeps the lookup from listing an address once for each type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *found = nullptr;
    // Any port will do for a route check; the discard service's is as good as any.
    if (::getaddrinfo(name.constData(), "9", &hints, &found) != 0 || !found)
        return Reachability::Unknown;
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, &::freeaddrinfo);
    // One routable address is enough: with an IPv6 address that has no route and an IPv4 one that
    // has, the host is reachable.
    for (const addrinfo *address = found; address; address = address->ai_next) {
        if (hasRouteTo(*address))
            return Reachability::Reachable;
    }
    return Reachability::Unreachable;
}

bool VLHost::isReachable() const
{
    const Reachability result = reachability();
    if (result == Reachability::Unknown) {
        VLLog::log("Unable to create reachability with name %@ address %@", m_name,
                   m_address.isNull() ? QStringLiteral("(null)") : m_address);
    }
    return result == Reachability::Reachable;
}

bool VLHost::localhostHasAvailableConnectionToHost(const VLHost &host)
{
    return host.reachability() == Reachability::Reachable;
}
