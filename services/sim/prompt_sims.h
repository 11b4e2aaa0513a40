/*
 * Four classes implement the app's client interfaces, so the app's calls land here and the answers
 * come from outcomes handed in beforehand through the set and queue methods. An outcome pairs what
 * is answered with a Delivery, which decides when and on which thread the answer arrives. Each
 * class shares one SimContext and keeps its own state beside its own mutex. With nothing scripted,
 * the defaults describe a willing user: consent obtained, tracking authorized, reviews without
 * error and notification permission granted on request.
 */
#pragma once
// Simulated clients that stand between the app and the user: the consent form, the tracking
// permission, the store review flow and local notifications.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "services/consent.h"
#include "services/notifications.h"
#include "services/review.h"
#include "services/sim/recorder.h"
#include "services/sim/script.h"
#include "services/tracking.h"

namespace services::sim {

// An empty error stands for a successful update. AfterSeconds also asks for one frame, so the
// default answer comes from a frame hook at least one frame and 0.3 real seconds after the call.
struct ConsentUpdateOutcome {
    std::optional<ump::FormError> error;
    Delivery delivery = Delivery::AfterSeconds(0.3);
};

// What the user does with a form: the status and the ads permission it leaves.
struct ConsentFormOutcome {
    std::optional<ump::FormError> error;
    ump::ConsentStatus statusAfter = ump::ConsentStatus::Obtained;
    // Held apart from statusAfter, so a script can also pair Obtained with ads still refused.
    bool canRequestAdsAfter = true;
    Delivery delivery = Delivery::AfterSeconds(1.0);
};

class ConsentSim : public ump::Client {
  public:
    explicit ConsentSim(std::shared_ptr<SimContext> context);
    ~ConsentSim() override;

    // Whether a successful update finds a form required (status Required) or not (NotRequired).
    void setFormRequired(bool required);
    void setUpdate(ConsentUpdateOutcome outcome);
    void queueUpdate(ConsentUpdateOutcome outcome);
    void setForm(ConsentFormOutcome outcome);
    void queueForm(ConsentFormOutcome outcome);
    std::optional<ump::ConsentRequestParameters> lastParameters() const;
    int formsShown() const;

    void update(const ump::ConsentRequestParameters& parameters,
                std::function<void(const std::optional<ump::FormError>&)> onConsentInfoUpdated) override;
    void loadAndShowConsentFormIfRequired(
        std::function<void(const std::optional<ump::FormError>&)> onDismissed) override;
    bool canRequestAds() override;
    ump::ConsentStatus getConsentStatus() override;

  private:
    // Shared ownership keeps the scheduler, the recorder and the log alive for as long as this
    // simulator holds them.
    std::shared_ptr<SimContext> context_;
    // Mutable so that const getters can lock it too.
    mutable std::mutex mutex_;
    // False at the start, so a successful update reports NotRequired until setFormRequired(true)
    // is called.
    bool formRequired_ = false;
    OutcomeQueue<ConsentUpdateOutcome> update_{ConsentUpdateOutcome{}};
    OutcomeQueue<ConsentFormOutcome> form_{ConsentFormOutcome{}};
    // Starts empty, which lets lastParameters tell that no update has been asked for from an
    // update with default parameters.
    std::optional<ump::ConsentRequestParameters> parameters_;
    // The starting state grants nothing: the status is Unknown and canRequestAds_ is false.
    ump::ConsentStatus status_ = ump::ConsentStatus::Unknown;
    bool canRequestAds_ = false;
    int formsShown_ = 0;
};

struct TrackingOutcome {
    // A plain int, like the argument of the request's callback, so a script can also answer with a
    // number that AuthorizationStatus does not list.
    int status = static_cast<int>(att::AuthorizationStatus::Authorized);
    Delivery delivery = Delivery::AfterSeconds(0.5);
};

class TrackingSim : public att::Client {
  public:
    explicit TrackingSim(std::shared_ptr<SimContext> context);
    ~TrackingSim() override;
    void setAnswer(TrackingOutcome outcome);
    void queueAnswer(TrackingOutcome outcome);

