/*
 * Hands three callbacks to the Vardenix facade when the component starts; two of them only log and
 * the third does nothing.
 */
#include "monetization/SetFirebaseDefaults.h"

#include "engine/scenedata/registry.h"
#include "monetization/Vardenix.h"
#include "monetization/VardenixLog.h"

namespace {
constexpr const char* kPlace = "SetFirebaseDefaults";
}  // namespace

IRONVALE_COMPONENT(SetFirebaseDefaults) {}

void SetFirebaseDefaults::Start() {
    Vardenix* v = Vardenix::Instance();
    // Without a facade nothing is registered, and Start does not try again, so a Vardenix must
    // exist by then.
    if (!v) {
        VardenixLog::logWarning(kPlace, "Vardenix Instance is Null. Remote hooks not set.");
        return;
    }
    v->setFirebaseRemoteFuntionsForGameLogic(
        [](FirebaseManager::RemoteDefaults&) {
            VardenixLog::log(kPlace, "customRemote");
            VardenixLog::log(kPlace, "customRemote End");
        },
        [] { VardenixLog::log(kPlace, "fetchRemoteValues"); });
    v->setByteFuntionsForGameLogic([] {});
}
