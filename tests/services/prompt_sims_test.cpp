/*
 * Checks the simulators of four services that put a question to the user: consent form, tracking
 * permission, store review and notifications. Each test queues or sets an outcome with its
 * delivery, makes the client call and advances simulated time until the callback has come. The
 * helpers of the fixtures turn these callbacks into values a test can compare. Several callbacks
 * write to local variables, so enough time has to run before those go out of scope.
 */
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/services/sim_fixture.h"

using namespace services;
using namespace services::sim;

namespace {

class ConsentSimTest : public services_test::SimFixture {
  protected:
    ump::Client& client() { return sims->consent(); }
    // The time stays at -1 until an answer comes; answered tells a success without error from no
    // answer at all.
    struct Answer {
        bool answered = false;
        std::optional<ump::FormError> error;
        double at = -1;
    };
    std::shared_ptr<Answer> Update(bool underAge = false) {
        // Shared between the caller and the callback, so the caller can look at it before the
        // answer arrives and again after.
        auto a = std::make_shared<Answer>();
        client().update({underAge}, [this, a](const std::optional<ump::FormError>& e) {
            a->answered = true;
            a->error = e;
            a->at = Now();
        });
        return a;
    }
    std::shared_ptr<Answer> Form() {
        auto a = std::make_shared<Answer>();
        client().loadAndShowConsentFormIfRequired([this, a](const std::optional<ump::FormError>& e) {
            a->answered = true;
            a->error = e;
            a->at = Now();
        });
        return a;
    }
};

TEST_F(ConsentSimTest, FormRequiredOrNotDecidesStatusAndAdsPermission) {
    struct Case {
        const char* name;
        bool required;
        // Holds the error, the status afterwards, whether ads may be requested, and the delivery.
        // An empty one stands for a user who consents, as the second case shows.
        ConsentFormOutcome form;
        ump::ConsentStatus statusAfterUpdate;
        ump::ConsentStatus statusAfterForm;
        bool canRequestAds;
        int formsShown;
    };
    const Case cases[] = {
        {"no form needed",
         false,
         {},
         ump::ConsentStatus::NotRequired,
         ump::ConsentStatus::NotRequired,
         true,
         0},
        {"form given consent", true, {}, ump::ConsentStatus::Required, ump::ConsentStatus::Obtained, true, 1},
        {"form closed, ads still refused",
         true,
         {std::nullopt, ump::ConsentStatus::Required, false, Delivery::AfterSeconds(1)},
         ump::ConsentStatus::Required,
         ump::ConsentStatus::Required,
         false,
         1},
        {"form error",
         true,
         {ump::FormError{5, "form unavailable"}, ump::ConsentStatus::Obtained, true,
          Delivery::AfterSeconds(1)},
         ump::ConsentStatus::Required,
         ump::ConsentStatus::Required,
         false,
         1},
    };
    // In the error case the form is scripted with Obtained and ads allowed, yet Required and false
    // are expected: an error must keep the rest of the outcome from being applied.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh simulator and context for each case, on the shared engine, so that status and
        // form count start anew.
        ConsentSim sim(std::make_shared<SimContext>(E()));
        sim.setFormRequired(c.required);
        sim.setForm(c.form);
        EXPECT_EQ(sim.getConsentStatus(), ump::ConsentStatus::Unknown);
        // Starts with an error in place, so the empty value checked below proves that the callback
        // ran and reported success.
        std::optional<ump::FormError> updateError{ump::FormError{}}, formError;
        sim.update({true}, [&](const auto& e) { updateError = e; });
        RunFor(1, 0.1);
        EXPECT_FALSE(updateError);
        EXPECT_EQ(sim.getConsentStatus(), c.statusAfterUpdate);
        // The callback is expected in each case, even when no form is needed and the shown count
        // stays 0.
        bool dismissed = false;
        sim.loadAndShowConsentFormIfRequired([&](const auto& e) {
            dismissed = true;
            formError = e;
        });
        RunFor(2, 0.1);
        EXPECT_TRUE(dismissed);
        EXPECT_EQ(formError.has_value(), c.form.error.has_value());
        EXPECT_EQ(sim.getConsentStatus(), c.statusAfterForm);
        EXPECT_EQ(sim.canRequestAds(), c.canRequestAds);
        EXPECT_EQ(sim.formsShown(), c.formsShown);
        EXPECT_TRUE(sim.lastParameters()->tagForUnderAgeOfConsent);
    }
}

