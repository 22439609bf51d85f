#pragma once

// The resources compiled into the engine (resources/resources.qrc): property lists and the engine's images.
namespace VLEngineResources {

// Makes them readable under ":/"; cheap after the first call, safe on any thread.
void ensureRegistered();

} // namespace VLEngineResources
