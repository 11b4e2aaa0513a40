#include "monetization/prompts/AgeSignalsService.h"

#include <cmath>
#include <exception>
#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "monetization/MainThreadDispatcher.h"
#include "monetization/VardenixLog.h"
#include "services/native_helpers.h"

namespace {
constexpr const char* kPlace = "AgeSignalService";
using AgeStatus = AgeSignalsService::AgeStatus;
}  // namespace

AgeStatus AgeSignalsService::Request::Result() const {
    const int s = state_.load(std::memory_order_acquire);
    return s == kPending ? AgeStatus::Adult : static_cast<AgeStatus>(s);
}

bool AgeSignalsService::Request::TryComplete(AgeStatus status) {
    int expected = kPending;
    return state_.compare_exchange_strong(expected, static_cast<int>(status), std::memory_order_acq_rel);
}

std::shared_ptr<AgeSignalsService::Request> AgeSignalsService::GetAgeStatusAsync(
    float timeoutSeconds, std::function<void(AgeStatus)> onCompleted) {
    auto request = std::make_shared<Request>();
    request->onCompleted_ = std::move(onCompleted);
    engine::Engine& e = engine::Engine::Current();

    // The time limit runs on the engine's real-time clock, checked once per frame.
    const int64_t deadline = e.time().realMicros() + std::llround(timeoutSeconds * 1000.0) * 1000;
    request->timerHook_ = e.AddFrameHook([request, &e, deadline] {
        if (request->IsCompleted() || e.time().realMicros() < deadline) return;
        if (request->TryComplete(AgeStatus::Adult)) {
            // Silence from the helper counts as an adult: the stated policy of the product.
            VardenixLog::log(kPlace, "Timeout \u2192 Returning Adult");
            Finish(request, AgeStatus::Adult, &e);
        }
    });

    // The helper may answer inside the call or later from any thread.
    engine::NativeCallback callback = [request, engine = &e](const std::string& method,
                                                             const std::string& text) {
        if (method != services::native::kOnResult) return;
        const AgeStatus status = ConvertToAgeStatus(text);
        if (request->TryComplete(status)) Finish(request, status, engine);
    };
    try {
        engine::NativeArgs args;
        args.values.emplace_back(std::string(services::native::kCurrentActivity));
        args.callback = callback;
        e.nativeBridge().CallStatic(services::native::kAgeSignalsHelper, services::native::kCheckAgeSignals,
                                    args);
        VardenixLog::log(kPlace, "Native AgeSignals call sent.");
    } catch (const std::exception& ex) {
        VardenixLog::log(kPlace, std::string("Native CALL FAILED \u2192 ") + ex.what());
        callback(services::native::kOnResult, std::string("ERROR:") + ex.what());
    }
    return request;
}

// Runs on whichever thread won; only the queueing happens there.
void AgeSignalsService::Finish(const std::shared_ptr<Request>& request, AgeStatus status,
                               engine::Engine* engine) {
    MainThreadDispatcher::Execute([request, status, engine] {
        // The hook list is not changed from inside a hook: removal waits for the dispatcher.
        engine->RemoveFrameHook(request->timerHook_);
        if (request->onCompleted_) request->onCompleted_(status);
    });
}

AgeStatus AgeSignalsService::ConvertToAgeStatus(const std::string& json) {
    // Errors and answers we do not understand count as an adult: the stated policy of the product.
    const nlohmann::json doc = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
    if (!doc.is_object()) return AgeStatus::Adult;
    const auto status = doc.find("status");
    if (status == doc.end() || !status->is_string()) return AgeStatus::Adult;
    const std::string& s = status->get_ref<const std::string&>();
    if (s == "VERIFICATION_REQUIRED") return AgeStatus::Unknown;
    if (s == "SHARED") {
        const auto child = doc.find("isChild");
        return child != doc.end() && child->is_boolean() && child->get<bool>() ? AgeStatus::Child
                                                                               : AgeStatus::Adult;
    }
    return AgeStatus::Adult;
}

const char* AgeStatusName(AgeStatus status) {
    switch (status) {
        case AgeStatus::Adult:
            return "Adult";
        case AgeStatus::Child:
            return "Child";
        case AgeStatus::Unknown:
            return "Unknown";
    }
    return "Adult";
}