TEST_F(ConsentSimTest, UpdateErrorsAndLateAnswers) {
    // The queue is served in order: the first update fails after 0.3 s, the second succeeds after
    // 6 s.
    sims->consent().queueUpdate({ump::FormError{2, "network"}, Delivery::AfterSeconds(0.3)});
    sims->consent().queueUpdate({std::nullopt, Delivery::AfterSeconds(6)});
    auto failed = Update();
    RunFor(1, 0.1);
    ASSERT_TRUE(failed->error);
    EXPECT_EQ(failed->error->message, "network");
    // A failed update leaves the status as it was before, so ads stay refused.
    EXPECT_EQ(client().getConsentStatus(), ump::ConsentStatus::Unknown);
    EXPECT_FALSE(client().canRequestAds());
    const double start = Now();
    auto late = Update();
    // Five seconds are too short for the 6 s answer and seven are enough; the stored time then
    // shows when it really came.
    RunFor(5, 0.1);
    EXPECT_FALSE(late->answered);
    RunFor(2, 0.1);
    EXPECT_TRUE(late->answered);
    // Time is added up in steps of 0.1, so a small rounding error is allowed for.
    EXPECT_NEAR(late->at - start, 6.0, 1e-6);
}

// A required form is set but no update is made, so the status is still unknown. The call has to
// answer without an error and show nothing.
TEST_F(ConsentSimTest, NoFormIsShownBeforeTheInformationSaysOne) {
    sims->consent().setFormRequired(true);
    auto form = Form();
    RunFor(0.1, 0.1);
    EXPECT_TRUE(form->answered);
    EXPECT_FALSE(form->error);
    EXPECT_EQ(sims->consent().formsShown(), 0);
}

class TrackingSimTest : public services_test::SimFixture {};

TEST_F(TrackingSimTest, AnswersCarryTheRawStatusWhenScripted) {
    auto& sim = sims->tracking();
    // 100 is not a known status. The callback gets the raw number, while the getter reports
    // NotDetermined.
    sim.queueAnswer({100, Delivery::AfterSeconds(0.5)});
    // Delivered on another thread, which is why the handler locks and the test joins the threads
    // before it reads the list.
    sim.queueAnswer({2, Delivery::OnThread(0.2)});
    std::vector<int> statuses;
    std::mutex m;
    auto ask = [&] {
        sim.requestTrackingAuthorization([&](int s) {
            std::lock_guard lock(m);
            statuses.push_back(s);
        });
    };
    ask();
    RunFor(1, 0.1);
    EXPECT_EQ(sim.getTrackingAuthorizationStatus(), att::AuthorizationStatus::NotDetermined);
    ask();
    RunFor(1, 0.1);
    sims->context().scheduler().joinThreads();
    EXPECT_EQ(statuses, (std::vector<int>{100, 2}));
    EXPECT_EQ(sim.getTrackingAuthorizationStatus(), att::AuthorizationStatus::Denied);
}

class ReviewSimTest : public services_test::SimFixture {
  protected:
    // Runs time itself, so the caller gets a finished result. The callback writes to locals by
    // reference, which is sound only if it arrives within these 0.2 s.
    std::shared_ptr<const review::PlayReviewInfo> Request(review::ReviewErrorCode* code = nullptr) {
        std::shared_ptr<const review::PlayReviewInfo> info;
        // Starts as an error so that a request without an answer does not read as a success.
        review::ReviewErrorCode got = review::ReviewErrorCode::ErrorRequestingFlow;
        sims->review().requestReviewFlow([&](auto i, review::ReviewErrorCode c) {
            info = i;
            got = c;
        });
        RunFor(0.2, 0.1);
        if (code) *code = got;
        return info;
    }
    std::optional<review::ReviewErrorCode> Launch(std::shared_ptr<const review::PlayReviewInfo> info) {
        // Stays empty if no answer comes within two seconds, which keeps silence apart from an
        // error code.
        std::optional<review::ReviewErrorCode> got;
        sims->review().launchReviewFlow(info, [&](review::ReviewErrorCode c) { got = c; });
        RunFor(2, 0.1);
        return got;
    }
};

// The first launch uses the info up; a second launch with it and one with a null info both fail,
// and neither is counted.
TEST_F(ReviewSimTest, AnInfoServesOneLaunch) {
    auto info = Request();
    ASSERT_TRUE(info);
    EXPECT_EQ(Launch(info), review::ReviewErrorCode::NoError);
    EXPECT_EQ(Launch(info), review::ReviewErrorCode::ErrorLaunchingFlow);
    EXPECT_EQ(Launch(nullptr), review::ReviewErrorCode::ErrorLaunchingFlow);
    EXPECT_EQ(sims->review().launches(), 1);
}

