#pragma once
// The first-play attack tutorial: with parts of the HUD hidden, it shows one attack button after the
// other, performs the attack itself when the player waits, and remembers in the store ("tutorial") that
// it was done, so later plays keep the whole HUD.
#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"

namespace engine {
class Image;
}  // namespace engine

struct Tutorialitem {
    engine::Event Attack;  // performs the attack
    engine::GameObject* AttackBtn = nullptr;
};

class Tutorials : public engine::Component {
  public:
    static Tutorials* instance() { return instance_.get(); }

    // ---- scene-set
    std::vector<engine::GameObject*> itemsToDeactivate;
    std::vector<Tutorialitem> tutorialItem;
    engine::Image* fadeimg = nullptr;

    // ---- run time
    Tutorialitem* currentTutorial = nullptr;
    int32_t tutorialCount = 0;
    bool istutrialClicked = false;
    bool isTutorialPlay = false;

    // The attack button of the current item.
    void onTutorialClicked();

    static constexpr const char* kDoneKey = "tutorial";
    static constexpr float kFirstDelay = 0.5f;
    static constexpr float kNextDelay = 3;
    static constexpr float kAutoAttackDelay = 3;

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    engine::Routine ShowNext(float delay);
    engine::Routine FadeIn();
    engine::Routine FadeOut();
    void Finish();

    static engine::Ref<Tutorials> instance_;
};
