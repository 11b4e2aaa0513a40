#pragma once
// The menu music: kept across scene loads, playing in the menu scenes and silent everywhere else. The
// first copy is kept; a copy built later (the menu scene entered again) removes itself before it makes a
// sound.
#include "engine/component.h"
#include "engine/object.h"

class DonotDestroyOnLoad : public engine::Component {
  public:
    // The kept music object.
    static DonotDestroyOnLoad* Instance();

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    void SceneLoaded(int buildIndex);

    int subscription_ = 0;
};
