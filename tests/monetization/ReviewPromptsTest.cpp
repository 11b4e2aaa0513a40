// The review prompts and daily reminders of the shipped splash scene: the facade's offer at its level,
// the store's flow prepared at initialisation and used once, the two custom dialogs through their
// buttons, and the reminders scheduled whenever the player leaves the app.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/application.h"
#include "engine/device.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "monetization/DailyNotification.h"
#include "monetization/GooglePlayReviewManager.h"
#include "monetization/Vardenix.h"
#include "tests/frontend/shipped_game.h"

namespace {

using frontend_test::ShippedGame;

constexpr int kReviewLevel = 7;  // UserReviewLevelNo of the shipped configuration

// Boots the shipped game and reaches the review code through the same singletons the game uses.
// They are looked up on every call and not kept, so a test that calls NewProcess() between rounds
// never works with a pointer taken before it.
class ReviewPromptsTest : public ShippedGame {
  protected:
    Vardenix& V() { return *Vardenix::Instance(); }
    GooglePlayReviewManager& Review() { return *GooglePlayReviewManager::Instance(); }
    // A found object counts as one on view: the tests expect a closed dialog not to be found any
    // more.
    bool Shows(const char* object) { return Find(object) != nullptr; }
    // A total, not a difference since the last look. The star test expects 1 in each of its
    // rounds, so it depends on NewProcess() starting the analytics log afresh; Launches() is used
    // the same way.
    size_t Events(const char* name) { return sims().analyticsLog().count("firebase", name); }
    size_t Launches() { return sims().calls().count("review", "launchReviewFlow"); }
    // The menu is up, the layer initialised and the store's review info prepared.
    void Ready() {
        // A failed ASSERT in a helper leaves the helper only; the calling test carries on and may
        // report further failures that follow from this one.
        BootToMenuInView();
        ASSERT_TRUE(Review().hasReviewInfo()) << "prepared by the layer's initialisation";
    }
    // The custom dialog instead of the store's flow, of the given type.
    void UseCustomDialog(int type) {
        // As shipped this flag is true and an offer goes straight to the store's flow. Type 1 is
        // the dialog with stars, type 2 the one with a single review button and a close button.
        V().byPassCutomRateUsDialog = false;
        Review().ReviewDialogType = type;
    }
};

// ---------------------------------------------------------------- the offer

struct OfferCase {
    const char* name;
    int level;
    bool reviewed;
    bool enabled;
    // Expected both as the return value of the offer and as the dialog being on view.
    bool offered;
    const char* line;
};

// Each refused row changes one thing from the accepted one, so a failure points at a single gate:
// the level (6 against 7), the stored rating or the switch.
TEST_F(ReviewPromptsTest, TheOfferComesAtItsLevelOnlyAndNeverAfterARating) {
    const OfferCase cases[] = {
        {"AtItsLevel", kReviewLevel, false, true, true,
         "Vardenix: Vardenix : Level Matched.Trying to Show Rating Dialog"},
        {"AnotherLevel", 6, false, true, false,
         "Vardenix: Vardenix : Level Not Matched.Rating Dialog will not be shown.6/7"},
        {"AfterARating", kReviewLevel, true, true, false,
         "Vardenix: Vardenix : Cannot Show Review, Already done by User."},
        {"Disabled", kReviewLevel, false, false, false, "Vardenix: Vardenix : Review System is Disabled."},
    };
    for (const OfferCase& c : cases) {
        SCOPED_TRACE(c.name);
        NewProcess();
        // An earlier round's line must not pass for this one's.
        log->Clear();
        Ready();
        // With the custom dialog an accepted offer leaves an object that can be looked for.
        UseCustomDialog(2);
        // Written in both directions, so the 1 of the AfterARating row cannot decide the Disabled
        // row, whatever survives a new process.
        V().setUserReviewValue(c.reviewed ? 1 : 0);
        Review().EnableInAppReview = c.enabled;
        EXPECT_EQ(V().ShowRateUsDialog(c.level), c.offered);
        EXPECT_TRUE(log->Contains(c.line));
        EXPECT_EQ(Shows("RateUsDialog"), c.offered);
    }
}

TEST_F(ReviewPromptsTest, TheStoresFlowIsLaunchedOnceWithThePreparedInfo) {
    Ready();
    ASSERT_TRUE(V().byPassCutomRateUsDialog) << "as shipped";
    EXPECT_TRUE(V().ShowRateUsDialog(kReviewLevel));
    EXPECT_TRUE(V().isOpenAdsPaused()) << "no app-open ad over the store's dialog";
    EXPECT_EQ(Launches(), 1u);
    // The launch is counted at once, but its result arrives in a later frame, so the event has to
    // be waited for.
    ASSERT_TRUE(session->RunUntil([&] { return Events("inAppReviewDialogShown") == 1; }, 3));
    EXPECT_TRUE(log->Contains("Vardenix: GooglePlayReviewManager : inAppReviewDialog Showing"));
    RunFor(8.5);
    EXPECT_FALSE(V().isOpenAdsPaused()) << "app-open ads come back 8 s later";
    // The info served its launch: a second offer in the run cannot open the flow again.
    EXPECT_TRUE(V().ShowRateUsDialog(kReviewLevel));
    // The facade still returns true here, because its answer covers the level and the stored
    // rating, not whether a dialog opened. The store's flow does not store a rating, which is why
    // the second offer gets past that gate at all.
    EXPECT_EQ(Launches(), 1u);
    EXPECT_TRUE(
        log->Contains("Vardenix: GooglePlayReviewManager : Review Manager is Null or _playReviewInfo is "
                      "Null because it has Failed or Shown once."));
}

TEST_F(ReviewPromptsTest, AFailedLaunchIsReportedAndForgetsTheInfo) {
    // Scripts the launch alone; the request for the info still succeeds, as Ready() demands.
    sims().review().setLaunch(
        {services::review::ReviewErrorCode::ErrorLaunchingFlow, services::sim::Delivery::NextFrame()});
    Ready();
    // True means that the launch was started. Its failure becomes known a frame later and is seen
    // through the event and the log.
    EXPECT_TRUE(Review().ShowRateUsDialog());
    ASSERT_TRUE(session->RunUntil([&] { return Events("inAppReviewDialogFailed") == 1; }, 3));
    EXPECT_TRUE(log->Contains(
        "Vardenix: GooglePlayReviewManager : inAppReviewDialog Error While Showing..: ErrorLaunchingFlow"));
    EXPECT_FALSE(Review().hasReviewInfo());
    // With the info gone there is nothing to launch, so this time the manager itself refuses.
    EXPECT_FALSE(Review().ShowRateUsDialog());
}

TEST_F(ReviewPromptsTest, ALoadErrorLeavesNoInfo) {
    // Has to be set before the boot, since the layer asks for the info while it initialises.
    sims().review().setRequest(
        {services::review::ReviewErrorCode::PlayStoreNotFound, services::sim::Delivery::NextFrame()});
    // Ready() cannot be used here: it insists on the info that this test keeps away.
    BootToMenuInView();
    EXPECT_FALSE(Review().hasReviewInfo());
    EXPECT_TRUE(log->Contains(
        "Vardenix: GooglePlayReviewManager : inAppReviewDialog Error While Loading.: PlayStoreNotFound"));
    EXPECT_FALSE(Review().ShowRateUsDialog());
}

// ---------------------------------------------------------------- the custom dialogs

struct LayoutCase {
    int type;
    engine::ScreenOrientation orientation;
    const char* layout;
};

TEST_F(ReviewPromptsTest, TheDialogTypeAndTheScreenPickTheLayout) {
    Ready();
    const LayoutCase cases[] = {
        {1, engine::ScreenOrientation::Portrait, "RatePortrait"},
        {1, engine::ScreenOrientation::PortraitUpsideDown, "RatePortrait"},
        {1, engine::ScreenOrientation::LandscapeLeft, "RateLandscape"},
        {2, engine::ScreenOrientation::Portrait, "RatePortrait2"},
        {2, engine::ScreenOrientation::LandscapeRight, "RateLandscape2"},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.layout);
        UseCustomDialog(c.type);
        // The game is booted once and the screen turned for each row, so the layout has to be
        // picked when the dialog is shown, not when the scene loads.
        E().device().orientation(c.orientation);
        ASSERT_TRUE(V().ShowRateUsDialog(kReviewLevel));
        int shown = 0;
        for (const char* layout : {"RatePortrait", "RateLandscape", "RatePortrait2", "RateLandscape2"})
            shown += Shows(layout);
        // Counting all four layouts catches one left on from the row before, which a look at the
        // expected layout alone would miss.
        EXPECT_EQ(shown, 1);
        EXPECT_TRUE(Shows(c.layout));
        // Hidden directly and not through a button, so no rating is stored and the next row is
        // offered the dialog again.
        V().RateUsDialog->SetActive(false);
    }
}

