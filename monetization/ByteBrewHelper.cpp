/*
 * Sends level, ad and currency events to ByteBrew and fetches its remote values for the game.
 * Awake claims the single instance and installs a hook on the Vardenix object; Start then
 * initialises the client and begins a fetch that retries by coroutine. Event methods check that
 * the client is ready, build a list of text parameters and hand it over, and no exception leaves
 * them. LogProgression records the current level in fields that later ad and currency events
 * carry, so those events describe the last level logged. Running counts are kept in the engine's
 * store rather than in fields.
 */
#include "monetization/ByteBrewHelper.h"

#include <exception>

#include "engine/application.h"
#include "engine/engine.h"
#include "engine/process_statics.h"
#include "engine/scenedata/registry.h"
#include "engine/single_instance.h"
#include "engine/store.h"
#include "monetization/InvariantFormat.h"
#include "monetization/MainThreadDispatcher.h"
#include "monetization/VardenixLog.h"
#include "services/services.h"

namespace {
constexpr const char* kPlace = "ByteBrewHelper";
// The summaries of level and ad events have always been written under this tag.
constexpr const char* kSummaryPlace = "ByteBewHelper";

engine::SingleInstance<ByteBrewHelper> gInstance;
// The constant exists for the side effect of its initialiser, which registers the reset at static
// initialisation, before any component wakes.
const bool kRegistered = [] {
    engine::ProcessStatics::Register([] { ByteBrewHelper::ResetForNewProcess(); });
    return true;
}();

using Params = services::bytebrew::EventParameters;

std::string Num(int v) {
    return std::to_string(v);
}
constexpr auto& TrueFalse = InvariantFormat::Bool;  // "True" / "False"

// The "0" defaults let an event keep its full set of keys even when there is no Vardenix object to
// read from.
struct SessionFigures {
    std::string sessionCount = "0";
    std::string sessionTime = "0";
    std::string userPlaytime = "0";
    std::string currentDay = "0";
};

// Session number, seconds of this session, total play seconds and day of play, as the facade keeps them.
SessionFigures Session(const engine::Engine& e) {
    SessionFigures f;
    Vardenix* v = Vardenix::Instance();
    if (!v) return f;
    // Real time is used, and the running session is added to the stored base to give total play
    // time. With a base of 600 seconds and a session of 90.4, SessionTime is "90" and UserPlaytime
    // is "690".
    const double session = e.time().realtimeAsDouble() - static_cast<double>(v->_sessionStartRealtime);
    f.sessionCount = Num(v->SDKsessionNumber);
    f.sessionTime = InvariantFormat::Fixed(session, 0);
    f.userPlaytime = InvariantFormat::Fixed(v->_baseTotalSeconds + session, 0);
    f.currentDay = Num(v->UserDayPlayingTheGame);
    return f;
}

// Builds the log line only; the client receives the parameter list itself. Each pair, the last
// included, is followed by a separator.
std::string Summary(const std::string& head, const std::string& name, const Params& params) {
    std::string s = head + " '" + name + "' (" + std::to_string(params.size()) + " params): ";
    for (const auto& [k, v] : params) s += k + "=" + v + " | ";
    return s;
}

// A missing Vardenix object counts as switched off.
bool LayerByteBrewOn() {
    Vardenix* v = Vardenix::Instance();
    return v && v->EnableByteBrew;
}

// Folds the ad formats into the three types passed to trackAdEvent: a MedRect counts as a banner
// and an app-open ad as an interstitial. An empty result means the format gets no trackAdEvent
// call, while its custom event is still sent.
std::optional<services::bytebrew::AdType> TrackedType(FirebaseManager::AdFormats f) {
    using F = FirebaseManager::AdFormats;
    using T = services::bytebrew::AdType;
    switch (f) {
        case F::Banner:
        case F::MedRect:
            return T::Banner;
        case F::OpenAd:
        case F::Interestitial:
            return T::Interstitial;
        case F::RewardedVideo:
            return T::Reward;
        default:
            return std::nullopt;
    }
}
}  // namespace

