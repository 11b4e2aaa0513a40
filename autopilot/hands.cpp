/*
 * Turns the autopilot's decisions into clicks on the interface and states of the input layer,
 * remembering which axes and buttons it has set so that Release can undo them.
 */
#include "autopilot/hands.h"

#include "engine/ui.h"

namespace autopilot {

bool Hands::Tap(std::string_view name) {
    engine::GameObject* go = engine_.Find(name);
    if (!go) return false;
    // An object with both components gets only the button's click.
    if (auto* b = go->GetComponent<engine::Button>()) return b->Click();
    if (auto* t = go->GetComponent<engine::Toggle>()) return t->Click();
    return false;
}

void Hands::Axis(const std::string& name, float value) {
    engine_.input().SetAxis(name, value);
    axes_.insert(name);
}

void Hands::Hold(const std::string& button, bool held) {
    if (held == (held_.count(button) > 0)) return;
    engine_.input().SetButton(button, held);
    if (held)
        held_.insert(button);
    else
        held_.erase(button);
}

// Not entered in held_, so Release does nothing about it.
void Hands::Press(const std::string& button) {
    engine_.input().TapButton(button);
}

void Hands::Release() {
    for (const std::string& a : axes_) engine_.input().SetAxis(a, 0);
    for (const std::string& b : held_) engine_.input().SetButton(b, false);
    axes_.clear();
    held_.clear();
}

}  // namespace autopilot