struct StarCase {
    int stars;
    const char* verdict;
    bool storeFlow;
};

// Three and four stars sit on either side of the border between a bad and a good rating; one and
// five are the ends of the scale.
TEST_F(ReviewPromptsTest, StarAnswersAreRoutedByTheirCount) {
    for (const StarCase c : {StarCase{1, "BadRatingGiven", false}, StarCase{3, "BadRatingGiven", false},
                             StarCase{4, "GoodRatingGiven", true}, StarCase{5, "GoodRatingGiven", true}}) {
        SCOPED_TRACE(c.stars);
        // The rating is not reset by hand. A second round gets its dialog only because a new
        // process also starts without the 1 stored by the round before.
        NewProcess();
        Ready();
        UseCustomDialog(1);
        ASSERT_TRUE(V().ShowRateUsDialog(kReviewLevel));
        ASSERT_TRUE(Click("RateStar" + std::to_string(c.stars)));
        EXPECT_EQ(Find("LabelL")->GetComponent<engine::Text>()->text, "Submit");
        // One button has two roles: choosing a star turns its label from "Not Now" to "Submit",
        // and the same click then sends the rating.
        ASSERT_TRUE(Click("RateNotNowBtn"));
        EXPECT_FALSE(Shows("RateUsDialog"));
        EXPECT_EQ(Events("UserRatedInGame"), 1u);
        EXPECT_EQ(Events(c.verdict), 1u);
        // A bad rating is stored just like a good one, so a single star also ends the offers for
        // good.
        EXPECT_EQ(V().getUserReviewValue(), 1);
        EXPECT_EQ(Launches(), 0u) << "the store's flow waits for the next frame";
        Step();
        EXPECT_EQ(Launches(), c.storeFlow ? 1u : 0u);
        EXPECT_FALSE(V().ShowRateUsDialog(kReviewLevel)) << "never offered again";
    }
}

