/*
 * Drives a two-step review flow: loadData asks the client for a review info and stores it, and
 * ShowRateUsDialog later spends it on one launch. Answers from the client are queued to the main
 * thread and reach the manager through a Ref, so one that arrives after the manager is gone is
 * dropped. App-open ads are paused around the launch and enabled again when it answers. After a
 * launch, another needs a new loadData call.
 */
#include "monetization/GooglePlayReviewManager.h"

#include <functional>

#include "engine/engine.h"
#include "engine/process_statics.h"
#include "engine/scenedata/registry.h"
#include "engine/single_instance.h"
#include "monetization/FirebaseManager.h"
#include "monetization/MainThreadDispatcher.h"
#include "monetization/Vardenix.h"
#include "monetization/VardenixLog.h"
#include "services/services.h"

namespace {
constexpr const char* kPlace = "GooglePlayReviewManager";
constexpr const char* kDisabled = "Cannot Show inApp Review its Disabled.";
engine::SingleInstance<GooglePlayReviewManager> gInstance;
// Registers at static initialisation a reset of the recorded manager, so that a new process state
// does not start with an old pointer.
const bool kRegistered = [] {
    engine::ProcessStatics::Register([] { gInstance.Reset(); });
    return true;
}();

// The review client answers on any thread: the answer is handled on the main thread, in a later frame.
void OnMainThread(std::function<void()> f) {
    MainThreadDispatcher::Execute(std::move(f));
}
}  // namespace

GooglePlayReviewManager* GooglePlayReviewManager::Instance() {
    return gInstance.Get();
}

void GooglePlayReviewManager::Awake() {
    if (!gInstance.recorded()) gInstance.Record(this);
    // The settings may have been applied before this manager woke.
    if (Vardenix* v = Vardenix::Instance()) {
        EnableInAppReview = v->EnableInAppReview;
        ReviewDialogType = v->ReviewDialogType;
    }
}

void GooglePlayReviewManager::OnDestroy() {
    gInstance.Forget(this);
}

void GooglePlayReviewManager::loadData() {
    // While disabled no info is requested, so enabling the setting later is not enough: loadData
    // has to run again before a dialog can be shown.
    if (!EnableInAppReview) {
        VardenixLog::logWarning(kPlace, kDisabled);
        return;
    }
    services::Services* s = Vardenix::GetServices();
    _reviewManager = s ? s->review : nullptr;
    if (!_reviewManager) {
        VardenixLog::logWarning(kPlace, "No review client.");
        return;
    }
    _reviewManager->requestReviewFlow([self = engine::Ref<GooglePlayReviewManager>(this)](
                                          std::shared_ptr<const services::review::PlayReviewInfo> info,
                                          services::review::ReviewErrorCode code) {
        OnMainThread([self, info, code] {
            GooglePlayReviewManager* m = self.get();
            if (!m) return;
            // On an error the stored info is left as it was: empty on a first request, or still
            // the earlier one.
            if (code != services::review::ReviewErrorCode::NoError) {
                VardenixLog::log(kPlace, "inAppReviewDialog Error While Loading.: " +
                                             services::review::ReviewErrorCodeName(code));
                return;
            }
            m->_playReviewInfo = info;
        });
    });
}

// True means that a launch was asked for, not that a dialog appeared; the outcome comes later in
// OnLaunched. The disabled case returns before the ads are paused, so it has nothing to undo.
bool GooglePlayReviewManager::ShowRateUsDialog() {
    if (!EnableInAppReview) {
        VardenixLog::logWarning(kPlace, kDisabled);
        return false;
    }
    Vardenix* v = Vardenix::Instance();
    if (v) v->pauseOpenAdsTemporarily();
    if (!_reviewManager || !_playReviewInfo) {
        VardenixLog::logWarning(
            kPlace, "Review Manager is Null or _playReviewInfo is Null because it has Failed or Shown once.");
        // Undoes the pause above, since no launch will follow to do it in OnLaunched.
        if (v) v->enableOpenAdsWhichWereTemporarilyPaused(8);
        return false;
    }
    LaunchReviewFlow();
    return true;
}

// Needs both the client and the info, which ShowRateUsDialog has checked.
void GooglePlayReviewManager::LaunchReviewFlow() {
    VardenixLog::log(kPlace, "inAppReviewDialog: Tyring to launch Review Dialog.");
    // Used once, whatever the launch gives.
    const auto info = std::move(_playReviewInfo);
    _playReviewInfo.reset();
    _reviewManager->launchReviewFlow(
        info, [self = engine::Ref<GooglePlayReviewManager>(this)](services::review::ReviewErrorCode code) {
            OnMainThread([self, code] {
                if (GooglePlayReviewManager* m = self.get()) m->OnLaunched(code);
            });
        });
}

void GooglePlayReviewManager::OnLaunched(services::review::ReviewErrorCode code) {
    if (code != services::review::ReviewErrorCode::NoError) {
        VardenixLog::logWarning(kPlace, "inAppReviewDialog Error While Showing..: " +
                                            services::review::ReviewErrorCodeName(code));
        FirebaseManager::Instance().logEvent("inAppReviewDialogFailed");
    } else {
        VardenixLog::log(kPlace, "inAppReviewDialog Showing");
        FirebaseManager::Instance().logEvent("inAppReviewDialogShown");
    }
    // Reached on success and on error alike, so a failed launch does not leave the app-open ads
    // paused.
    if (Vardenix* v = Vardenix::Instance()) v->enableOpenAdsWhichWereTemporarilyPaused(8);
}

IRONVALE_COMPONENT(GooglePlayReviewManager) {
    type.Field("EnableInAppReview", &GooglePlayReviewManager::EnableInAppReview)
        .Field("ReviewDialogType", &GooglePlayReviewManager::ReviewDialogType);
}
