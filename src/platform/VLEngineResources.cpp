#include "VLEngineResources.h"

#include <QtGlobal>

#include <mutex>

// Outside any namespace, as Q_INIT_RESOURCE requires. The resources live in a static library, whose
// registration code the linker would otherwise drop.
static void initEngineResources()
{
    Q_INIT_RESOURCE(resources);
}

void VLEngineResources::ensureRegistered()
{
    static std::once_flag once;
    std::call_once(once, initEngineResources);
}