    att::AuthorizationStatus getTrackingAuthorizationStatus() override;
    void requestTrackingAuthorization(std::function<void(int status)> onStatus) override;

  private:
    std::shared_ptr<SimContext> context_;
    mutable std::mutex mutex_;
    OutcomeQueue<TrackingOutcome> answers_{TrackingOutcome{}};
    // Kept as the enumeration that getTrackingAuthorizationStatus returns, while outcomes and the
    // callback carry an int.
    att::AuthorizationStatus status_ = att::AuthorizationStatus::NotDetermined;
};

// Serves both halves of the flow, the request and the launch, which are scripted separately.
struct ReviewOutcome {
    review::ReviewErrorCode code = review::ReviewErrorCode::NoError;
    Delivery delivery = Delivery::NextFrame();
};

class ReviewSim : public review::Client {
  public:
    explicit ReviewSim(std::shared_ptr<SimContext> context);
    ~ReviewSim() override;
    void setRequest(ReviewOutcome outcome);
    void queueRequest(ReviewOutcome outcome);
    void setLaunch(ReviewOutcome outcome);
    void queueLaunch(ReviewOutcome outcome);
    int launches() const;  // launches that reached the store's dialog

    void requestReviewFlow(
        std::function<void(std::shared_ptr<const review::PlayReviewInfo>, review::ReviewErrorCode)> done)
        override;
    // An info serves one launch; launching a used, foreign or null one fails with ErrorLaunchingFlow.
    void launchReviewFlow(std::shared_ptr<const review::PlayReviewInfo> info,
                          std::function<void(review::ReviewErrorCode)> done) override;

  private:
    std::shared_ptr<SimContext> context_;
    mutable std::mutex mutex_;
    OutcomeQueue<ReviewOutcome> request_{ReviewOutcome{}};
    // Launches take one real second by default, where a bare ReviewOutcome would answer on the
    // next frame.
    OutcomeQueue<ReviewOutcome> launch_{
        ReviewOutcome{review::ReviewErrorCode::NoError, Delivery::AfterSeconds(1.0)}};
    // Together with used_ this holds what the one-launch rule needs: which numbers were given out
    // and which of them are spent. Numbering starts at 1.
    std::set<int> issued_;
    std::set<int> used_;
    int nextInfo_ = 1;
    int launches_ = 0;
};

class NotificationsSim : public notifications::Client {
  public:
    struct Scheduled {
        notifications::Notification notification;
        std::string channelId;
        int id = 0;
        bool permitted = false;  // the app held the permission when it was scheduled
    };

    explicit NotificationsSim(std::shared_ptr<SimContext> context);
    ~NotificationsSim() override;

    void setPermission(const std::string& permission, bool granted);
    // What the user answers to a permission request, and when.
    void setPermissionAnswer(bool grant, Delivery delivery = Delivery::NextFrame());
    void setCancelThrows(std::optional<std::string> message);
    // This getter and scheduled() return copies, so a caller can walk the result while the app
    // goes on registering channels and sending notifications.
    std::map<std::string, notifications::Channel> channels() const;
    std::map<int, Scheduled> scheduled() const;
    int permissionRequests() const;
    int cancelAllCalls() const;

    bool hasPermission(const std::string& permission) override;
    void requestPermission(const std::string& permission) override;
    void registerChannel(const notifications::Channel& channel) override;
    void cancelAllNotifications() override;
    void sendNotification(const notifications::Notification& notification, const std::string& channelId,
                          int id) override;

  private:
    std::shared_ptr<SimContext> context_;
    mutable std::mutex mutex_;
    // Starts empty: no permission is held until setPermission or the answer to a request grants
    // it.
    std::set<std::string> granted_;
    bool grantOnRequest_ = true;
    Delivery answerDelivery_ = Delivery::NextFrame();
    std::optional<std::string> cancelThrows_;
    std::map<std::string, notifications::Channel> channels_;
    // Keyed by notification id, so there is at most one entry for an id.
    std::map<int, Scheduled> scheduled_;
    int requests_ = 0;
    int cancels_ = 0;
};

}  // namespace services::sim
