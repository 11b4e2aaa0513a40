/*
 * Turns requested button state into per-frame state. Writers touch the pending sets, and Latch
 * copies these into the held set and compares it with the previous frame's to find the edges. Axis
 * values skip this and are readable at once.
 */
#include "engine/input.h"

namespace engine {

void Input::SetButton(const std::string& name, bool held) {
    if (held)
        pending_.insert(name);
    else
        pending_.erase(name);
}

void Input::TapButton(const std::string& name) {
    tapsPending_.insert(name);
}

// Leaves held_ alone, so buttons still down report their release at the next Latch.
void Input::ClearAll() {
    axes_.clear();
    pending_.clear();
    tapsPending_.clear();
    tapsActive_.clear();
}

float Input::GetAxis(const std::string& name) const {
    if (readNames_) readNames_->insert(name);
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second;
}

void Input::Latch() {
    prevHeld_ = held_;
    held_ = pending_;
    // A tap holds for exactly one frame.
    tapsActive_ = std::move(tapsPending_);
    tapsPending_.clear();
    for (auto& t : tapsActive_) held_.insert(t);
    down_.clear();
    up_.clear();
    for (auto& h : held_)
        if (!prevHeld_.count(h)) down_.insert(h);
    for (auto& h : prevHeld_)
        if (!held_.count(h)) up_.insert(h);
}

}  // namespace engine
