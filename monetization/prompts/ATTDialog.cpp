/*
 * Switches on the layout that fits the screen and, on OK, hides the dialog and passes the
 * permission request on to the tracking service. The answer goes through the main-thread
 * dispatcher to the facade; the dialog itself keeps no record of it.
 */
#include "monetization/prompts/ATTDialog.h"

#include "engine/application.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/scenedata/registry.h"
#include "monetization/MainThreadDispatcher.h"
#include "monetization/Vardenix.h"
#include "monetization/VardenixLog.h"
#include "services/services.h"

void ATTDialog::Start() {
    const auto o = engine().device().orientation();
    const bool isPortrait =
        o == engine::ScreenOrientation::Portrait || o == engine::ScreenOrientation::PortraitUpsideDown;
    // Only switches a layout on; the other keeps the state the scene gave it.
    if (engine::GameObject* layout = isPortrait ? portrait : landscape) layout->SetActive(true);
}

void ATTDialog::OnOkPressed() {
    VardenixLog::log("ATT", "Showing ATT Dialog.");
    gameObject().SetActive(false);
    // Only iOS has a permission to ask for; elsewhere the dialog just closes.
    if (engine().application().platform() != engine::RuntimePlatform::IPhonePlayer) return;
    services::Services* s = Vardenix::GetServices();
    if (!s || !s->tracking) return;
    s->tracking->requestTrackingAuthorization([](int status) {
        // The answer may come on any thread.
        MainThreadDispatcher::Execute([status] {
            // The facade is looked up when the answer is handled and nothing of the dialog is
            // captured, so a late answer does not depend on the dialog still existing.
            if (Vardenix* v = Vardenix::Instance()) v->ATTStatusRecieved(status);
        });
    });
}

IRONVALE_COMPONENT(ATTDialog) {
    type.Field("portrait", &ATTDialog::portrait).Field("landscape", &ATTDialog::landscape);
    type.Operation("OnOkPressed", &ATTDialog::OnOkPressed);
}
