// The facade's side of the tracking-permission dialogs.
#include <exception>
#include <string>

#include "engine/application.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "monetization/Vardenix.h"
#include "monetization/prompts/ATTDialog.h"
#include "monetization/prompts/CustomATT.h"

namespace {
constexpr const char* kPlace = "ATT";
// The marker the tracking bridge sends when it has no answer to give.
constexpr int kNoAnswer = 100;
// The address the platform opens as this app's own page of the system settings (where tracking is
// allowed; the reminder is shown where the tracking permission exists).
constexpr const char* kAppSettingsUrl = "app-settings:";
}  // namespace

void Vardenix::ATTStatusRecieved(int status) {
    if (status != kNoAnswer) StartFirebaseInitialization = true;
    log(kPlace, "ByeBrew Initiated...");
}

void Vardenix::showAppSettings() {
    log(kPlace, "Opening app settings from the ATT reminder.");
    engine().application().OpenURL(kAppSettingsUrl);
    closeAppTrackingDialogue();
}

void Vardenix::closeAppTrackingDialogue() {
    ResolveATTObjects();
    if (CustomATTReminder) CustomATTReminder->SetActive(false);
}

void Vardenix::ResolveATTObjects() {
    try {
        // Scene references lost (a copied object, a renamed child) are found again under this object.
        if (!ATTDialog) {
            if (auto* c = gameObject().GetComponentInChildren<::ATTDialog>(true))
                ATTDialog = &c->gameObject();
            else if (engine::Transform* t = transform().Find("ATTDialog"))
                ATTDialog = &t->gameObject();
            if (ATTDialog) logWarning(kPlace, "ATTDialog was not set; using the child " + ATTDialog->name());
        }
        if (!CustomATTReminder) {
            if (auto* c = gameObject().GetComponentInChildren<::CustomATT>(true))
                CustomATTReminder = &c->gameObject();
            else if (engine::Transform* t = transform().Find("CustomATTReminder"))
                CustomATTReminder = &t->gameObject();
            if (CustomATTReminder)
                logWarning(kPlace,
                           "CustomATTReminder was not set; using the child " + CustomATTReminder->name());
        }
    } catch (const std::exception& e) {
        logWarning(kPlace, std::string("Error while resolving ATT objects ") + e.what());
    }
}
