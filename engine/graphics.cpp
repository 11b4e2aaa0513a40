/*
 * Keeps one GraphicsSettings per engine inside an engine service, which is looked up first and
 * added when absent.
 */
#include "engine/graphics.h"

#include "engine/engine.h"

namespace engine {

namespace {
struct GraphicsService : Engine::ServiceBase {
    GraphicsSettings settings;
};
}  // namespace

GraphicsSettings& GraphicsSettings::Of(Engine& engine) {
    if (auto* s = engine.Service<GraphicsService>()) return s->settings;
    return engine.AddService<GraphicsService>()->settings;
}

}  // namespace engine
