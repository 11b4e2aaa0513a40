/*
 * Plays five Firebase services from scripted outcomes: the dependency check, analytics, remote
 * config, crash collection and messaging. A call that can throw by script is recorded first, so it
 * shows in the record even when it fails. Later answers go through the context's scheduler, and
 * the classes that use it cancel their waiting work on destruction, since that work may hold a
 * plain this. Remote config moves values in steps, server_ to fetched_ by a fetch and fetched_ to
 * active_ by an activation, with defaults_ filling gaps on reading. Each object guards its state
 * with its own mutex_, released before a caller's callback runs.
 */
#include "services/sim/firebase_sim.h"

#include <stdexcept>

#include "engine/log.h"

namespace services::sim {

namespace {

// The three limits are inclusive: 40 characters, 25 parameters and 100 characters of text pass,
// one more fails. The messages below spell the numbers out, so a changed limit needs its message
// changed too.
constexpr size_t kMaxNameLength = 40;
constexpr size_t kMaxParameters = 25;
constexpr size_t kMaxTextLength = 100;
constexpr const char* kReservedPrefixes[] = {"firebase_", "google_", "ga_"};

// Plain ASCII ranges, so the result does not depend on the locale and accented or other non-ASCII
// letters are refused.
bool Letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool Digit(char c) {
    return c >= '0' && c <= '9';
}

// Returns the first broken rule as text, or nothing for a good name. "1-a" is refused for its
// first character, not its hyphen; "ga_start" passes the character rules and fails on its prefix.
// Prefixes compare by case, so "GA_start" is accepted.
std::optional<std::string> BadName(const std::string& name, const std::string& what) {
    if (name.empty()) return what + " is empty";
    if (name.size() > kMaxNameLength) return what + " '" + name + "' is longer than 40 characters";
    if (!Letter(name[0])) return what + " '" + name + "' does not start with a letter";
    for (char c : name)
        if (!Letter(c) && !Digit(c) && c != '_')
            return what + " '" + name + "' may hold only letters, digits and underscores";
    for (const char* prefix : kReservedPrefixes)
        if (name.starts_with(prefix)) return what + " '" + name + "' uses the reserved prefix " + prefix;
    return std::nullopt;
}

// Tags the value with the type it is held as, so a whole number and a double stay distinct in the
// log. The visitor borrows the name by reference, which holds because the visit ends before this
// function returns.
AnalyticsParam Typed(const firebase::Parameter& p) {
    struct Visitor {
        const std::string& name;
        AnalyticsParam operator()(const std::string& s) const { return {name, "text", s}; }
        AnalyticsParam operator()(int64_t i) const { return {name, "int", i}; }
        AnalyticsParam operator()(double d) const { return {name, "double", d}; }
    };
    return std::visit(Visitor{p.name}, p.value);
}

}  // namespace

// ---------------------------------------------------------------- app

FirebaseAppSim::FirebaseAppSim(std::shared_ptr<SimContext> context) : context_(std::move(context)) {}
FirebaseAppSim::~FirebaseAppSim() {
    context_->scheduler().cancel(this);
}

void FirebaseAppSim::setDependencies(DependencyOutcome outcome) {
    std::lock_guard lock(mutex_);
    outcomes_.setDefault(outcome);
}

void FirebaseAppSim::queueDependencies(DependencyOutcome outcome) {
    std::lock_guard lock(mutex_);
    outcomes_.push(outcome);
}

// The outcome is drawn at the call, so changing the script later does not alter a check already
// waiting. The status comes from the script alone; being offline plays no part.
void FirebaseAppSim::checkAndFixDependenciesAsync(std::function<void(firebase::DependencyStatus)> done) {
    context_->record("firebase.app", "checkAndFixDependenciesAsync");
    DependencyOutcome outcome;
    {
        std::lock_guard lock(mutex_);
        outcome = outcomes_.take();
    }
    context_->scheduler().post(this, outcome.delivery, [done = std::move(done), status = outcome.status] {
        if (done) done(status);
    });
}

// ---------------------------------------------------------------- analytics

AnalyticsSim::AnalyticsSim(std::shared_ptr<SimContext> context) : context_(std::move(context)) {}

// Checks the event name, then the number of parameters, then each parameter in order, and returns
// the first problem. The text limit applies only to string values; numbers have no limit here.
std::optional<std::string> AnalyticsSim::Violation(const std::string& name,
                                                   const std::vector<firebase::Parameter>& parameters) {
    if (auto bad = BadName(name, "event name")) return bad;
    if (parameters.size() > kMaxParameters)
        return "it has " + std::to_string(parameters.size()) + " parameters, more than 25";
    for (const auto& p : parameters) {
        if (auto bad = BadName(p.name, "parameter name")) return bad;
        if (auto* text = std::get_if<std::string>(&p.value); text && text->size() > kMaxTextLength)
            return "the value of parameter '" + p.name + "' is longer than 100 characters";
    }
    return std::nullopt;
}

// The message stays in force for each later setConsent until it is replaced, or cleared with an
// empty optional.
void AnalyticsSim::setConsentThrows(std::optional<std::string> message) {
    std::lock_guard lock(mutex_);
    consentThrows_ = std::move(message);
}
void AnalyticsSim::setLogEventThrows(std::optional<std::string> message) {
    std::lock_guard lock(mutex_);
    logThrows_ = std::move(message);
}
std::optional<std::map<firebase::ConsentType, firebase::ConsentStatus>> AnalyticsSim::consent() const {
    std::lock_guard lock(mutex_);
    return consent_;
}
bool AnalyticsSim::collectionEnabled() const {
    std::lock_guard lock(mutex_);
    return collection_;
}
// Counts events refused for breaking a naming or size rule. Events held back because collection is
// off are not counted.
int AnalyticsSim::droppedEvents() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

void AnalyticsSim::setConsent(const std::map<firebase::ConsentType, firebase::ConsentStatus>& consent) {
    Json args = Json::object();
    for (const auto& [type, status] : consent)
        args[firebase::ConsentTypeName(type)] = firebase::ConsentStatusName(status);
    context_->record("firebase.analytics", "setConsent", args);
    std::lock_guard lock(mutex_);
    // Throwing before the assignment leaves the earlier consent in place. The new map then
    // replaces the old one whole, so a type left out is no longer held.
    if (consentThrows_) throw std::runtime_error(*consentThrows_);
    consent_ = consent;
}

void AnalyticsSim::logEvent(const std::string& name) {
    logEvent(name, {});
}

// An event passes three gates in order: a scripted exception, the rules in Violation, then the
// collection switch. The record is written before all of them, so it shows what was asked for,
// while the log shows only what got through.
void AnalyticsSim::logEvent(const std::string& name, const std::vector<firebase::Parameter>& parameters) {
    std::vector<AnalyticsParam> typed;
    typed.reserve(parameters.size());
    for (const auto& p : parameters) typed.push_back(Typed(p));
    Json args{{"name", name}, {"parameters", Json::array()}};
    for (const auto& t : typed)
        args["parameters"].push_back(Json{{"name", t.name}, {"type", t.type}, {"value", t.value}});
    context_->record("firebase.analytics", "logEvent", args);
    bool collect;
    {
        std::lock_guard lock(mutex_);
        if (logThrows_) throw std::runtime_error(*logThrows_);
        // Copied under the lock so that the checks and logging below can run without it.
        collect = collection_;
    }
    // Runs whether or not collection is on, so a badly named event is counted and warned about
    // even when it would not have been logged.
    if (auto why = Violation(name, parameters)) {
        {
            std::lock_guard lock(mutex_);
            ++dropped_;
        }
        engine::Log::Warning("Firebase Analytics: event '" + name + "' dropped: " + *why);
        return;
    }
    if (collect) context_->logEvent("firebase", name, std::move(typed));
}

void AnalyticsSim::setAnalyticsCollectionEnabled(bool enabled) {
    context_->record("firebase.analytics", "setAnalyticsCollectionEnabled", Json{{"enabled", enabled}});
    std::lock_guard lock(mutex_);
    collection_ = enabled;
}

// ---------------------------------------------------------------- remote config

RemoteConfigSim::RemoteConfigSim(std::shared_ptr<SimContext> context) : context_(std::move(context)) {}
RemoteConfigSim::~RemoteConfigSim() {
    context_->scheduler().cancel(this);
}

void RemoteConfigSim::setInstanceAvailable(bool available) {
    std::lock_guard lock(mutex_);
    available_ = available;
}
void RemoteConfigSim::setRemoteValue(const std::string& key, const std::string& text) {
    std::lock_guard lock(mutex_);
    server_[key] = text;
}
// Replaces the whole server set: keys left out are gone from the next fetch that reaches the
// server. setRemoteValue changes one key and keeps the rest.
void RemoteConfigSim::setRemoteValues(const std::map<std::string, std::string>& values) {
    std::lock_guard lock(mutex_);
    server_ = values;
}
void RemoteConfigSim::setSetDefaults(TaskOutcome outcome) {
    std::lock_guard lock(mutex_);
    setDefaults_.setDefault(std::move(outcome));
}
void RemoteConfigSim::queueSetDefaults(TaskOutcome outcome) {
    std::lock_guard lock(mutex_);
    setDefaults_.push(std::move(outcome));
}
void RemoteConfigSim::setFetch(TaskOutcome outcome) {
    std::lock_guard lock(mutex_);
    fetch_.setDefault(std::move(outcome));
}
void RemoteConfigSim::queueFetch(TaskOutcome outcome) {
    std::lock_guard lock(mutex_);
    fetch_.push(std::move(outcome));
}
void RemoteConfigSim::setActivate(TaskOutcome outcome) {
    std::lock_guard lock(mutex_);
    activate_.setDefault(std::move(outcome));
}
void RemoteConfigSim::queueActivate(TaskOutcome outcome) {
    std::lock_guard lock(mutex_);
    activate_.push(std::move(outcome));
}
// Affects getValue for this key alone, and takes precedence over any active or default value it
// has.
void RemoteConfigSim::setGetValueThrows(const std::string& key, const std::string& message) {
    std::lock_guard lock(mutex_);
    getThrows_[key] = message;
}

std::map<std::string, std::string> RemoteConfigSim::defaults() const {
    std::lock_guard lock(mutex_);
    return defaults_;
}
// An empty map can mean either that nothing was fetched yet or that the server had no values.
std::map<std::string, std::string> RemoteConfigSim::fetched() const {
    std::lock_guard lock(mutex_);
    return fetched_.value_or(std::map<std::string, std::string>{});
}
std::map<std::string, std::string> RemoteConfigSim::active() const {
    std::lock_guard lock(mutex_);
    return active_;
}
// Counts fetches that copied the server's values; those answered from the cache or failed are left
// out.
int RemoteConfigSim::fetchesFromServer() const {
    std::lock_guard lock(mutex_);
    return fromServer_;
}

std::shared_ptr<firebase::RemoteConfigInstance> RemoteConfigSim::defaultInstance() {
    context_->record("firebase.remoteConfig", "defaultInstance");
    {
        std::lock_guard lock(mutex_);
        if (!available_) return nullptr;
    }
    // Shares ownership with the simulator while pointing at its interface, so a caller holding the
    // instance keeps the whole object alive. shared_from_this needs the object to be owned by a
    // shared_ptr already; otherwise it throws std::bad_weak_ptr.
    return std::shared_ptr<firebase::RemoteConfigInstance>(
        shared_from_this(), static_cast<firebase::RemoteConfigInstance*>(this));
}

// Common ending of the three asynchronous calls. onSuccess changes the state first and done is
// handed back afterwards, so a callback that reads values sees the new ones. A failed result skips
// onSuccess but still reaches done.
void RemoteConfigSim::Complete(const TaskOutcome& outcome,
                               std::function<void(const firebase::TaskResult&)> done,
                               std::function<void()> onSuccess) {
    // Thrown straight to the caller before anything is scheduled, so done never runs for such a
    // call.
    if (outcome.throwOnCall) throw std::runtime_error(*outcome.throwOnCall);
    context_->scheduler().schedule(this, outcome.delivery, [outcome, done = std::move(done), onSuccess]() {
        if (outcome.result.isCompletedSuccessfully() && onSuccess) onSuccess();
        return std::function<void()>([done, result = outcome.result] {
            if (done) done(result);
        });
    });
}

void RemoteConfigSim::setDefaultsAsync(const std::map<std::string, firebase::DefaultValue>& defaults,
                                       std::function<void(const firebase::TaskResult&)> done) {
    std::map<std::string, std::string> texts;
    for (const auto& [k, v] : defaults) texts[k] = firebase::DefaultValueText(v);
    Json args = Json::object();
    for (const auto& [k, v] : texts) args[k] = v;
    context_->record("firebase.remoteConfig", "setDefaultsAsync", Json{{"defaults", args}});
    TaskOutcome outcome;
    {
        std::lock_guard lock(mutex_);
        outcome = setDefaults_.take();
    }
    // The defaults take effect at delivery, not at the call, and replace the earlier set whole.
    // Until then getValue still answers from the old ones.
    Complete(outcome, std::move(done), [this, texts] {
        std::lock_guard lock(mutex_);
        defaults_ = texts;
    });
}

void RemoteConfigSim::fetchAsync(std::chrono::seconds cacheExpiration,
                                 std::function<void(const firebase::TaskResult&)> done) {
    context_->record("firebase.remoteConfig", "fetchAsync",
                     Json{{"cacheExpirationSeconds", static_cast<int64_t>(cacheExpiration.count())}});
    TaskOutcome outcome;
    {
        std::lock_guard lock(mutex_);
        outcome = fetch_.take();
    }
    // Without a network the fetch fails (unless the call itself is scripted to throw).
    if (!context_->online() && !outcome.throwOnCall) {
        // A fetch scripted never to answer would hide the offline failure, so it falls back to the
        // delivery of a default TaskOutcome. Any other scripted delivery is kept.
        const Delivery d =
            outcome.delivery.mode == Delivery::Mode::Never ? TaskOutcome{}.delivery : outcome.delivery;
        outcome = TaskOutcome::Faulted("The client is offline.", d);
    }
    Complete(outcome, std::move(done), [this, cacheExpiration] {
        const int64_t now = context_->scheduler().now().realMicros;
        std::lock_guard lock(mutex_);
        // In microseconds, to match the clock: 3600 seconds become 3,600,000,000, more than 32
        // bits can hold.
        const int64_t lifetime = static_cast<int64_t>(cacheExpiration.count()) * 1000000;
        // Age is measured at delivery. With a 10 second expiration, a fetch 9 seconds after the
        // last server copy keeps it, and one at exactly 10 seconds copies anew; an expiration of
        // zero goes to the server as long as the clock does not run back. A cache hit still
        // reports success and leaves lastFetchMicros_ alone, so it does not extend the cache's
        // life.
        if (fetched_ && lastFetchMicros_ && now - *lastFetchMicros_ < lifetime) return;  // from the cache
        fetched_ = server_;
        lastFetchMicros_ = now;
        ++fromServer_;
    });
}

void RemoteConfigSim::activateAsync(std::function<void(const firebase::TaskResult&)> done) {
    context_->record("firebase.remoteConfig", "activateAsync");
    TaskOutcome outcome;
    {
        std::lock_guard lock(mutex_);
        outcome = activate_.take();
    }
    Complete(outcome, std::move(done), [this] {
        std::lock_guard lock(mutex_);
        // Activating before any fetch succeeds and changes nothing. Otherwise the fetched set
        // replaces the active one whole, so a key the server dropped falls back to its default.
        if (fetched_) active_ = *fetched_;
    });
}

// Looks in active_, then defaults_, and names the source it found. With a default "1" and a
// fetched "2", it answers "1" until activation and "2" after; a key in neither gives empty text
// marked StaticValue.
firebase::ConfigValue RemoteConfigSim::getValue(const std::string& key) const {
    context_->record("firebase.remoteConfig", "getValue", Json{{"key", key}});
    std::lock_guard lock(mutex_);
    if (auto it = getThrows_.find(key); it != getThrows_.end()) throw std::runtime_error(it->second);
    if (auto it = active_.find(key); it != active_.end())
        return {it->second, firebase::ValueSource::RemoteValue};
    if (auto it = defaults_.find(key); it != defaults_.end())
        return {it->second, firebase::ValueSource::DefaultValue};
    return {"", firebase::ValueSource::StaticValue};
}

std::vector<std::string> RemoteConfigSim::getKeys() const {
    std::lock_guard lock(mutex_);
    // A map serves as a sorted set: active {b} and defaults {a, b} give a, b, with b listed once.
    std::map<std::string, bool> keys;
    for (const auto& [k, v] : active_) keys[k] = true;
    for (const auto& [k, v] : defaults_) keys[k] = true;
    std::vector<std::string> out;
    for (const auto& [k, v] : keys) out.push_back(k);
    return out;
}

// ---------------------------------------------------------------- crashlytics

CrashlyticsSim::CrashlyticsSim(std::shared_ptr<SimContext> context) : context_(std::move(context)) {}

void CrashlyticsSim::setThrows(std::optional<std::string> message) {
    std::lock_guard lock(mutex_);
    throws_ = std::move(message);
}

void CrashlyticsSim::setCrashlyticsCollectionEnabled(bool enabled) {
    context_->record("firebase.crashlytics", "setCrashlyticsCollectionEnabled", Json{{"enabled", enabled}});
    std::lock_guard lock(mutex_);
    // The exception comes before the assignment, so a failed call keeps the previous setting.
    if (throws_) throw std::runtime_error(*throws_);
    enabled_ = enabled;
}

bool CrashlyticsSim::isCrashlyticsCollectionEnabled() const {
    std::lock_guard lock(mutex_);
    return enabled_;
}

// ---------------------------------------------------------------- messaging

MessagingSim::MessagingSim(std::shared_ptr<SimContext> context) : context_(std::move(context)) {}
MessagingSim::~MessagingSim() {
    context_->scheduler().cancel(this);
}

// Decides what later subscribers receive and when. Those already subscribed hear nothing from
// this; injectToken is the call that reaches them.
void MessagingSim::setToken(std::optional<std::string> token, Delivery delivery) {
    std::lock_guard lock(mutex_);
    token_ = std::move(token);
    tokenDelivery_ = delivery;
}

size_t MessagingSim::subscribers() const {
    std::lock_guard lock(mutex_);
    return handlers_.size();
}

// Carries the id, not the handler, and looks it up when the delivery comes due, so a handler
// unsubscribed before then is skipped.
void MessagingSim::Deliver(int id, const std::string& token, Delivery delivery) {
    context_->scheduler().schedule(this, delivery, [this, id, token]() -> std::function<void()> {
        std::function<void(const std::string&)> handler;
        {
            std::lock_guard lock(mutex_);
            auto it = handlers_.find(id);
            if (it == handlers_.end()) return {};
            // Copied out so it can run without the lock, which lets a handler subscribe or
            // unsubscribe from inside its own call. It cannot be empty, because
            // subscribeTokenReceived stores no empty handler.
            handler = it->second;
        }
        return [handler, token] { handler(token); };
    });
}

void MessagingSim::injectToken(const std::string& token, Delivery delivery) {
    std::vector<int> ids;
    {
        std::lock_guard lock(mutex_);
        // Kept for later subscribers too; they get it with the delay given to setToken, not the
        // one passed here.
        token_ = token;
        for (const auto& [id, h] : handlers_) ids.push_back(id);
    }
    // The ids were gathered under the lock and are scheduled after it is released. A handler added
    // in between is not in the list, but its own subscription already delivers the new token.
    for (int id : ids) Deliver(id, token, delivery);
}

int MessagingSim::subscribeTokenReceived(std::function<void(const std::string& token)> handler) {
    context_->record("firebase.messaging", "subscribeTokenReceived");
    // An empty handler is recorded but not stored, and the caller gets 0.
    if (!handler) return 0;
    int id;
    std::optional<std::string> token;
    Delivery delivery;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        handlers_[id] = std::move(handler);
        token = token_;
        delivery = tokenDelivery_;
    }
    // With a token already known, the new subscriber alone is sent it; without one it waits for
    // injectToken. Delivery goes through the scheduler under the id being returned here.
    if (token) Deliver(id, *token, delivery);
    return id;
}

// An unknown id is recorded and otherwise ignored. Token deliveries still waiting for this id find
// no handler and end quietly.
void MessagingSim::unsubscribeTokenReceived(int id) {
    context_->record("firebase.messaging", "unsubscribeTokenReceived", Json{{"id", id}});
    std::lock_guard lock(mutex_);
    handlers_.erase(id);
}

}  // namespace services::sim
