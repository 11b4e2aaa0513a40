#pragma once
// The training scene: an ordered list of steps, each shown as an explanation and completed by the
// player's own actions, then the character selection scene.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class Text;
}  // namespace engine

class TutorialManager;

// One step. The manager calls CheckIfHappening() every frame while the step is current; a kind that
// sees its action done calls TutorialManager::CompleteTutorial().
class Tutorial : public engine::Component {
  public:
    int32_t order = 0;
    std::string explanation;

    virtual void CheckIfHappening() {}

  protected:
    void Awake() override;
    void OnDestroy() override;
    // Completes the training's current step, which is this one.
    void Complete();

  private:
    engine::Ref<TutorialManager> manager_;
};

// Done once every listed button has been pressed, in any order.
class KeyTutorial : public Tutorial {
  public:
    std::vector<std::string> keys;
    void CheckIfHappening() override;
};

// Done once the move stick has pointed right or forward for `movementTime` seconds in all.
class MovementTutorial : public Tutorial {
  public:
    float movementTime = 0;
    float timer = 0;
    void CheckIfHappening() override;
};

// Done on the first check after the scene raised "AmmoPick".
class PickUpTutorial : public Tutorial {
  public:
    int32_t ammoId = 0;
    bool picked = false;
    void CheckIfHappening() override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    int listener_ = 0;
};

class TutorialManager : public engine::Component {
  public:
    // The recorded manager, else the first one in the loaded scenes; logs an error when there is none.
    static TutorialManager* Instance();

    // ---- scene-set
    engine::Text* expText = nullptr;
    engine::GameObject* loading = nullptr;

    // ---- run time
    std::vector<Tutorial*> tutorials;  // filled by the steps as they wake
    Tutorial* currentTutorial = nullptr;

    void CompleteTutorial();
    bool finished() const { return finished_; }

    static constexpr float kLeaveDelay = 5;

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    // The step of the lowest order at or above `order`; null when there is none. A scene with a gap in
    // its orders goes on with the next step there is instead of stopping with none.
    Tutorial* StepFrom(int32_t order) const;
    void MakeCurrent(Tutorial* step);
    void Finish();

    bool finished_ = false;
};
