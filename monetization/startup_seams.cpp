// Stand-ins for steps the start-up calls that are built elsewhere; each goes when its owner lands.
#include <exception>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "monetization/AgeSignalsService.h"
#include "monetization/Vardenix.h"
#include "services/native_helpers.h"

// Asks the native helper once, without a time limit; no helper, or a call that fails, means an adult.
void AgeSignalsService::GetAgeStatusAsync(float /*timeoutSeconds*/, std::function<void(AgeStatus)> onStatus) {
    if (!onStatus) return;
    auto done = std::make_shared<std::function<void(AgeStatus)>>(std::move(onStatus));
    try {
        engine::NativeArgs args;
        args.values = {std::string(services::native::kCurrentActivity)};
        args.callback = [done](const std::string& method, const std::string& text) {
            if (method != services::native::kOnResult) return;
            AgeStatus status = AgeStatus::Adult;
            const auto doc = nlohmann::json::parse(text, nullptr, false);
            if (doc.is_object() && doc.contains("status") && doc["status"] == "SHARED" && doc.contains("isChild") &&
                doc["isChild"] == true)
                status = AgeStatus::Child;
            (*done)(status);
        };
        engine::Engine::Current().nativeBridge().CallStatic(services::native::kAgeSignalsHelper,
                                                           services::native::kCheckAgeSignals, args);
    } catch (const std::exception&) {
        (*done)(AgeStatus::Adult);
    }
}

// No resume rules yet: coming back to the app shows nothing.
void Vardenix::HandleReturnToApp() {}
