/*
 * Answers four kinds of system prompt from scripts: consent forms, tracking permission, in-app
 * review and notifications. The prompts that report to a callback share one pattern: record the
 * call, take an outcome under mutex_, then hand the answer to the scheduler with the outcome's
 * delivery. Where an answer changes state, the scheduled step does so first and returns the
 * caller's callback as a follow-up, so the callback finds the new state and runs without the lock.
 * Order matters in places: a consent form needs a successful update first, a review launch needs
 * an info from an earlier request, and a notification needs its channel registered.
 */
#include "services/sim/prompt_sims.h"

#include <stdexcept>

#include "engine/log.h"

namespace services::sim {

namespace {
// No error becomes an explicit null, so the key is still present in the record.
Json ErrorJson(const std::optional<ump::FormError>& e) {
    if (!e) return nullptr;
    return Json{{"code", e->errorCode}, {"message", e->message}};
}
}  // namespace

// ---------------------------------------------------------------- consent

ConsentSim::ConsentSim(std::shared_ptr<SimContext> context) : context_(std::move(context)) {}
ConsentSim::~ConsentSim() {
    // Scheduled steps capture this; cancelling them here keeps them from running on a destroyed
    // object.
    context_->scheduler().cancel(this);
}

// Changes nothing at once: the status and the right to request ads follow when the next successful
// update is delivered.
void ConsentSim::setFormRequired(bool required) {
    std::lock_guard lock(mutex_);
    formRequired_ = required;
}
void ConsentSim::setUpdate(ConsentUpdateOutcome outcome) {
    std::lock_guard lock(mutex_);
    update_.setDefault(std::move(outcome));
}
void ConsentSim::queueUpdate(ConsentUpdateOutcome outcome) {
    std::lock_guard lock(mutex_);
    update_.push(std::move(outcome));
}
void ConsentSim::setForm(ConsentFormOutcome outcome) {
    std::lock_guard lock(mutex_);
    form_.setDefault(std::move(outcome));
}
void ConsentSim::queueForm(ConsentFormOutcome outcome) {
    std::lock_guard lock(mutex_);
    form_.push(std::move(outcome));
}
std::optional<ump::ConsentRequestParameters> ConsentSim::lastParameters() const {
    std::lock_guard lock(mutex_);
    return parameters_;
}
int ConsentSim::formsShown() const {
    std::lock_guard lock(mutex_);
    return formsShown_;
}

// The outcome is fixed when the call is made, but the consent state changes when it is delivered.
// Until then getConsentStatus and canRequestAds give the earlier values.
void ConsentSim::update(const ump::ConsentRequestParameters& parameters,
                        std::function<void(const std::optional<ump::FormError>&)> onConsentInfoUpdated) {
    context_->record("consent", "update",
                     Json{{"tagForUnderAgeOfConsent", parameters.tagForUnderAgeOfConsent}});
    ConsentUpdateOutcome outcome;
    {
        std::lock_guard lock(mutex_);
        parameters_ = parameters;
        // Taken before the network check, so an offline update uses up a queued outcome as well.
        outcome = update_.take();
    }
    // Without a network the consent information cannot be updated.
    if (!context_->online()) outcome.error = ump::FormError{2, "Error making request."};
    context_->scheduler().schedule(
        this, outcome.delivery, [this, outcome, cb = std::move(onConsentInfoUpdated)]() {
            // A failed update leaves the earlier status and ad permission as they were. On success
            // formRequired_ is read here, so a change made between the call and its delivery still
            // counts: true gives Required and no ads, false gives NotRequired and ads allowed.
            if (!outcome.error) {
                std::lock_guard lock(mutex_);
                status_ = formRequired_ ? ump::ConsentStatus::Required : ump::ConsentStatus::NotRequired;
                canRequestAds_ = !formRequired_;
            }
            // The lock's scope has ended by this point. The mutex is not recursive, so a callback
            // that asks for the status would deadlock if it ran under it.
            return std::function<void()>([cb, error = outcome.error] {
                if (cb) cb(error);
            });
        });
}

// Shows a form just when an earlier update, or a previous form, left the status at Required.
// Otherwise it reports completion without an error and without counting a form.
void ConsentSim::loadAndShowConsentFormIfRequired(
    std::function<void(const std::optional<ump::FormError>&)> onDismissed) {
    context_->record("consent", "loadAndShowConsentFormIfRequired");
    ConsentFormOutcome outcome;
    bool required;
    {
        std::lock_guard lock(mutex_);
        required = status_ == ump::ConsentStatus::Required;
        // A scripted form outcome is taken only when a form is due, so calls that need no form
        // leave the queue untouched.
        if (required) outcome = form_.take();
    }
    if (!required) {
        // Even with nothing to show, the callback goes through the scheduler, so callers get the
        // same asynchronous order in both cases.
        context_->scheduler().post(this, Delivery::NextFrame(), [cb = std::move(onDismissed)] {
            if (cb) cb(std::nullopt);
        });
        return;
    }
    context_->scheduler().schedule(this, outcome.delivery, [this, outcome, cb = std::move(onDismissed)]() {
        {
            std::lock_guard lock(mutex_);
            ++formsShown_;
            // After an error the status stays Required, so a further call tries the form again.
            // The same happens when statusAfter is itself Required.
            if (!outcome.error) {
                status_ = outcome.statusAfter;
                canRequestAds_ = outcome.canRequestAdsAfter;
            }
        }
        context_->record("consent", "formDismissed", Json{{"error", ErrorJson(outcome.error)}});
        return std::function<void()>([cb, error = outcome.error] {
            if (cb) cb(error);
        });
    });
}

bool ConsentSim::canRequestAds() {
    context_->record("consent", "canRequestAds");
    std::lock_guard lock(mutex_);
    return canRequestAds_;
}

ump::ConsentStatus ConsentSim::getConsentStatus() {
    context_->record("consent", "getConsentStatus");
    std::lock_guard lock(mutex_);
    return status_;
}

// ---------------------------------------------------------------- tracking

TrackingSim::TrackingSim(std::shared_ptr<SimContext> context) : context_(std::move(context)) {}
TrackingSim::~TrackingSim() {
    context_->scheduler().cancel(this);
}

void TrackingSim::setAnswer(TrackingOutcome outcome) {
    std::lock_guard lock(mutex_);
    answers_.setDefault(outcome);
}
void TrackingSim::queueAnswer(TrackingOutcome outcome) {
    std::lock_guard lock(mutex_);
    answers_.push(outcome);
}

// Reports what the last valid answer stored; asking does not prompt or take an outcome.
att::AuthorizationStatus TrackingSim::getTrackingAuthorizationStatus() {
    context_->record("tracking", "getTrackingAuthorizationStatus");
    std::lock_guard lock(mutex_);
    return status_;
}

// The outcome is taken at the call, so changing the script afterwards does not affect a request
// that is already waiting.
void TrackingSim::requestTrackingAuthorization(std::function<void(int status)> onStatus) {
    context_->record("tracking", "requestTrackingAuthorization");
    TrackingOutcome outcome;
    {
        std::lock_guard lock(mutex_);
        outcome = answers_.take();
    }
    context_->scheduler().schedule(this, outcome.delivery, [this, outcome, cb = std::move(onStatus)]() {
        // Only 0 to 3 are stored as a status. With 7 or -1 the stored status keeps its earlier
        // value, while the callback still gets the raw number, so a caller's handling of
        // unexpected codes can be exercised.
        if (outcome.status >= 0 && outcome.status <= 3) {
            std::lock_guard lock(mutex_);
            status_ = static_cast<att::AuthorizationStatus>(outcome.status);
        }
        return std::function<void()>([cb, status = outcome.status] {
            if (cb) cb(status);
        });
    });
}

// ---------------------------------------------------------------- review

ReviewSim::ReviewSim(std::shared_ptr<SimContext> context) : context_(std::move(context)) {}
ReviewSim::~ReviewSim() {
    context_->scheduler().cancel(this);
}

void ReviewSim::setRequest(ReviewOutcome outcome) {
    std::lock_guard lock(mutex_);
    request_.setDefault(outcome);
}
void ReviewSim::queueRequest(ReviewOutcome outcome) {
    std::lock_guard lock(mutex_);
    request_.push(outcome);
}
void ReviewSim::setLaunch(ReviewOutcome outcome) {
    std::lock_guard lock(mutex_);
    launch_.setDefault(outcome);
}
void ReviewSim::queueLaunch(ReviewOutcome outcome) {
    std::lock_guard lock(mutex_);
    launch_.push(outcome);
}
int ReviewSim::launches() const {
    std::lock_guard lock(mutex_);
    return launches_;
}

// On success it issues an info with a fresh id and remembers it, which is what launchReviewFlow
// later checks. On failure the callback gets a null info along with the code.
void ReviewSim::requestReviewFlow(
    std::function<void(std::shared_ptr<const review::PlayReviewInfo>, review::ReviewErrorCode)> done) {
    context_->record("review", "requestReviewFlow");
    ReviewOutcome outcome;
    {
        std::lock_guard lock(mutex_);
        outcome = request_.take();
    }
    context_->scheduler().schedule(this, outcome.delivery, [this, outcome, done = std::move(done)]() {
        std::shared_ptr<const review::PlayReviewInfo> info;
        if (outcome.code == review::ReviewErrorCode::NoError) {
            std::lock_guard lock(mutex_);
            auto made = std::make_shared<review::PlayReviewInfo>();
            // Ids are given out when the answer is delivered, so with two requests pending the one
            // answered first gets the lower id.
            made->id = nextInfo_++;
            issued_.insert(made->id);
            info = made;
        }
        return std::function<void()>([done, info, code = outcome.code] {
            if (done) done(info, code);
        });
    });
}

// Accepts an info once, and only if this object issued it. A null, unknown or already used info is
// answered on the next frame with ErrorLaunchingFlow and leaves the launch script untouched.
void ReviewSim::launchReviewFlow(std::shared_ptr<const review::PlayReviewInfo> info,
                                 std::function<void(review::ReviewErrorCode)> done) {
    context_->record("review", "launchReviewFlow", Json{{"info", info ? Json(info->id) : Json(nullptr)}});
    ReviewOutcome outcome;
    {
        std::lock_guard lock(mutex_);
        if (!info || !issued_.count(info->id) || used_.count(info->id)) {
            outcome = {review::ReviewErrorCode::ErrorLaunchingFlow, Delivery::NextFrame()};
        } else {
            // Marked as used before the outcome is known, so a launch scripted to fail also spends
            // its info and a retry needs a new request.
            used_.insert(info->id);
            outcome = launch_.take();
            // Counted at the call, so launches() may rise before the callback has run.
            if (outcome.code == review::ReviewErrorCode::NoError) ++launches_;
        }
    }
    // The state is already settled, so a plain post of the callback is enough here, with no
    // follow-up step.
    context_->scheduler().post(this, outcome.delivery, [done = std::move(done), code = outcome.code] {
        if (done) done(code);
    });
}

// ---------------------------------------------------------------- notifications

NotificationsSim::NotificationsSim(std::shared_ptr<SimContext> context) : context_(std::move(context)) {}
NotificationsSim::~NotificationsSim() {
    context_->scheduler().cancel(this);
}

// Changes the permission directly, without counting a request.
void NotificationsSim::setPermission(const std::string& permission, bool granted) {
    std::lock_guard lock(mutex_);
    if (granted)
        granted_.insert(permission);
    else
        granted_.erase(permission);
}
// Applies to requests made from here on; a pending one carries the answer and delivery it was made
// with.
void NotificationsSim::setPermissionAnswer(bool grant, Delivery delivery) {
    std::lock_guard lock(mutex_);
    grantOnRequest_ = grant;
    answerDelivery_ = delivery;
}
void NotificationsSim::setCancelThrows(std::optional<std::string> message) {
    std::lock_guard lock(mutex_);
    cancelThrows_ = std::move(message);
}
std::map<std::string, notifications::Channel> NotificationsSim::channels() const {
    std::lock_guard lock(mutex_);
    return channels_;
}
std::map<int, NotificationsSim::Scheduled> NotificationsSim::scheduled() const {
    std::lock_guard lock(mutex_);
    return scheduled_;
}
int NotificationsSim::permissionRequests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}
int NotificationsSim::cancelAllCalls() const {
    std::lock_guard lock(mutex_);
    return cancels_;
}