TEST_F(ReviewSimTest, RequestAndLaunchErrorsAsScripted) {
    sims->review().queueRequest({review::ReviewErrorCode::PlayStoreNotFound, Delivery::NextFrame()});
    review::ReviewErrorCode code;
    // Request writes the code whenever it is given a pointer, so the variable needs no initial
    // value.
    EXPECT_FALSE(Request(&code));
    EXPECT_EQ(review::ReviewErrorCodeName(code), "PlayStoreNotFound");
    sims->review().queueLaunch({review::ReviewErrorCode::ErrorLaunchingFlow, Delivery::AfterSeconds(0.5)});
    // The queued request error was used up by the first request, so this one gets a valid info and
    // the failure comes from the launch.
    auto info = Request();
    EXPECT_EQ(Launch(info), review::ReviewErrorCode::ErrorLaunchingFlow);
    EXPECT_EQ(sims->review().launches(), 0);
}

class NotificationsSimTest : public services_test::SimFixture {
  protected:
    notifications::Client& client() { return sims->notifications(); }
    notifications::Notification Note(const std::string& text, double hours) {
        notifications::Notification n;
        n.title = "Ironvale";
        n.text = text;
        // Set from the engine's local clock, not the machine's. 168 hours are 604800 seconds, so
        // that reminder falls a week later at the same time of day.
        n.fireTime = E().wallClock().LocalNow().AddSeconds(hours * 3600);
        return n;
    }
};

TEST_F(NotificationsSimTest, ChannelsPermissionAndScheduledReminders) {
    using notifications::kPostNotificationsPermission;
    EXPECT_FALSE(client().hasPermission(kPostNotificationsPermission));
    client().requestPermission(kPostNotificationsPermission);
    // The request call only asks; the permission changes with the next step.
    EXPECT_FALSE(client().hasPermission(kPostNotificationsPermission)) << "the user answers later";
    Step(1, 0.1);
    EXPECT_TRUE(client().hasPermission(kPostNotificationsPermission));

    // Sent before its channel exists, so it is dropped with a log line and no exception. The id
    // 1234 stays free for the reminders below.
    client().sendNotification(Note("early", 24), "DailyNotification", 1234);
    EXPECT_TRUE(log().Contains(
        "Notifications: channel 'DailyNotification' is not registered; notification 1234 dropped"));
    notifications::Channel channel;
    channel.id = "DailyNotification";
    channel.name = "DailyNotificationCH";
    channel.importance = notifications::Importance::High;
    client().registerChannel(channel);
    client().sendNotification(Note("day one", 24), "DailyNotification", 1234);
    client().sendNotification(Note("day seven", 168), "DailyNotification", 8910);
    // Reusing an id replaces the earlier reminder: three sends with the ids 1234, 8910 and 1234
    // leave two entries, and 1234 holds the last text.
    client().sendNotification(Note("day one again", 24), "DailyNotification", 1234);
    auto scheduled = sims->notifications().scheduled();
    // ASSERT ends the test on a wrong count, before the lookups by id that would throw for a
    // missing one.
    ASSERT_EQ(scheduled.size(), 2u);
    EXPECT_EQ(scheduled.at(1234).notification.text, "day one again");
    EXPECT_TRUE(scheduled.at(1234).permitted);
    EXPECT_EQ(scheduled.at(8910).notification.fireTime.ToString(), "2026-01-12 12:00:00");
    EXPECT_EQ(sims->calls().last("notifications", "registerChannel")->args["importance"], "High");

    client().cancelAllNotifications();
    EXPECT_TRUE(sims->notifications().scheduled().empty());
    // Scripts the failure of the cancel call, which has to reach the caller as an exception.
    sims->notifications().setCancelThrows("no service");
    EXPECT_THROW(client().cancelAllNotifications(), std::runtime_error);
}

// A refusal does not drop the notification: it is stored with permitted set to false, so a test
// can tell what was scheduled from what the user would see.
TEST_F(NotificationsSimTest, ARefusedPermissionStillSchedulesButMarksIt) {
    sims->notifications().setPermissionAnswer(false);
    client().requestPermission(notifications::kPostNotificationsPermission);
    RunFor(1, 0.1);
    notifications::Channel channel;
    channel.id = "c";
    client().registerChannel(channel);
    client().sendNotification(Note("x", 24), "c", 1);
    EXPECT_FALSE(sims->notifications().scheduled().at(1).permitted);
    EXPECT_EQ(sims->notifications().permissionRequests(), 1);
}

}  // namespace
