// TEMPORARY: link stand-ins for the Solar Engine bridge until it lands on main; deleted at that merge.
#include "engine/application.h"
#include "engine/engine.h"
#include "monetization/FirebaseManager.h"
#include "monetization/MainThreadDispatcher.h"
#include "monetization/Vardenix.h"
#include "monetization/VardenixLog.h"
#include "monetization/Vardenix_SolarEngine.h"
#include "services/services.h"

namespace {
engine::Ref<Vardenix_SolarEngine> gSolar;
// The value itself is not used; its initialiser runs at program start to register the reset of
// gSolar.
const bool kSolarReset = [] {
    engine::ProcessStatics::Register([] { gSolar.reset(); });
    return true;
}();
}  // namespace

// Tries the recorded component, then one already in the scenes, and last creates an object for it.
// Recording is left to Awake. Without a current engine the result is null, so callers have to
// check.
Vardenix_SolarEngine* Vardenix_SolarEngine::Instance() {
    if (Vardenix_SolarEngine* s = gSolar.get()) return s;
    if (!engine::Engine::HasCurrent()) return nullptr;
    engine::Engine& e = engine::Engine::Current();
    if (Vardenix_SolarEngine* found = e.FindObjectOfType<Vardenix_SolarEngine>(true)) return found;
    return e.CreateGameObject("Vardenix_SolarEngine")->AddComponent<Vardenix_SolarEngine>();
}
void Vardenix_SolarEngine::Awake() {
    // A second copy removes its own object and leaves the first one recorded.
    if (gSolar && gSolar.get() != this) {
        engine().Destroy(&gameObject());
        return;
    }
    gSolar = this;
    engine().DontDestroyOnLoad(&gameObject());
    ObjAddedToScene = true;
}
void Vardenix_SolarEngine::OnDestroy() {
    // The check matters for such a second copy: its destruction must not clear the record of the
    // first.
    if (gSolar.get() == this) gSolar.reset();
}
void Vardenix_SolarEngine::initSolarEngine() {
    Vardenix* v = Vardenix::Instance();
    if (!v || v->SolarEngineID.empty()) {
        VardenixLog::logWarning("SolarEngine", "Solar Engine ID not Provided. Crashed.");
        engine().application().Quit();
        return;
    }
    services::Services* s = Vardenix::GetServices();
    // Without the service SolarInit_Sent is left as it was, since nothing went out.
    if (!s || !s->solarEngine) return;
    services::solar::InitOptions options;
    options.kidsAppEnabled = v->UserTypeChild;
    // Both options need consent and a user who is not a child: consent from a child still gives
    // false.
    options.adPersonalizationEnabled = options.adUserDataEnabled = v->consentValue && !v->UserTypeChild;
    services::solar::InitCallbacks callbacks;
    // Captures a Ref instead of this, because the answer may come after the component is gone. The
    // Ref is read and the flags are set inside the dispatcher's task; a code other than 0 changes
    // nothing.
    callbacks.initCompleted = [ref = engine::Ref<Vardenix_SolarEngine>(this)](int code) {
        MainThreadDispatcher::Execute([ref, code] {
            if (Vardenix_SolarEngine* self = ref.get(); self && code == 0) {
                self->isSolarInitialized = true;
                if (Vardenix* facade = Vardenix::Instance()) facade->SetSolarInitialized(true);
            }
        });
    };
    s->solarEngine->preInitialize(v->SolarEngineID);
    s->solarEngine->initialize(v->SolarEngineID, options, std::move(callbacks));
    // Says only that the request was sent; isSolarInitialized follows when the answer is 0.
    SolarInit_Sent = true;
}
void Vardenix_SolarEngine::trackAdmobRevenue(const AdmobPaidValue&, FirebaseManager::AdFormats) {}
void Vardenix_SolarEngine::trackMaxRevenue(const MaxAdInfo&, FirebaseManager::AdFormats) {}
void Vardenix_SolarEngine::setFirebaseMessagingToken() {}

#include "engine/scenedata/registry.h"
IRONVALE_COMPONENT(Vardenix_SolarEngine) {}
