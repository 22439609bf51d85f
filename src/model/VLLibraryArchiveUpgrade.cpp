// VLLibrary: what a library kept in the old single-file layout gains on its way into the package.

#include "VLLibrary.h"

#include "publishing/VLPingService.h"

#include <algorithm>

void VLLibrary::upgradePingServices()
{
    for (const auto &builtIn : VLPingService::builtInPingServices()) {
        const bool present =
            std::any_of(m_pingServices.cbegin(), m_pingServices.cend(), [&builtIn](const auto &service) {
                return service->isEqual(*builtIn) ||
                       service->libraryObjectIdentifier() == builtIn->libraryObjectIdentifier();
            });
        if (!present)
            insertObjectInPingServicesAtIndex(builtIn, m_pingServices.size());
    }
}
