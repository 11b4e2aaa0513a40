/*
 * Plays two analytics clients from scripted outcomes. Setters load what should happen; a call such
 * as initialize records itself in the shared context, copies the script it needs under mutex_, and
 * leaves the rest to the context's scheduler. State such as initialized_ and loaded_ therefore
 * changes when a delivery comes due, not when the call is made. Scheduled steps capture a plain
 * this, so each destructor cancels what its object still has waiting. Calls into the context and
 * the caller's callbacks run with mutex_ released.
 */
#include "services/sim/analytics_sims.h"

namespace services::sim {

// ---------------------------------------------------------------- ByteBrew

ByteBrewSim::ByteBrewSim(std::shared_ptr<SimContext> context) : context_(std::move(context)) {}
ByteBrewSim::~ByteBrewSim() {
    context_->scheduler().cancel(this);
}

void ByteBrewSim::setInit(InitOutcome outcome) {
    std::lock_guard lock(mutex_);
    init_.setDefault(std::move(outcome));
}
void ByteBrewSim::queueInit(InitOutcome outcome) {
    std::lock_guard lock(mutex_);
    init_.push(std::move(outcome));
}
// Changes the server's copy only. getRemoteConfigForKey reads loaded_, so the value shows after
// the next remoteConfigsUpdated has been delivered.
void ByteBrewSim::setRemoteValue(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    server_[key] = value;
}
void ByteBrewSim::setRemoteConfigDelivery(Delivery delivery) {
    std::lock_guard lock(mutex_);
    remoteDelivery_ = delivery;
}
// Counts the ignored calls too, those made while a start is running or after one succeeded.
int ByteBrewSim::initializeCalls() const {
    std::lock_guard lock(mutex_);
    return initializeCalls_;
}

// Takes one scripted outcome per real attempt; an ignored call returns before take() and leaves
// the script untouched. The check and the setting of pending_ share one lock, so two threads
// calling together cannot both start.
void ByteBrewSim::initializeByteBrew() {
    context_->record("bytebrew", "initializeByteBrew");
    InitOutcome outcome;
    {
        std::lock_guard lock(mutex_);
        ++initializeCalls_;
        if (initialized_ || pending_) return;
        outcome = init_.take();
        pending_ = true;  // one that never finishes keeps later calls from starting another
    }
    // ByteBrew needs its server to start; a later call tries again.
    if (!context_->online()) outcome.kind = InitOutcome::Kind::Failure;
    // Being offline changes only the outcome's kind, so the failure still arrives after the
    // scripted delay, 0.5 seconds by default, and new attempts are ignored until then. Nothing is
    // handed back to run because this client takes no completion callback; callers poll
    // isByteBrewInitialized instead.
    context_->scheduler().schedule(this, outcome.delivery, [this, outcome]() -> std::function<void()> {
        std::lock_guard lock(mutex_);
        pending_ = false;
        initialized_ = outcome.kind == InitOutcome::Kind::Success;
        return {};
    });
}

bool ByteBrewSim::isByteBrewInitialized() {
    // A status read the layer polls every frame: recording it would grow the record for as long as the
    // game runs, and it says nothing about what the layer asked of the service.
    std::lock_guard lock(mutex_);
    return initialized_;
}

// A request made before initialisation or while offline is recorded and then dropped: done never
// runs, so a caller must not wait on it without a limit of its own.
void ByteBrewSim::remoteConfigsUpdated(std::function<void()> done) {
    context_->record("bytebrew", "remoteConfigsUpdated");
    Delivery delivery;
    {
        std::lock_guard lock(mutex_);
        if (!initialized_) return;
        delivery = remoteDelivery_;
    }
    if (!context_->online()) return;  // never answered without a network
    context_->scheduler().schedule(this, delivery, [this, done = std::move(done)]() {
        {
            std::lock_guard lock(mutex_);
            // Copies the server's values as they stand at delivery, so a setRemoteValue made
            // between the request and its answer is included.
            loaded_ = server_;
        }
        // The callback is handed back rather than called under the lock: done may well call
        // getRemoteConfigForKey, which takes the same non-recursive mutex. By then loaded_ already
        // holds the new values.
        return std::function<void()>([done] {
            if (done) done();
        });
    });
}

std::string ByteBrewSim::getRemoteConfigForKey(const std::string& key, const std::string& defaultValue) {
    context_->record("bytebrew", "getRemoteConfigForKey", Json{{"key", key}, {"default", defaultValue}});
    std::lock_guard lock(mutex_);
    auto it = loaded_.find(key);
    // The default answers only for a key absent from loaded_, so before the first delivered update
    // each key gives its default.
    return it == loaded_.end() ? defaultValue : it->second;
}

void ByteBrewSim::newCustomEvent(const std::string& name) {
    newCustomEvent(name, {});
}

void ByteBrewSim::newCustomEvent(const std::string& name, const bytebrew::EventParameters& parameters) {
    // The parameters start as an empty object, so an event without any is still recorded with an
    // object there.
    Json args{{"name", name}, {"parameters", Json::object()}};
    std::vector<AnalyticsParam> params;
    for (const auto& [k, v] : parameters) {
        args["parameters"][k] = v;
        params.push_back({k, "text", v});
    }
    context_->record("bytebrew", "newCustomEvent", args);
    context_->logEvent("bytebrew", name, std::move(params));
}

void ByteBrewSim::trackAdEvent(bytebrew::AdType type, const std::string& adProvider,
                               const std::string& adUnitName, const std::string& adLocation, double revenue) {
    const std::string typeName = bytebrew::AdTypeName(type);
    context_->record("bytebrew", "trackAdEvent",
                     Json{{"adType", typeName},
                          {"adProvider", adProvider},
                          {"adUnitName", adUnitName},
                          {"adLocation", adLocation},
                          {"revenue", revenue}});
    // The log wants a type beside each value: revenue stays a number, the other four fields are
    // text.
    context_->logEvent("bytebrew", "trackAdEvent",
                       {{"adType", "text", typeName},
                        {"adProvider", "text", adProvider},
                        {"adUnitName", "text", adUnitName},
                        {"adLocation", "text", adLocation},
                        {"revenue", "double", revenue}});
}

// ---------------------------------------------------------------- Solar Engine

SolarEngineSim::SolarEngineSim(std::shared_ptr<SimContext> context) : context_(std::move(context)) {}
SolarEngineSim::~SolarEngineSim() {
    context_->scheduler().cancel(this);
}

void SolarEngineSim::setInit(InitOutcome outcome) {
    std::lock_guard lock(mutex_);
    init_.setDefault(std::move(outcome));
}
void SolarEngineSim::queueInit(InitOutcome outcome) {
    std::lock_guard lock(mutex_);
    init_.push(std::move(outcome));
}
void SolarEngineSim::setAttribution(AttributionScript script) {
    std::lock_guard lock(mutex_);
    attribution_ = std::move(script);
}
void SolarEngineSim::setValidAppKey(std::optional<std::string> key) {
    std::lock_guard lock(mutex_);
    validKey_ = std::move(key);
}
bool SolarEngineSim::initialized() const {
    std::lock_guard lock(mutex_);
    return initialized_;
}
std::optional<solar::InitOptions> SolarEngineSim::lastOptions() const {
    std::lock_guard lock(mutex_);
    return options_;
}
std::optional<SolarEngineSim::Consent> SolarEngineSim::consent() const {
    std::lock_guard lock(mutex_);
    return consent_;
}

// Replaces both flags at once and works before or after initialize. A later initialize overwrites
// them with the flags in its options.
void SolarEngineSim::updateConsent(bool adPersonalizationEnabled, bool adUserDataEnabled) {
    context_->record("solarengine", "updateConsent",
                     Json{{"adPersonalizationEnabled", adPersonalizationEnabled},
                          {"adUserDataEnabled", adUserDataEnabled}});
    std::lock_guard lock(mutex_);
    consent_ = Consent{adPersonalizationEnabled, adUserDataEnabled};
}

// initialize asks only whether a key was stored here. Nothing clears it, so one call serves later
// initialisations as well.
void SolarEngineSim::preInitialize(const std::string& appKey) {
    context_->record("solarengine", "preInitialize", Json{{"appKey", appKey}});
    std::lock_guard lock(mutex_);
    preInitKey_ = appKey;
}

void SolarEngineSim::initialize(const std::string& appKey, const solar::InitOptions& o,
                                solar::InitCallbacks callbacks) {
    context_->record("solarengine", "initialize",
                     Json{{"appKey", appKey},
                          {"logEnabled", o.logEnabled},
                          {"debugModel", o.debugModel},
                          {"gdprArea", o.gdprArea},
                          {"coppaEnabled", o.coppaEnabled},
                          {"kidsAppEnabled", o.kidsAppEnabled},
                          {"enable2GReporting", o.enable2GReporting},
                          {"adPersonalizationEnabled", o.adPersonalizationEnabled},
                          {"adUserDataEnabled", o.adUserDataEnabled},
                          {"facebookAppId", o.facebookAppId},
                          {"customDomain", o.customDomain},
                          {"deferredDeepLinkEnabled", o.deferredDeepLinkEnabled}});
    InitOutcome outcome;
    int code;
    AttributionScript attribution;
    {
        std::lock_guard lock(mutex_);
        // Options and consent are stored before the code is decided, so lastOptions and consent
        // also reflect a call that ends in an error.
        options_ = o;
        consent_ = Consent{o.adPersonalizationEnabled, o.adUserDataEnabled};
        // The outcome is drawn even if a rule below refuses the call: a success queued for a call
        // that skipped preInitialize is used up by it.
        outcome = init_.take();
        attribution = attribution_;
        // The first broken rule decides: an empty key without pre-initialising answers 101, not
        // 102. The scripted outcome counts only when both rules are met.
        if (!preInitKey_)
            code = solar::InitCode::PreInitNotCalled;
        else if (appKey.empty() || (validKey_ && appKey != *validKey_))
            code = solar::InitCode::IllegalAppKey;
        else
            code = outcome.kind == InitOutcome::Kind::Success ? solar::InitCode::Success : outcome.code;
    }
    // The switch below covers every code but success, a scripted failure included. Only a success
    // scripted with Never stays unanswered.
    Delivery delivery = outcome.delivery;
    if (code != solar::InitCode::Success && delivery.mode == Delivery::Mode::Never)
        delivery = Delivery::NextFrame();  // a rule broken by the caller is always answered
    context_->scheduler().schedule(this, delivery, [this, code, callbacks, attribution]() {
        if (code == solar::InitCode::Success) {
            std::lock_guard lock(mutex_);
            // Nothing sets this back to false, so a later initialisation that fails leaves the
            // client initialised.
            initialized_ = true;
        }
        // Posted from inside the completion step, so its delay starts there: with the defaults,
        // completion comes at 0.5 seconds and attribution 0.3 later, at about 0.8. The script was
        // copied when initialize was called, so changing it meanwhile has no effect on this run.
        if (code == solar::InitCode::Success && attribution.send)
            context_->scheduler().post(this, attribution.delivery, [cb = callbacks.attribution, attribution] {
                if (cb) cb(attribution.code, attribution.data);
            });
        return std::function<void()>([cb = callbacks.initCompleted, code] {
            if (cb) cb(code);
        });
    });
}

void SolarEngineSim::trackAdImpression(const solar::AdImpression& i) {
    // Custom properties go into the record only; the log event further down carries the fixed
    // fields, with rendered written as 1 or 0.
    Json custom = Json::object();
    for (const auto& [k, v] : i.customProperties) custom[k] = v;
    context_->record("solarengine", "trackAdImpression",
                     Json{{"adNetworkPlatform", i.adNetworkPlatform},
                          {"mediationPlatform", i.mediationPlatform},
                          {"adNetworkAppId", i.adNetworkAppId},
                          {"adNetworkAdId", i.adNetworkAdId},
                          {"adType", i.adType},
                          {"ecpm", i.ecpm},
                          {"currency", i.currency},
                          {"rendered", i.rendered},
                          {"customProperties", custom}});
    context_->logEvent("solarengine", "trackAdImpression",
                       {{"adNetworkPlatform", "text", i.adNetworkPlatform},
                        {"mediationPlatform", "text", i.mediationPlatform},
                        {"adNetworkAppId", "text", i.adNetworkAppId},
                        {"adNetworkAdId", "text", i.adNetworkAdId},
                        {"adType", "int", i.adType},
                        {"ecpm", "double", i.ecpm},
                        {"currency", "text", i.currency},
                        {"rendered", "int", i.rendered ? 1 : 0}});
}

}  // namespace services::sim