bool NotificationsSim::hasPermission(const std::string& permission) {
    context_->record("notifications", "hasPermission", Json{{"permission", permission}});
    std::lock_guard lock(mutex_);
    return granted_.count(permission) > 0;
}

// There is no callback: a caller learns the result by asking hasPermission after the answer has
// been delivered. Until then the permission reads as before.
void NotificationsSim::requestPermission(const std::string& permission) {
    context_->record("notifications", "requestPermission", Json{{"permission", permission}});
    bool grant;
    Delivery delivery;
    {
        std::lock_guard lock(mutex_);
        ++requests_;
        grant = grantOnRequest_;
        delivery = answerDelivery_;
    }
    context_->scheduler().schedule(this, delivery, [this, permission, grant]() -> std::function<void()> {
        std::lock_guard lock(mutex_);
        // A refusal adds nothing, and it does not withdraw a permission granted earlier;
        // setPermission does that.
        if (grant) granted_.insert(permission);
        return {};
    });
}

void NotificationsSim::registerChannel(const notifications::Channel& c) {
    context_->record("notifications", "registerChannel",
                     Json{{"id", c.id},
                          {"name", c.name},
                          {"description", c.description},
                          {"importance", notifications::ImportanceName(c.importance)},
                          {"group", c.group},
                          {"canShowBadge", c.canShowBadge},
                          {"enableLights", c.enableLights},
                          {"enableVibration", c.enableVibration},
                          {"canBypassDnd", c.canBypassDnd}});
    std::lock_guard lock(mutex_);
    // Registering an id again replaces the earlier channel.
    channels_[c.id] = c;
}