TEST_F(ReviewPromptsTest, NotNowBeforeAnyStarOnlyCloses) {
    Ready();
    UseCustomDialog(1);
    ASSERT_TRUE(V().ShowRateUsDialog(kReviewLevel));
    EXPECT_EQ(Find("LabelL")->GetComponent<engine::Text>()->text, "Not Now");
    ASSERT_TRUE(Click("RateNotNowBtn"));
    // The store's flow would start one frame after the click. Without this step the count of 0
    // launches below would prove nothing.
    Step();
    EXPECT_FALSE(Shows("RateUsDialog"));
    EXPECT_EQ(Events("UserRatedInGame"), 0u);
    EXPECT_EQ(V().getUserReviewValue(), 0);
    EXPECT_EQ(Launches(), 0u);
    // Shown again, it starts from no stars and its buttons answer once.
    ASSERT_TRUE(V().ShowRateUsDialog(kReviewLevel));
    ASSERT_TRUE(Click("RateStar2"));
    ASSERT_TRUE(Click("RateNotNowBtn"));
    // The total is still 1: closing without a star added nothing, and a handler attached a second
    // time by the second showing would have made it 2.
    EXPECT_EQ(Events("UserRatedInGame"), 1u);
}

TEST_F(ReviewPromptsTest, TheOneButtonDialogReviewsOrCancels) {
    Ready();
    UseCustomDialog(2);
    ASSERT_TRUE(V().ShowRateUsDialog(kReviewLevel));
    ASSERT_TRUE(Click("RateCloseBtn"));
    EXPECT_FALSE(Shows("RateUsDialog"));
    EXPECT_EQ(Events("UserCancelledRating"), 1u);
    // Cancelling stores no rating, so the next offer in the same run is accepted.
    EXPECT_EQ(V().getUserReviewValue(), 0);
    ASSERT_TRUE(V().ShowRateUsDialog(kReviewLevel));
    ASSERT_TRUE(Click("RateReviewBtn"));
    EXPECT_FALSE(Shows("RateUsDialog"));
    EXPECT_EQ(Events("UserRatedInGame"), 1u);
    EXPECT_EQ(V().getUserReviewValue(), 1);
    Step();
    EXPECT_EQ(Launches(), 1u);
    // Still the one from the first showing: the review button must not count as a cancel too.
    EXPECT_EQ(Events("UserCancelledRating"), 1u);
}

