/*
 * Keeps animation parameters as floats by name, whatever their declared type, along with the
 * current state name and a record of accepted changes. Integer ids are turned back into names
 * through one process-wide table, so an id has to come from StringToHash before it is used.
 * Parameter writes pass through Accepts first, and a refused one leaves both the values and the
 * history as they were.
 */
#include "engine/animator.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/engine.h"
#include "engine/log.h"

namespace engine {

namespace {
std::unordered_map<int, std::string>& HashNames() {
    static std::unordered_map<int, std::string> names;
    return names;
}

Animator::Change::Kind KindOf(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float:
            return Animator::Change::Kind::Float;
        case AnimatorParameterType::Int:
            return Animator::Change::Kind::Int;
        case AnimatorParameterType::Bool:
            return Animator::Change::Kind::Bool;
        case AnimatorParameterType::Trigger:
            return Animator::Change::Kind::Trigger;
    }
    return Animator::Change::Kind::Float;
}

}  // namespace

// FNV-1a over the bytes, so the id depends only on the name. Registering the name here is what
// lets NameOf reverse the id; if two names collide, emplace keeps the first.
int Animator::StringToHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    const int id = static_cast<int>(h);
    HashNames().emplace(id, std::string(name));
    return id;
}

// An id that was never hashed gives the empty name, which Accepts refuses when there is no
// controller.
const std::string& Animator::NameOf(int id) {
    static const std::string unknown;
    auto it = HashNames().find(id);
    return it == HashNames().end() ? unknown : it->second;
}

// A state set by an earlier Play is kept; the controller's first state fills in only when there is
// none, and adds no history entry.
void Animator::Awake() {
    if (state_.empty() && runtimeAnimatorController && !runtimeAnimatorController->states.empty())
        state_ = runtimeAnimatorController->states.front();
}

bool Animator::HasParameter(const std::string& name) const {
    if (runtimeAnimatorController) return runtimeAnimatorController->FindParameter(name) != nullptr;
    return values_.count(name) > 0;
}

bool Animator::Accepts(const std::string& name, AnimatorParameterType type) const {
    if (!runtimeAnimatorController) return !name.empty();
    const auto* p = runtimeAnimatorController->FindParameter(name);
    if (!p) {
        Log::Warning("Parameter '" + name + "' does not exist.");
        return false;
    }
    if (p->type != type) {
        Log::Warning("Parameter '" + name + "' has another type.");
        return false;
    }
    return true;
}

void Animator::Set(const std::string& name, AnimatorParameterType type, float value) {
    if (!Accepts(name, type)) return;
    values_[name] = value;
    history_.push_back({engine().time().frameCount(), name, KindOf(type), value});
}

// The velocity is a reference into the map, kept per parameter, so it lasts from one call to the
// next. The history records the smoothed step, not the target.
void Animator::SetFloat(const std::string& name, float value, float dampTime, float deltaTime) {
    if (!Accepts(name, AnimatorParameterType::Float)) return;
    float& velocity = dampVelocity_[name];
    const float next = SmoothDamp(Get(name), value, velocity, dampTime, deltaTime);
    values_[name] = next;
    history_.push_back({engine().time().frameCount(), name, Change::Kind::Float, next});
}

float Animator::Get(const std::string& name) const {
    auto it = values_.find(name);
    return it == values_.end() ? 0.0f : it->second;
}

void Animator::Play(const std::string& stateName) {
    if (runtimeAnimatorController && !runtimeAnimatorController->states.empty()) {
        const auto& states = runtimeAnimatorController->states;
        if (std::find(states.begin(), states.end(), stateName) == states.end()) {
            Log::Warning("Animator.GotoState: State could not be found");
            return;
        }
    }
    state_ = stateName;
    history_.push_back({engine().time().frameCount(), stateName, Change::Kind::Play, 0});
}

}  // namespace engine
