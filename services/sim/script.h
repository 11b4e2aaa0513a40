#pragma once
// Scripts shared by the simulated services: what an initialisation, a load or a show does, queued per
// call with a default for when the queue runs dry, and looked up per ad kind and unit.
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "services/sim/scheduler.h"

namespace services::sim {

enum class AdKind { AppOpen, Interstitial, Rewarded, RewardedInterstitial, Banner, MRec };
std::string AdKindName(
    AdKind kind);  // "appOpen", "interstitial", "rewarded", "rewardedInterstitial", "banner", "mrec"
std::optional<AdKind> AdKindFromName(std::string_view name);

// How a query such as canShowAd answers: as the real client would, fixed true or false, or by throwing.
struct Answer {
    enum class Kind { Real, True, False, Throw };
    Kind kind = Kind::Real;
    std::string error;

    static Answer Real() { return {}; }
    static Answer True() { return {Kind::True, {}}; }
    static Answer False() { return {Kind::False, {}}; }
    static Answer Throw(std::string message) { return {Kind::Throw, std::move(message)}; }
    // Applies the answer to what the client would say; throws std::runtime_error for Throw.
    bool apply(bool real) const;
};

// A values queue: each take() uses the next queued value, or the default once the queue is empty.
template <class T>
class OutcomeQueue {
  public:
    OutcomeQueue() = default;
    explicit OutcomeQueue(T fallback) : fallback_(std::move(fallback)) {}
    void push(T value) { queue_.push_back(std::move(value)); }
    void setDefault(T value) { fallback_ = std::move(value); }
    const T& fallback() const { return fallback_; }
    void clear() { queue_.clear(); }
    size_t queued() const { return queue_.size(); }
    T take() {
        if (queue_.empty()) return fallback_;
        T v = std::move(queue_.front());
        queue_.pop_front();
        return v;
    }

  private:
    std::deque<T> queue_;
    T fallback_{};
};

struct InitOutcome {
    enum class Kind { Success, Failure };
    Kind kind = Kind::Success;
    Delivery delivery = Delivery::AfterSeconds(0.1);
    int code = 0;  // a failure's code where the client reports one
    std::string message;

    static InitOutcome Success(Delivery d = Delivery::AfterSeconds(0.1)) { return {Kind::Success, d, 0, {}}; }
    static InitOutcome Failure(Delivery d = Delivery::AfterSeconds(0.1), int code = 1,
                               std::string message = "") {
        return {Kind::Failure, d, code, std::move(message)};
    }
    static InitOutcome Never() { return {Kind::Success, Delivery::Never(), 0, {}}; }
};

// One step of an ad's life on screen (or, for banners, after a load).
struct ShowStep {
    enum class Kind { Opened, Impression, Paid, Reward, Click, Closed, FailedToShow };
    Kind kind = Kind::Opened;
    double delay = 0;  // seconds after the previous step (the first: after the show call)
    // Paid: the value in currency units (AdMob gets micros of it, MAX the dollars as they are).
    double value = 0;
    std::string currency = "USD";
    int precision = 3;  // AdMob precision type
    // Reward: its type and amount; `rewardAbsent` delivers the reward callback without a reward object.
    std::string rewardType = "coins";
    double rewardAmount = 1;
    bool rewardAbsent = false;
    // FailedToShow: the error, or none.
    std::optional<int> errorCode;
    std::string errorMessage;

    static std::optional<Kind> KindFromName(std::string_view name);
};
std::string StepKindName(ShowStep::Kind kind);

// Steps that fall due together, delivered in order by one scheduled item.
struct StepGroup {
    double at;  // seconds after the start
    std::vector<ShowStep> steps;
};
std::vector<StepGroup> GroupSteps(const std::vector<ShowStep>& steps);
// When a group `at` seconds after the start is delivered in a script of the given mode.
Delivery StepDelivery(Delivery::Mode mode, double at);

struct ShowScript {
    std::vector<ShowStep> steps;
    // Frame: each step from the frame hook once due; Inline: steps due at once run inside show();
    // Thread: from a background thread.
    Delivery::Mode mode = Delivery::Mode::Frame;

    ShowScript& opened(double delay = 0);
    ShowScript& impression(double delay = 0);
    ShowScript& paid(double value, std::string currency = "USD", double delay = 0);
    ShowScript& reward(double delay = 0, std::string type = "coins", double amount = 1);
    ShowScript& rewardWithoutObject(double delay = 0);
    ShowScript& click(double delay = 0);
    ShowScript& closed(double delay = 0);
    ShowScript& failed(int code, std::string message, double delay = 0);
    ShowScript& failedWithoutError(double delay = 0);
    ShowScript& inCall() {
        mode = Delivery::Mode::Inline;
        return *this;
    }
    ShowScript& onThread() {
        mode = Delivery::Mode::Thread;
        return *this;
    }

