#pragma once
// Animator: a bag of named parameters and a current state name. Nothing is animated; the game logic
// writes parameters and plays states, tests read them back and the recent changes.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/assets.h"
#include "engine/component.h"
#include "engine/recent.h"

namespace engine {

class Animator : public Component {
  public:
    // Parameter ids: the same name always gives the same id.
    static int StringToHash(std::string_view name);

    std::shared_ptr<AnimatorController> runtimeAnimatorController;
    float speed = 1;

    void SetBool(const std::string& name, bool value) {
        Set(name, AnimatorParameterType::Bool, value ? 1.0f : 0.0f);
    }
    void SetBool(int id, bool value) { SetBool(NameOf(id), value); }
    void SetInteger(const std::string& name, int value) {
        Set(name, AnimatorParameterType::Int, static_cast<float>(value));
    }
    void SetInteger(int id, int value) { SetInteger(NameOf(id), value); }
    void SetFloat(const std::string& name, float value) { Set(name, AnimatorParameterType::Float, value); }
    void SetFloat(int id, float value) { SetFloat(NameOf(id), value); }
    // Moves the float towards `value`, smoothed over `dampTime` seconds, by one step of `deltaTime`.
    void SetFloat(const std::string& name, float value, float dampTime, float deltaTime);
    void SetFloat(int id, float value, float dampTime, float deltaTime) {
        SetFloat(NameOf(id), value, dampTime, deltaTime);
    }
    void SetTrigger(const std::string& name) { Set(name, AnimatorParameterType::Trigger, 1.0f); }
    void SetTrigger(int id) { SetTrigger(NameOf(id)); }
    void ResetTrigger(const std::string& name) { Set(name, AnimatorParameterType::Trigger, 0.0f); }
    void ResetTrigger(int id) { ResetTrigger(NameOf(id)); }

    bool GetBool(const std::string& name) const { return Get(name) != 0.0f; }
    bool GetBool(int id) const { return GetBool(NameOf(id)); }
    int GetInteger(const std::string& name) const { return static_cast<int>(Get(name)); }
    int GetInteger(int id) const { return GetInteger(NameOf(id)); }
    float GetFloat(const std::string& name) const { return Get(name); }
    float GetFloat(int id) const { return GetFloat(NameOf(id)); }
    // Set triggers read true until reset (nothing consumes them headless).
    bool GetTrigger(const std::string& name) const { return Get(name) != 0.0f; }
    bool HasParameter(const std::string& name) const;

    void Play(const std::string& stateName);
    const std::string& currentState() const { return state_; }
    bool IsInState(const std::string& stateName) const { return state_ == stateName; }

    struct Change {
        int64_t frame;
        std::string name;  // parameter, or the state for a Play
        enum class Kind { Float, Int, Bool, Trigger, Play } kind;
        float value;  // bools and triggers 0/1
    };
    // The latest changes, oldest first (at most Recent::kLimit).
    const Recent<Change>& history() const { return history_; }
    void ClearHistory() { history_.clear(); }

  protected:
    void Awake() override;

  private:
    static const std::string& NameOf(int id);
    void Set(const std::string& name, AnimatorParameterType type, float value);
    float Get(const std::string& name) const;
    // With a controller, only its parameters exist; without one every name is accepted.
    bool Accepts(const std::string& name, AnimatorParameterType type) const;

    std::map<std::string, float> values_;
    std::map<std::string, float> dampVelocity_;
    std::string state_;
    Recent<Change> history_;
};

}  // namespace engine
