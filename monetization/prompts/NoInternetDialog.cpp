/*
 * Shows a layout whenever the dialog is enabled and carries out its button actions. A retry
 * without a network leaves the dialog up, so the user can press again after changing the settings.
 * With a network the layout is hidden and the facade takes the dialog down; if there is no facade,
 * the object hides itself.
 */
#include "monetization/prompts/NoInternetDialog.h"

#include <exception>
#include <string>

#include "engine/application.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/scenedata/registry.h"
#include "monetization/FirebaseManager.h"
#include "monetization/Vardenix.h"
#include "services/native_helpers.h"

void NoInternetDialog::OnEnable() {
    const bool landscapeLeft = engine().device().orientation() == engine::ScreenOrientation::LandscapeLeft;
    // Remembered so that retry hides the layout that was really shown, even if the screen has been
    // turned since.
    shownLayout_ = landscapeLeft ? landscape : portrait;
    if (shownLayout_) shownLayout_->SetActive(true);
}

void NoInternetDialog::retry() {
    if (engine().application().internetReachability() == engine::NetworkReachability::NotReachable) {
        OpenWifiSettings();
        return;
    }
    // Hidden separately from the dialog object; otherwise a later showing in another orientation
    // could have both layouts on.
    if (shownLayout_) shownLayout_->SetActive(false);
    if (Vardenix* v = Vardenix::Instance())
        v->disableNoInternetDialog();
    else
        gameObject().SetActive(false);
}

void NoInternetDialog::quite() {
    // Logged first, because after Quit there may be no chance to.
    FirebaseManager::Instance().logEvent("AppQuitNoInternet");
    engine().application().Quit();
}

void NoInternetDialog::OpenWifiSettings() {
    try {
        engine::NativeArgs args;
        args.values.emplace_back(std::string(services::native::kCurrentActivity));
        engine().nativeBridge().CallStatic(services::native::kWifiHelper, services::native::kOpenWifiSettings,
                                           args);
    } catch (const std::exception& e) {
        // Without the helper the dialog simply stays up.
        engine::Log::Error(std::string("Error opening Android WiFi settings: ") + e.what());
    }
}

IRONVALE_COMPONENT(NoInternetDialog) {
    type.Field("landscape", &NoInternetDialog::landscape).Field("portrait", &NoInternetDialog::portrait);
    type.Operation("retry", &NoInternetDialog::retry);
    type.Operation("quite", &NoInternetDialog::quite);
    type.Operation("OpenWifiSettings", &NoInternetDialog::OpenWifiSettings);
}
