/*
 * Switches on one of two layouts and, on waking, mends the buttons below the object. Saved click
 * calls are sorted into those to keep and those that name one of two facade methods but have lost
 * their target. The second group becomes run-time listeners, which look the facade up at the
 * click.
 */
#include "monetization/prompts/CustomATT.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/device.h"
#include "engine/engine.h"
#include "engine/scenedata/registry.h"
#include "engine/ui.h"
#include "monetization/Vardenix.h"
#include "monetization/VardenixLog.h"

namespace {
constexpr const char* kPlace = "CustomATT";
constexpr const char* kShowAppSettings = "showAppSettings";
constexpr const char* kCloseReminder = "closeAppTrackingDialogue";

// Maps each object to itself, so a clone stays bound to the same objects as its original.
struct SameObjects : engine::ObjectRemap {
    engine::Object* Map(engine::Object* original) const override { return original; }
};

// Re-targeting a call names every live object it is bound to; a call whose target is gone names none.
struct TargetProbe : engine::ObjectRemap {
    // Mutable because Map is const, yet has to report what it saw.
    mutable bool namesLiveObject = false;
    engine::Object* Map(engine::Object* original) const override {
        namesLiveObject = namesLiveObject || original != nullptr;
        return original;
    }
};

// The clone is thrown away; it is made only so that the probe is shown the call's targets.
bool HasLiveTarget(const engine::EventCall& call) {
    TargetProbe probe;
    call.Clone(probe);
    return probe.namesLiveObject;
}
}  // namespace

void CustomATT::Awake() {
    RepairButtons();
}

void CustomATT::Start() {
    const bool landscapeLeft = engine().device().orientation() == engine::ScreenOrientation::LandscapeLeft;
    if (engine::GameObject* layout = landscapeLeft ? landscape : portait) layout->SetActive(true);
}

void CustomATT::RepairButtons() {
    for (engine::Button* button : gameObject().GetComponentsInChildren<engine::Button>(true)) {
        // Kept calls are held as clones, since clearing the button's list drops the originals
        // before these are put back.
        std::vector<std::unique_ptr<engine::EventCall>> kept;
        std::vector<std::string> rebound;
        for (const auto& call : button->onClick.persistentCalls()) {
            const std::string method = call->MethodName();
            if ((method == kShowAppSettings || method == kCloseReminder) && !HasLiveTarget(*call))
                rebound.push_back(method);
            else
                kept.push_back(call->Clone(SameObjects{}));
        }
        // A button with nothing to mend keeps its original calls untouched.
        if (rebound.empty()) continue;
        // The dead bindings go, so that a click does not reach the facade twice.
        button->onClick.ClearPersistentCalls();
        for (auto& call : kept) button->onClick.AddPersistentCall(std::move(call));
        for (const std::string& method : rebound) {
            VardenixLog::logWarning(kPlace, "Button " + button->name() + " had no target for " + method +
                                                "; bound to Vardenix at run time.");
            // Worked out now and captured as a bool, because the method string is gone by the time
            // of a click.
            const bool close = method == kCloseReminder;
            button->onClick.AddListener(Guard(this, [close](CustomATT& self) {
                Vardenix* v = Vardenix::Instance();
                if (!close) {
                    if (v) v->showAppSettings();
                } else if (v) {
                    v->closeAppTrackingDialogue();
                } else {
                    // Without a facade the reminder can still be closed, while the settings button
                    // does nothing.
                    self.gameObject().SetActive(false);
                }
            }));
        }
    }
}

IRONVALE_COMPONENT(CustomATT) {
    type.Field("portait", &CustomATT::portait).Field("landscape", &CustomATT::landscape);
}