// The enum value is the index, so the array must keep the enum's order and the bound must follow
// its length. Values outside the range, negative ones included, become "Other".
const char* CurrencySourceTypeName(Vardenix::CurrencySourceType t) {
    static const char* names[] = {"Purchase", "RewardedVideo", "LevelReward", "DailyBonus",
                                  "Offer",    "Gift",          "Other"};
    const auto i = static_cast<int>(t);
    return i >= 0 && i < 7 ? names[i] : "Other";
}
// These names also end up in store keys through NextOfferTypeInteractionCount, so changing one
// starts a new counter from zero and leaves the old one behind.
const char* OfferTypeName(Vardenix::OfferType t) {
    static const char* names[] = {"Bundle", "Currency", "Cosmetics", "Other"};
    const auto i = static_cast<int>(t);
    return i >= 0 && i < 4 ? names[i] : "Other";
}
// As with the offer types, the name is part of a store key, here in NextSinkInteractionCount.
const char* SinkTypeName(Vardenix::SinkType t) {
    static const char* names[] = {"Unlock", "Upgrade", "Purchase", "Revive", "Currency", "Other"};
    const auto i = static_cast<int>(t);
    return i >= 0 && i < 6 ? names[i] : "Other";
}

// ---------------------------------------------------------------- instance and life

// Placed on its own child of the Vardenix object; it has no scene-set fields.
IRONVALE_COMPONENT(ByteBrewHelper) {}

ByteBrewHelper* ByteBrewHelper::Instance() {
    return gInstance.Get();
}

// Runs through the registration at the top, so that a component recorded in an earlier process
// life is not taken for the current one.
void ByteBrewHelper::ResetForNewProcess() {
    gInstance.Reset();
}

void ByteBrewHelper::Awake() {
    try {
        // The first component to wake wins. A later one destroys its whole game object and returns
        // before it reaches the hook, which leaves the survivor's record and hook in place.
        if (ByteBrewHelper* existing = gInstance.recorded(); existing && existing != this) {
            engine().Destroy(&gameObject());
            return;
        }
        gInstance.Record(this);
        // Gives the level clock a valid start, so an end event logged without a LevelStart
        // measures from here.
        LevelStartTime = engine().wallClock().LocalNow();
        // The facade hands the game's remote-values action over through this.
        if (Vardenix* v = Vardenix::Instance()) {
            // The owner is remembered so that OnDestroy clears the hook on the same object it was
            // set on.
            hookOwner_ = v;
            // The closure holds a Ref instead of a bare this pointer, so a call made after the
            // component is gone finds null and does nothing.
            v->byteBrewSetRemoteConfigOnSuccess =
                [ref = engine::Ref<ByteBrewHelper>(this)](Vardenix::Action action) {
                    if (ByteBrewHelper* self = ref.get()) self->setRemoteConfigOnSuccess(std::move(action));
                };
        }
    } catch (const std::exception& e) {
        VardenixLog::logWarning(kPlace, std::string("Error in BB Awake ") + e.what());
    }
}

// With the layer switched off, the client is neither initialised nor asked for values. The fetch
// follows directly on initialisation; if the client is not ready by then, the fetch goes into its
// retry path.
void ByteBrewHelper::Start() {
    try {
        if (!EnabledFor("Start")) return;
        if (services::bytebrew::Client* c = client()) c->initializeByteBrew();
        fetchByteBrewRemoteConfig();
    } catch (const std::exception& e) {
        VardenixLog::logWarning(kPlace, std::string("Error in BB Start ") + e.what());
    }
}

void ByteBrewHelper::OnApplicationQuit() {
    // Closes the last level logged, using the remembered number and type. It calls LogProgression
    // directly because the type is kept as a name, while logAutoLevelProgressionEvents takes the
    // enum. The figures for boosters, moves and currency are not remembered, so they go out as
    // zeros and empty names.
    LogProgression(FirebaseManager::LevelStatus::LevelQuit, currentLevelNumber, currentLevelType, false, "",
                   0, 0, 0, 0, 0, "", 0, FirebaseManager::LevelFailReason::None);
}

void ByteBrewHelper::OnDestroy() {
    // A duplicate destroyed by Awake also arrives here; without this test it would clear the
    // surviving instance's record and hook.
    if (gInstance.recorded() != this) return;
    gInstance.Reset();
    if (Vardenix* v = hookOwner_.get()) v->byteBrewSetRemoteConfigOnSuccess = nullptr;
}