void NotificationsSim::cancelAllNotifications() {
    context_->record("notifications", "cancelAllNotifications");
    std::lock_guard lock(mutex_);
    // Counted before the possible throw, so failed attempts are included. A throw also skips the
    // clear, leaving the scheduled notifications in place; the lock is released as the exception
    // leaves.
    ++cancels_;
    if (cancelThrows_) throw std::runtime_error(*cancelThrows_);
    scheduled_.clear();
}

void NotificationsSim::sendNotification(const notifications::Notification& n, const std::string& channelId,
                                        int id) {
    context_->record("notifications", "sendNotification",
                     Json{{"title", n.title},
                          {"text", n.text},
                          {"fireTime", n.fireTime.ToString()},
                          {"repeatIntervalSeconds",
                           n.repeatIntervalSeconds ? Json(*n.repeatIntervalSeconds) : Json(nullptr)},
                          {"channelId", channelId},
                          {"id", id}});
    std::lock_guard lock(mutex_);
    // The channel has to be registered before the send. Otherwise the notification is dropped with
    // a warning, not an exception, and an entry already stored under the same id stays.
    if (!channels_.count(channelId)) {
        engine::Log::Warning("Notifications: channel '" + channelId + "' is not registered; notification " +
                             std::to_string(id) + " dropped");
        return;
    }
    // The permission is noted as it stands at the time of sending. Without it the notification is
    // still stored, marked as not permitted, and a later grant does not change that mark.
    const bool permitted = granted_.count(notifications::kPostNotificationsPermission) > 0;
    // Keyed by id, so sending id 5 twice leaves one entry, the second.
    scheduled_[id] = Scheduled{n, channelId, id, permitted};
}

}  // namespace services::sim