    // Opened, impression, paid `value`, closed after `closeAfter` seconds.
    static ShowScript Standard(double value = 0.001, double closeAfter = 2.0);
    // As Standard, with the reward before or after the close.
    static ShowScript Rewarded(bool rewardBeforeClose = true, double value = 0.002, double closeAfter = 5.0);
    static ShowScript FailToShow(std::optional<int> code = 0, std::string message = "Internal error.");
    static ShowScript Nothing() { return {}; }
};

struct LoadOutcome {
    enum class Kind { Success, Error, NoFill, Never };
    Kind kind = Kind::Success;
    Delivery delivery = Delivery::AfterSeconds(0.5);
    int errorCode = 0;
    std::string errorMessage;
    // What a loaded ad reports.
    std::string networkName;       // empty: the network's own name
    std::string adapterClassName;  // AdMob response information
    std::optional<std::string> adapterClassNameError;
    double revenue = 0;             // MAX ad information of the loaded ad
    std::optional<Answer> canShow;  // AdMob: overrides the kind's answer for this ad
    std::optional<Answer> destroy;
    // Banners: what follows a successful load (impressions, paid events, clicks), timed from the load.
    std::vector<ShowStep> afterLoad;

    static LoadOutcome Success(double latency = 0.5) { return Loaded(Delivery::AfterSeconds(latency)); }
    static LoadOutcome Loaded(Delivery d);
    static LoadOutcome Error(int code, std::string message, double latency = 0.5);
    static LoadOutcome NoFill(double latency = 0.5);
    static LoadOutcome Never();
    // What a load becomes without a network: an error, answered when the scripted one would have been
    // (a load scripted never to answer times out after half a second).
    static LoadOutcome Offline(const LoadOutcome& scripted, int code, std::string message);
};

// Queues per ad kind and unit. A unit's queue is used first, then its default, then the kind's queue,
// then the kind's default, then the network's default.
template <class T>
class KindScripts {
  public:
    explicit KindScripts(T networkDefault) : networkDefault_(std::move(networkDefault)) {}

    void push(AdKind kind, T value, const std::string& unit = "") {
        std::lock_guard lock(mutex_);
        slot(kind, unit).queue.push_back(std::move(value));
    }
    void setDefault(AdKind kind, T value, const std::string& unit = "") {
        std::lock_guard lock(mutex_);
        slot(kind, unit).fallback = std::move(value);
    }
    void setNetworkDefault(T value) {
        std::lock_guard lock(mutex_);
        networkDefault_ = std::move(value);
    }
    void clear() {
        std::lock_guard lock(mutex_);
        slots_.clear();
    }
    T take(AdKind kind, const std::string& unit) {
        std::lock_guard lock(mutex_);
        if (auto it = slots_.find({kind, unit}); it != slots_.end() && !unit.empty()) {
            if (auto v = it->second.next()) return *v;
        }
        if (auto it = slots_.find({kind, ""}); it != slots_.end()) {
            if (auto v = it->second.next()) return *v;
        }
        return networkDefault_;
    }

  private:
    struct Slot {
        std::deque<T> queue;
        std::optional<T> fallback;
        std::optional<T> next() {
            if (!queue.empty()) {
                T v = std::move(queue.front());
                queue.pop_front();
                return v;
            }
            return fallback;
        }
    };
    Slot& slot(AdKind kind, const std::string& unit) { return slots_[{kind, unit}]; }

    std::mutex mutex_;
    std::map<std::pair<AdKind, std::string>, Slot> slots_;
    T networkDefault_;
};

// The load scripts of a network, with the helpers tests reach for.
class LoadScripts : public KindScripts<LoadOutcome> {
  public:
    LoadScripts() : KindScripts<LoadOutcome>(LoadOutcome::Success()) {}
    // `times` errors, then one success; later loads go by the defaults again.
    void failThenSucceed(AdKind kind, int times, int code, const std::string& message,
                         const std::string& unit = "", double latency = 0.5);
    void alwaysNoFill(AdKind kind, const std::string& unit = "", double latency = 0.5);
};

using ShowScripts = KindScripts<ShowScript>;

}  // namespace services::sim