// Null when there are no services or they hold no ByteBrew client, so callers must test the
// result. The services keep ownership, and the pointer is looked up afresh on each call instead of
// being stored.
services::bytebrew::Client* ByteBrewHelper::client() const {
    services::Services* s = Vardenix::GetServices();
    return s ? s->byteBrew.get() : nullptr;
}

// The operation name only completes the warning text; it has no effect on the answer.
bool ByteBrewHelper::EnabledFor(const std::string& operation) const {
    if (LayerByteBrewOn()) return true;
    VardenixLog::logWarning(kPlace, "ByteBrew is Disabled in Vardenix Settings. Cannot " + operation);
    return false;
}

// ---------------------------------------------------------------- initialisation and remote values

bool ByteBrewHelper::isByteBrewInitialized() {
    try {
        services::bytebrew::Client* c = client();
        if (!c) return false;
        if (c->isByteBrewInitialized()) return true;
        // This check has a side effect: a client that is not ready is told to initialise again.
        // The answer is still false for this call, so the caller drops its event, and a later
        // event may find the client ready.
        c->initializeByteBrew();
        return false;
    } catch (const std::exception& e) {
        VardenixLog::logWarning(kPlace, std::string("Error in BB isByteBrewInitialized ") + e.what());
        return false;
    }
}

void ByteBrewHelper::setRemoteConfigOnSuccess(SuccessMethod method) {
    try {
        // When the layer is off the method is dropped, not kept for later, so the game must hand
        // it over again once the layer is on.
        if (!EnabledFor("setRemoteConfigOnSuccess")) return;
        customRemoteValuesMethod = std::move(method);
    } catch (const std::exception& e) {
        VardenixLog::logWarning(kPlace, std::string("Error in BB SetremoteConfig ") + e.what());
    }
}

// Either subscribes to the client's answer and ends the retry chain, or schedules one more
// attempt. Start calls it first, and retryConfig calls it again after each wait.
void ByteBrewHelper::fetchByteBrewRemoteConfig() {
    try {
        if (!EnabledFor("fetchByteBrewRemoteConfig")) return;
        services::bytebrew::Client* c = client();
        // Asks the client directly because this class's own isByteBrewInitialized would start
        // another initialisation on every failed attempt.
        if (c && c->isByteBrewInitialized()) {
            VardenixLog::log(kPlace, "Fetching Byte Brew Remote Values");
            // The client may answer on its own thread; the game's callback runs on the main thread.
            c->remoteConfigsUpdated([ref = engine::Ref<ByteBrewHelper>(this)] {
                // The Ref is copied into the inner closure and resolved only on the main thread,
                // so a component destroyed while the answer was on its way is noticed there.
                MainThreadDispatcher::Execute([ref] {
                    ByteBrewHelper* self = ref.get();
                    if (!self) return;
                    VardenixLog::log(kPlace, "Byte Brew Update Started");
                    // The method is looked up when the answer arrives, not when the fetch begins,
                    // so one set in between is still called.
                    if (self->customRemoteValuesMethod)
                        self->customRemoteValuesMethod();
                    else
                        VardenixLog::logWarning(kPlace, "Bytebrew Remote Values are not set.");
                    VardenixLog::log(kPlace, "Byte Brew Update End");
                });
            });
            // A direct call can succeed while a retry is still waiting, and that retry would
            // subscribe a second time. When retryConfig is the caller, it has nothing left to do
            // after this call.
            StopCoroutine(CR_retryConfig);
            CR_retryConfig = {};
            return;
        }
        VardenixLog::logWarning(kPlace, "Remote fetch failed. Retrying...");
        // Without a network no retry is scheduled and the chain ends; it takes a new call to start
        // it again.
        const bool reachable =
            engine().application().internetReachability() != engine::NetworkReachability::NotReachable;
        // The counter is tested before it is raised, so counting from 0 the values 0 to 10 pass
        // and eleven retries are allowed, about 33 seconds of waiting in all. Nothing in these
        // methods sets it back after a success.
        if (reachable && retryCounter <= 10) {
            ++retryCounter;
            // Stopping the previous coroutine first keeps at most one retry pending.
            StopCoroutine(CR_retryConfig);
            CR_retryConfig = StartCoroutine(retryConfig());
        }
    } catch (const std::exception& e) {
        VardenixLog::logWarning(kPlace, std::string("Error in fetchByteBrewRemoteConfig: ") + e.what());
    }
}

