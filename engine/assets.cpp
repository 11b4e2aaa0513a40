/*
 * Finds the engine's asset library service, adding one on the first request.
 */
#include "engine/assets.h"

#include "engine/engine.h"

namespace engine {

AssetLibrary& AssetLibrary::Of(Engine& engine) {
    if (auto* lib = engine.Service<AssetLibrary>()) return *lib;
    return *engine.AddService<AssetLibrary>();
}

}  // namespace engine
