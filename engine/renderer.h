#pragma once
// A mesh drawn with a list of materials. Nothing is drawn headless: the component's enabled flag is
// whether it shows, and the game swaps materials by slot.
#include <memory>
#include <vector>

#include "engine/assets.h"
#include "engine/component.h"

namespace engine {

class MeshRenderer : public Component {
  public:
    std::shared_ptr<Mesh> mesh;
    std::vector<std::shared_ptr<Material>> materials;

    // Material of `slot`, null when the slot does not exist.
    std::shared_ptr<Material> GetMaterial(size_t slot) const {
        return slot < materials.size() ? materials[slot] : nullptr;
    }
    // Grows the list when the slot lies past its end.
    void SetMaterial(size_t slot, std::shared_ptr<Material> m);
};

}  // namespace engine