engine::Routine ByteBrewHelper::retryConfig() {
    // The wait is in real time, so a paused or slowed game clock does not hold the retry back.
    co_await engine::WaitForSecondsRealtime(3.0f);
    fetchByteBrewRemoteConfig();
}

// ---------------------------------------------------------------- counters

int ByteBrewHelper::Stored(const std::string& key) const {
    // Reads a counter without changing it; a key never written reads as 0.
    return engine().store().GetInt(key, 0);
}

// Returns the value after the step, so the first call for a key gives 1. Saving at once keeps the
// count if the game is killed soon afterwards.
int ByteBrewHelper::Increment(const std::string& key) {
    auto& store = engine().store();
    const int next = store.GetInt(key, 0) + 1;
    store.SetInt(key, next);
    store.Save();
    return next;
}

// Despite its name this raises the counter. To read it without a change, use
// Stored(LEVEL_COUNT_KEY), as the other events do.
int ByteBrewHelper::GetLevelCount() {
    return Increment(LEVEL_COUNT_KEY);
}
// logAutoAdEvents spells out the same key when it only reads the count, so the two must be changed
// together. The same holds for the type and placement prefixes below.
int ByteBrewHelper::NextAdCount() {
    return Increment("m_AdCount");
}
int ByteBrewHelper::NextAdTypeCount(FirebaseManager::AdFormats format) {
    return Increment(std::string("m_AdTypeCount_") + AdFormatName(format));
}
int ByteBrewHelper::NextAdPlacementCount(const std::string& placeholderName) {
    return Increment("m_AdPlacementCount_" + placeholderName);
}
int ByteBrewHelper::NextOfferInteractionCount() {
    return Increment("m_OfferInteractionCount");
}
int ByteBrewHelper::NextOfferTypeInteractionCount(Vardenix::OfferType offerType) {
    return Increment(std::string("m_OfferTypeInteractionCount_") + OfferTypeName(offerType));
}
// Each distinct id gets its own stored entry, and all calls with an empty id share the one under
// the bare prefix.
int ByteBrewHelper::NextOfferIdInteractionCount(const std::string& offerId) {
    return Increment("m_OfferIdInteractionCount_" + offerId);
}
int ByteBrewHelper::NextSinkInteractionCount(Vardenix::SinkType sink) {
    return Increment(std::string("m_SinkInteractionCount_") + SinkTypeName(sink));
}

// ---------------------------------------------------------------- progression

void ByteBrewHelper::logAutoLevelProgressionEvents(FirebaseManager::LevelStatus levelStatus, int LevelNumber,
                                                   FirebaseManager::LevelType levelType, bool boosterUsed,
                                                   const std::string& boosterName, int boosterUsedCount,
                                                   int bootserBalance, int wrongMoveCount,
                                                   int remainingHealth, int CurrencyBalance,
                                                   const std::string& CurrencyName, int MoveCount,
                                                   FirebaseManager::LevelFailReason levelFailReason) {
    // Turns the level type into its name, which is the form LogProgression stores and sends.
    LogProgression(levelStatus, LevelNumber, LevelTypeName(levelType), boosterUsed, boosterName,
                   boosterUsedCount, bootserBalance, wrongMoveCount, remainingHealth, CurrencyBalance,
                   CurrencyName, MoveCount, levelFailReason);
}

