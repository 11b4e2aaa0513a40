/*
 * Assigns materials by slot; slots skipped when the list grows stay null.
 */
#include "engine/renderer.h"

namespace engine {

void MeshRenderer::SetMaterial(size_t slot, std::shared_ptr<Material> m) {
    if (slot >= materials.size()) materials.resize(slot + 1);
    materials[slot] = std::move(m);
}

}  // namespace engine