// ---------------------------------------------------------------- the reminders

TEST_F(ReviewPromptsTest, RemindersAreScheduledOneThreeAndSevenDaysAfterLeavingAndReplaced) {
    auto& notes = sims().notifications();
    // With the permission withheld, the game has a reason to ask for it, which the request count
    // below relies on.
    notes.setPermission(services::notifications::kPostNotificationsPermission, false);
    BootToMenuInView();
    ASSERT_EQ(notes.channels().count("DailyNotification"), 1u);
    EXPECT_EQ(notes.channels().at("DailyNotification").name, "DailyNotificationCH");
    EXPECT_EQ(notes.permissionRequests(), 1);
    EXPECT_EQ(notes.scheduled().size(), 3u) << "scheduled when the app starts";

    E().SetApplicationPause(true);
    const engine::DateTime firstLeave = E().wallClock().LocalNow();
    E().SetApplicationPause(false);
    // Moves the second leave an hour on, so that reminders from the first can be told apart by
    // their fire times.
    E().fakeWallClock()->Advance(3600);
    E().SetApplicationPause(true);
    const engine::DateTime secondLeave = E().wallClock().LocalNow();
    ASSERT_GT(secondLeave.SecondsSince(firstLeave), 3599);
    const auto scheduled = notes.scheduled();
    ASSERT_EQ(scheduled.size(), 3u) << "replaced, never added to";
    // Reminder ids with their delay in hours: 24, 72 and 168 are one, three and seven days.
    const std::pair<int, double> expected[] = {{1234, 24}, {4567, 72}, {8910, 168}};
    for (const auto& [id, hours] : expected) {
        ASSERT_EQ(scheduled.count(id), 1u) << id;
        // Measured from the second leave. A first-day reminder kept from the first leave would
        // fire about 82,800 s after it instead of 86,400.
        EXPECT_DOUBLE_EQ(scheduled.at(id).notification.fireTime.SecondsSince(secondLeave), hours * 3600)
            << id;
        EXPECT_EQ(scheduled.at(id).notification.title, "Ironvale");
        EXPECT_EQ(scheduled.at(id).channelId, "DailyNotification");
    }
    EXPECT_EQ(notes.permissionRequests(), 1) << "the channel and the permission are asked for once a run";
}

TEST_F(ReviewPromptsTest, WithoutTheThreeDayReminderTwoAreScheduled) {
    BootToMenuInView();
    auto* reminders = E().FindObjectOfType<DailyNotification>();
    // Changed after the boot, when the reminders of the start are already scheduled. The count of
    // 2 therefore also needs the old three-day reminder to be cancelled on leaving, not just left
    // out of the new set.
    reminders->EnableD3Notification = false;
    reminders->NotificationTitle.clear();
    E().application().productName("Ironvale Field Ops");
    E().SetApplicationPause(true);
    const auto scheduled = sims().notifications().scheduled();
    EXPECT_EQ(scheduled.size(), 2u);
    // An id occurs at most once, so a sum of 2 means that both are there.
    EXPECT_EQ(scheduled.count(1234) + scheduled.count(8910), 2u);
    EXPECT_EQ(scheduled.at(1234).notification.title, "Ironvale Field Ops") << "the product name stands in";
}

TEST_F(ReviewPromptsTest, AFailedCancelIsLoggedAndTheRemindersStillGo) {
    // Set before the boot because the reminders are first replaced when the app starts.
    sims().notifications().setCancelThrows("service gone");
    BootToMenuInView();
    EXPECT_TRUE(log->Contains(
        "Vardenix: DailyNotification : Notification: Exception canceling notifications... service gone"));
    EXPECT_EQ(sims().notifications().scheduled().size(), 3u);
}

}  // namespace