// The shared path for level events, both those the game logs and the quit event. It updates the
// remembered level, then builds parameters that differ between a start and every other status.
void ByteBrewHelper::LogProgression(FirebaseManager::LevelStatus status, int levelNumber,
                                    const std::string& levelTypeName, bool boosterUsed,
                                    const std::string& boosterName, int boosterUsedCount, int boosterBalance,
                                    int wrongMoveCount, int remainingHealth, int currencyBalance,
                                    const std::string& currencyName, int moveCount,
                                    FirebaseManager::LevelFailReason failReason) {
    try {
        if (!EnabledFor("logLevelProgression")) return;
        // Returning here leaves the remembered level untouched, so later ad and currency events
        // still carry the previous one.
        if (!isByteBrewInitialized()) {
            VardenixLog::logWarning(kPlace, "ByteBrew has issues cannot log Event logLevelProgression.");
            return;
        }
        currentLevelNumber = levelNumber;
        currentLevelType = levelTypeName;
        currentLevelStatus = LevelStatusName(status);

        const SessionFigures s = Session(engine());
        Params p{{"LevelName", levelTypeName},     {"LevelNumber", Num(levelNumber)},
                 {"SessionCount", s.sessionCount}, {"SessionTime", s.sessionTime},
                 {"UserPlaytime", s.userPlaytime}, {"CurrencyBalance", Num(currencyBalance)},
                 {"CurrencyName", currencyName},   {"CurrentDay", s.currentDay}};
        // Only a start resets the level clock and raises the level count. If the start raises the
        // count to 12, the fail or quit that follows reads back 12, so both events belong to the
        // same attempt.
        if (status == FirebaseManager::LevelStatus::LevelStart) {
            LevelStartTime = engine().wallClock().LocalNow();
            p.emplace_back("LevelCount", Num(GetLevelCount()));
        } else {
            // The clock is wall time, so minutes spent in the background count towards the level.
            const double levelSeconds = engine().wallClock().LocalNow().SecondsSince(LevelStartTime);
            p.emplace_back("LevelCount", Num(Stored(LEVEL_COUNT_KEY)));
            p.emplace_back("BoosterUsed", TrueFalse(boosterUsed));
            p.emplace_back("BoosterName", boosterName);
            p.emplace_back("BoosterUsedCount", Num(boosterUsedCount));
            p.emplace_back("BoosterBalance", Num(boosterBalance));
            p.emplace_back("WrongMoveCount", Num(wrongMoveCount));
            p.emplace_back("RemainingHealth", Num(remainingHealth));
            p.emplace_back("MoveCount", Num(moveCount));
            // The cast cuts off the fraction: a level that ran 75.9 seconds is reported as "75".
            p.emplace_back("LevelTime", Num(static_cast<int>(levelSeconds)));
            // The reason is added for a failed level alone; other statuses omit the key, so the
            // None passed on quit is not sent.
            if (status == FirebaseManager::LevelStatus::LevelFailed)
                p.emplace_back("LevelFailReason", FailReasonName(failReason));
        }
        const std::string name = LevelStatusName(status);
        if (services::bytebrew::Client* c = client()) c->newCustomEvent(name, p);
        // The list is written to the log even if no client took it, since this line does not
        // depend on the pointer test above.
        VardenixLog::logHiddenWarnings(kSummaryPlace, Summary("[ByteBrew] Ad Event", name, p));
    } catch (const std::exception& e) {
        VardenixLog::logWarning(kPlace, std::string("Error in BB LogProgression ") + e.what());
    }
}

// ---------------------------------------------------------------- ad events

void ByteBrewHelper::logMaxAdData(FirebaseManager::AdStatus adStatus, FirebaseManager::AdFormats adFormat,
                                  const std::string& placeholderName, const std::string& subplaceholder,
                                  const std::optional<MaxAdInfo>& maxAdData) {
    try {
        const bool on = LayerByteBrewOn();
        // Ad data needs a second switch besides the layer's own. It covers requests and failures
        // too, not just paid events.
        const bool revToBB = FirebaseManager::Instance().SendRevDataToBB;
        if (!on || !revToBB) {
            VardenixLog::logWarning(kPlace, "Cannot Log MaxData to BB Either BB is Disabled " +
                                                TrueFalse(on) + " or Rev Data to BB is Disabled " +
                                                TrueFalse(revToBB));
            return;
        }
        if (!isByteBrewInitialized()) {
            VardenixLog::logWarning(kPlace, "Error in BB Its not Initialized");
            return;
        }
        using S = FirebaseManager::AdStatus;
        switch (adStatus) {
            case S::AdRequest:
            case S::AdFailedToShow:
            case S::AdFailedToShowIsNull:
                // The zero revenue and empty network are placeholders here; logAutoAdEvents adds
                // those keys to paid events only.
                logAutoAdEvents(adStatus, adFormat, placeholderName, subplaceholder, 0, "");
                break;
            case S::AdPaid: {
                // Missing ad info does not suppress the event: the ad is still counted as paid,
                // with revenue 0 and network "unknown".
                double revenue = maxAdData ? maxAdData->revenue : 0.0;
                // A negative revenue is raised to 0 so that it cannot lower any total.
                if (revenue < 0) revenue = 0;
                const std::string network =
                    maxAdData && !maxAdData->networkName.empty() ? maxAdData->networkName : "unknown";
                logAutoAdEvents(adStatus, adFormat, placeholderName, subplaceholder, revenue, network);
                // A paid ad is reported twice in different forms: the custom event above carries
                // counts and session figures, and trackAdEvent carries the revenue under one of
                // its ad types.
                if (auto type = TrackedType(adFormat); type && client()) {
                    const std::string unit = maxAdData && !maxAdData->adUnitIdentifier.empty()
                                                 ? maxAdData->adUnitIdentifier
                                                 : "Unknown";
                    client()->trackAdEvent(*type, "AppLovinMax", unit, placeholderName, revenue);
                }
                break;
            }
            // Any other status is ignored and sends nothing.
            default:
                break;
        }
    } catch (const std::exception& e) {
        VardenixLog::logWarning(kPlace, std::string("Error in BB LogMaxData ") + e.what());
    }
}

