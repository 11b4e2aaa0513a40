#pragma once
// A thrown hand grenade: flies on its rigid body and, `fuseTime` seconds after it starts, leaves its
// explosion where it lies.
#include "engine/component.h"
#include "engine/scenedata/registry.h"

class Grenade : public engine::Component {
  public:
    float fuseTime = 2.5f;
    engine::TemplateRef Explosion;

    void Explode();

  protected:
    void Start() override;

  private:
    bool exploded_ = false;
};
