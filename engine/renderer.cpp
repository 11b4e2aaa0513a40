#include "engine/renderer.h"

#include "engine/scenedata/registry.h"

namespace engine {

void MeshRenderer::SetMaterial(size_t slot, std::shared_ptr<Material> m) {
    if (slot >= materials.size()) materials.resize(slot + 1);
    materials[slot] = std::move(m);
}

IRONVALE_COMPONENT_AS(MeshRenderer, "MeshRenderer") {
    type.Field("mesh", &MeshRenderer::mesh).Field("materials", &MeshRenderer::materials);
}

}  // namespace engine