// Follows logMaxAdData's gates and status choice, but takes revenue in micros and names "Admob" as
// the network. The last two parameters are accepted and not used.
void ByteBrewHelper::logAdmobData(FirebaseManager::AdStatus adStatus, FirebaseManager::AdFormats adFormat,
                                  const std::string& placeholderName, const std::string& subplaceholder,
                                  const std::optional<AdmobPaidValue>& admobData,
                                  bool /*AdFailedToShowIsNull*/, bool /*CanShowAdmobAd*/) {
    try {
        const bool on = LayerByteBrewOn();
        const bool revToBB = FirebaseManager::Instance().SendRevDataToBB;
        if (!on || !revToBB) {
            VardenixLog::logWarning(kPlace, "Cannot Log AdmobData to BB Either BB is Disabled " +
                                                TrueFalse(on) + " or Rev Data to BB is Disabled " +
                                                TrueFalse(revToBB));
            return;
        }
        if (!isByteBrewInitialized()) {
            VardenixLog::logWarning(kPlace, "Bytebrew has issues cannot log Event logAdmobData.");
            return;
        }
        using S = FirebaseManager::AdStatus;
        switch (adStatus) {
            case S::AdRequest:
            case S::AdFailedToShow:
            case S::AdFailedToShowIsNull:
                logAutoAdEvents(adStatus, adFormat, placeholderName, subplaceholder, 0, "");
                break;
            case S::AdPaid: {
                // Without a paid value nothing is sent and no counter is raised, whereas the MAX
                // path logs such an ad with revenue 0.
                if (!admobData) break;
                // A micro is a millionth of a currency unit, so 2500 micros become 0.0025.
                double revenue = static_cast<double>(admobData->valueMicros) / 1000000.0;
                if (revenue < 0) revenue = 0;
                logAutoAdEvents(adStatus, adFormat, placeholderName, subplaceholder, revenue, "Admob");
                // The ad unit is sent as the fixed text "N.A"; the MAX path passes the real
                // identifier when it has one.
                if (auto type = TrackedType(adFormat); type && client())
                    client()->trackAdEvent(*type, "Admob", "N.A", placeholderName, revenue);
                break;
            }
            default:
                break;
        }
    } catch (const std::exception& e) {
        VardenixLog::logWarning(kPlace, std::string("Error in BB logAdmobData ") + e.what());
    }
}

