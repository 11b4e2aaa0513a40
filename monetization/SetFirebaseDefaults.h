#pragma once
// The game's remote-value hooks: registered with the facade when the component starts. The game keeps
// no remote values of its own yet, so the hooks only log.
#include "engine/component.h"

class SetFirebaseDefaults : public engine::Component {
  protected:
    void Start() override;
};