void ByteBrewHelper::logAutoAdEvents(FirebaseManager::AdStatus adStatus, FirebaseManager::AdFormats adFormat,
                                     const std::string& placeholderName, const std::string& subplaceholder,
                                     double revenue, const std::string& network) {
    try {
        // This tests the client but not the layer's switches, which both callers above have
        // already checked.
        if (!isByteBrewInitialized()) {
            VardenixLog::logWarning(kPlace, "ByteBrew has issues cannot log Ad event.");
            return;
        }
        const bool paid = adStatus == FirebaseManager::AdStatus::AdPaid;
        const std::string formatName = AdFormatName(adFormat);
        // Only a paid ad raises the three counts; other statuses report them as they stand. If two
        // paid ads are stored, the next paid one sends and stores 3, and a failure after it also
        // reports 3. The counts are raised before the event is sent.
        const int adCount = paid ? NextAdCount() : Stored("m_AdCount");
        const int typeCount = paid ? NextAdTypeCount(adFormat) : Stored("m_AdTypeCount_" + formatName);
        const int placeCount =
            paid ? NextAdPlacementCount(placeholderName) : Stored("m_AdPlacementCount_" + placeholderName);

        const SessionFigures s = Session(engine());
        Params p{{"AdPlacement", placeholderName},
                 {"SubAdPlacement", subplaceholder},
                 {"AdFormat", formatName},
                 {"AdCount", Num(adCount)},
                 {"AdTypeCount", Num(typeCount)},
                 {"AdPlacementCount", Num(placeCount)},
                 {"LevelNumber", Num(currentLevelNumber)},
                 {"LevelType", currentLevelType},
                 {"SessionCount", s.sessionCount},
                 {"SessionTime", s.sessionTime},
                 {"UserPlaytime", s.userPlaytime},
                 {"Currency", ""},
                 {"CurrencyBalance", "0"},
                 {"CurrentDay", s.currentDay}};
        if (paid) {
            // eCPM is the revenue scaled to a thousand impressions: 0.0025 for one ad gives
            // "2.5000" here and "0.002500" as Revenue, whose six decimals keep single micros
            // visible.
            p.emplace_back("eCPM", InvariantFormat::Fixed(revenue * 1000.0, 4));
            p.emplace_back("Revenue", InvariantFormat::Fixed(revenue, 6));
            p.emplace_back("Network", network);
        } else if (adStatus == FirebaseManager::AdStatus::AdFailedToShowIsNull) {
            p.emplace_back("AdFailedReason", "AdIsNull");
        } else if (adStatus == FirebaseManager::AdStatus::AdFailedToShow) {
            // The reason is read from the Vardenix object at this moment, so it must be set there
            // before the failure is logged.
            Vardenix* v = Vardenix::Instance();
            p.emplace_back("AdFailedReason", v ? v->AdFailedReason : std::string("N.A"));
        }
        const std::string name = AdStatusName(adStatus);
        if (services::bytebrew::Client* c = client()) c->newCustomEvent(name, p);
        VardenixLog::logHiddenWarnings(kSummaryPlace, Summary("[ByteBrew] Ad Event", name, p));
    } catch (const std::exception& e) {
        VardenixLog::logWarning(kPlace, std::string("Error in BB logAutoAdEvents ") + e.what());
    }
}

void ByteBrewHelper::LogAdShowRequestedData(FirebaseManager::AdFormats adFormat,
                                            const std::string& placeholderName,
                                            const std::string& subplaceholder,
                                            const std::string& AdPlatform) {
    try {
        const bool on = LayerByteBrewOn();
        const bool revToBB = FirebaseManager::Instance().SendRevDataToBB;
        if (!on || !revToBB) {
            VardenixLog::logWarning(kPlace, "Cannot Log AdmobData to BB Either BB is Disabled " +
                                                TrueFalse(on) + " or Rev Data to BB is Disabled " +
                                                TrueFalse(revToBB));
            return;
        }
        // Unlike the other ad methods, this one gives up without a warning of its own when the
        // client is not ready.
        if (!isByteBrewInitialized()) return;
        Vardenix* v = Vardenix::Instance();
        const std::string formatName = AdFormatName(adFormat);
        // This event has its own key names, Placeholder and LevelNo, where logAutoAdEvents uses
        // AdPlacement and LevelNumber. The sub-placeholder appears in the log line below but not
        // among the parameters, and no counter is touched.
        const Params p{{"Placeholder", placeholderName},
                       {"LevelNo", Num(currentLevelNumber)},
                       {"AdPlatform", AdPlatform},
                       {"LevelType", currentLevelType},
                       {"CurrentDay", Num(v ? v->UserDayPlayingTheGame : 0)},
                       {"AdFormat", formatName}};
        if (services::bytebrew::Client* c = client()) c->newCustomEvent("ShowAdRequested", p);
        VardenixLog::log(kPlace,
                         "BB LogShowAdRequestedData Log Successful for ByteBrew for AdStatus ShowAdRequested"
                         ": Placeholder: " +
                             placeholderName + ": SubPlaceholder: " + subplaceholder +
                             ": Format: " + formatName);
    } catch (const std::exception& e) {
        VardenixLog::logWarning(kPlace, std::string("Error in BB LogShowAdRequestedData ") + e.what());
    }
}

// ---------------------------------------------------------------- currency

void ByteBrewHelper::LogCurrencySource(const std::string& currencyName, int currencyBalance, int amount,
                                       Vardenix::CurrencySourceType sourceType, const std::string& source,
                                       const std::string& offerId, Vardenix::OfferType offerType) {
    try {
        // All three counts go up on every call, whatever the source type. This happens before
        // SendByteBrewEvent applies its checks, so an event refused there has still been counted.
        const int offers = NextOfferInteractionCount();
        const int offerTypes = NextOfferTypeInteractionCount(offerType);
        const int offerIds = NextOfferIdInteractionCount(offerId);
        const SessionFigures s = Session(engine());
        // The level count is only read, and the level number and type come from the last
        // progression event, so a source earned between levels is credited to the level just
        // logged.
        SendByteBrewEvent("CurrencySource", {{"LevelCount", Num(Stored(LEVEL_COUNT_KEY))},
                                             {"LevelType", currentLevelType},
                                             {"SessionCount", s.sessionCount},
                                             {"SessionTime", s.sessionTime},
                                             {"UserPlaytime", s.userPlaytime},
                                             {"Currency", currencyName},
                                             {"CurrencyBalance", Num(currencyBalance)},
                                             {"Amount", Num(amount)},
                                             {"SourceType", CurrencySourceTypeName(sourceType)},
                                             {"Source", source},
                                             {"OfferID", offerId},
                                             {"OfferType", OfferTypeName(offerType)},
                                             {"OfferInteractionCount", Num(offers)},
                                             {"OfferTypeInteractionCount", Num(offerTypes)},
                                             {"OfferIDInteractionCount", Num(offerIds)},
                                             {"LevelNo", Num(currentLevelNumber)},
                                             {"CurrentDay", s.currentDay}});
    } catch (const std::exception& e) {
        VardenixLog::logWarning(kPlace, std::string("Error in BB LogCurrencySource: ") + e.what());
    }
}

void ByteBrewHelper::LogCurrencySink(const std::string& currencyName, int currencyBalance, int amount,
                                     Vardenix::SinkType sink) {
    try {
        // As with sources, the count is raised before the checks in SendByteBrewEvent and stays
        // raised if the event is refused.
        const int sinks = NextSinkInteractionCount(sink);
        const SessionFigures s = Session(engine());
        // The balance and amount are sent exactly as the caller gives them; nothing here subtracts
        // one from the other or checks their sign.
        SendByteBrewEvent("CurrencySink", {{"LevelCount", Num(Stored(LEVEL_COUNT_KEY))},
                                           {"LevelNo", Num(currentLevelNumber)},
                                           {"LevelType", currentLevelType},
                                           {"SessionCount", s.sessionCount},
                                           {"SessionTime", s.sessionTime},
                                           {"UserPlaytime", s.userPlaytime},
                                           {"Currency", currencyName},
                                           {"CurrencyBalance", Num(currencyBalance)},
                                           {"Amount", Num(amount)},
                                           {"Sink", SinkTypeName(sink)},
                                           {"SinkInteractionCount", Num(sinks)},
                                           {"CurrentDay", s.currentDay}});
    } catch (const std::exception& e) {
        VardenixLog::logWarning(kPlace, std::string("Error in BB LogCurrencySink: ") + e.what());
    }
}

// The common exit for currency events, with both checks in one place: the layer's switch, then the
// client's readiness. An event that fails either one is dropped with a warning that names it, not
// queued.
void ByteBrewHelper::SendByteBrewEvent(const std::string& eventName, const Params& eventParams) {
    try {
        if (!LayerByteBrewOn()) {
            VardenixLog::logWarning(kPlace, "Bytebrew is DISABLED. " + eventName);
            return;
        }
        if (!isByteBrewInitialized()) {
            VardenixLog::logWarning(kPlace, "ByteBrew not ready, cannot log " + eventName + ".");
            return;
        }
        if (services::bytebrew::Client* c = client()) {
            // An empty list goes to the overload that takes the name alone.
            if (eventParams.empty())
                c->newCustomEvent(eventName);
            else
                c->newCustomEvent(eventName, eventParams);
        }
        VardenixLog::logHiddenWarnings(kPlace, Summary("[ByteBrew] Event", eventName, eventParams));
    } catch (const std::exception& e) {
        VardenixLog::logWarning(kPlace, "Error in BB SendByteBrewEvent: " + std::string(e.what()));
    }
}
