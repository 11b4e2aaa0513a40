// The unlock-all panels of the shipped selection screens and the coin store of the shipped main menu,
// with the videos served by the simulated networks.
#include <gtest/gtest.h>

#include <string>

#include "core/Preferences.h"
#include "engine/ui.h"
#include "frontend/offers/StoreManager.h"
#include "frontend/offers/UnlockAllOffer.h"
#include "frontend/offers/WatchVideoScript.h"
#include "monetization/Vardenix.h"
#include "services/sim/script.h"
#include "tests/frontend/shipped_game.h"

namespace {

using frontend_test::ShippedGame;
using services::sim::AdKind;
using services::sim::LoadOutcome;
using services::sim::ShowScript;

// Describes what differs between the two selection screens, so that each test below can run on
// both without change.
struct Screen {
    const char* name;
    int buildIndex;
    const char* entry;  // the entry control
    const char* panel;
    const char* counter;
    // Joined with the item number to form the store key, for example "Gun" and 2 give "Gun2". The
    // spelling is part of the saved data and must match the keys the game writes.
    const char* prefix;
    const char* label;  // sub-placeholder of its videos
};

const Screen kCharacters{"Characters",   5,          "UnlockAllCharactersBtn",         "AllGunsUnlockPanel",
                         "UnlockPlayer", "Chractor", "Watch_Rewarded_Unlock_AllPlayer"};
const Screen kGuns{"Guns",
                   3,
                   "UnlockAllGunsBtn",
                   "AllWeaponsUnlockPanel",
                   "UnlockGuns",
                   "Gun",
                   "Watch_Rewarded_Unlock_AllGuns"};

void PrintTo(const Screen& s, std::ostream* os) {
    *os << s.name;
}

class UnlockAllTest : public ShippedGame, public ::testing::WithParamInterface<Screen> {
  protected:
    const Screen& screen() const { return GetParam(); }
    bool Shows(const std::string& object) { return Find(object) != nullptr; }
    // Searches from the panel's transform, so it also finds children that are switched off, which
    // Find() would not. The panel itself must be shown.
    engine::GameObject* PanelChild(const char* child) {
        engine::Transform* t = Find(screen().panel)->transform().Find(child);
        return t ? &t->gameObject() : nullptr;
    }
    std::string Text(const char* child) { return PanelChild(child)->GetComponent<engine::Text>()->text; }
    // The timer text is hidden by disabling its component, while the caption and the watch button
    // are hidden by deactivating the whole object. That is why these helpers ask different
    // questions.
    bool TimerShown() { return PanelChild("TimerText")->GetComponent<engine::Text>()->enabled(); }
    float Fill() { return PanelChild("TimerFill")->GetComponent<engine::Image>()->fillAmount(); }
    bool Caption() { return PanelChild("AdStartText")->activeSelf(); }
    bool Watch() { return PanelChild("WatchVideoBtn")->activeSelf(); }
    int Counter() { return E().store().GetInt(screen().counter, 0); }
    int Owned(int n) { return E().store().GetInt(screen().prefix + std::to_string(n), 0); }
    UnlockAllOffer* Panel() { return Find(screen().panel)->GetComponent<UnlockAllOffer>(); }
    size_t RewardedShows() {
        return sims().calls().count("max", "showRewardedAd") +
               sims().calls().count("admob", "showRewardedAd");
    }
    // The screen with its entry control up, and the panel opened from it.
    void OpenPanel(int watched = 0) {
        // With 0 the key stays unwritten, which is the state of a new player. Otherwise the count
        // is stored before the boot.
        if (watched) E().store().SetInt(screen().counter, watched);
        BootToMenuInView();
        Enter(screen().buildIndex);
        // The entry control comes up with a delay, so it can be tapped only after this wait.
        RunFor(1.05);
        ASSERT_TRUE(Click(screen().entry));
        ASSERT_TRUE(Shows(screen().panel));
    }
    // Waits for the video asked for to pay and the panel to settle.
    void WaitForTheReward(int counter) {
        ASSERT_TRUE(session->RunUntil([&] { return Counter() == counter; }, 15));
        Step();
    }
};

TEST_P(UnlockAllTest, OpensAtRestAndItsCountdownStartsTheVideoTenSecondsLater) {
    OpenPanel(1);
    EXPECT_EQ(Text("VideoCountText"), "1");
    EXPECT_FLOAT_EQ(Fill(), 1);
    EXPECT_TRUE(Watch());
    EXPECT_FALSE(Caption());
    EXPECT_FALSE(TimerShown());
    // The two waits bracket the limit: 9.95 seconds is just short of ten, and 0.1 more makes
    // 10.05.
    RunFor(9.95);
    EXPECT_FALSE(Caption()) << "idle for ten seconds";
    RunFor(0.1);
    EXPECT_TRUE(Caption());
    EXPECT_TRUE(TimerShown());
    EXPECT_EQ(Text("TimerText"), "5");
    EXPECT_FALSE(Watch());
    RunFor(1);
    EXPECT_EQ(Text("TimerText"), "4");
    // After 1 second there have been 10 ticks of 0.02, so 1 - 0.2 = 0.8. The tolerance is slightly
    // more than one tick, in case a tick falls on the other side of the frame.
    EXPECT_NEAR(Fill(), 0.8f, 0.021f) << "the bar drains 0.02 every 0.1 s";
    RunFor(3);
    EXPECT_EQ(Text("TimerText"), "1");
    EXPECT_EQ(RewardedShows(), 0u);
    // Completes the five seconds: 50 ticks of 0.02 empty the bar, the text reaches 0, and the
    // first video is asked for in this second and not before.
    RunFor(1);
    EXPECT_EQ(Text("TimerText"), "0");
    EXPECT_NEAR(Fill(), 0, 0.021f);
    EXPECT_EQ(RewardedShows(), 1u) << "the countdown starts the video";
    EXPECT_EQ(Vardenix::Instance()->RV_subPlaceholder, screen().label);

    WaitForTheReward(2);
    EXPECT_EQ(Text("VideoCountText"), "2");
    EXPECT_FALSE(Caption());
    EXPECT_FALSE(TimerShown());
    EXPECT_TRUE(Watch());
    EXPECT_FALSE(Panel()->timeStopped());
    EXPECT_EQ(Owned(2), 0) << "nothing is unlocked before the fourth video";
    // The margins are wider than in the first countdown, 9.9 and then 10.1 seconds, because
    // waiting for the reward has already used up a frame of the new idle time.
    RunFor(9.9);
    EXPECT_FALSE(Caption()) << "the idle timer starts again";
    RunFor(0.2);
    EXPECT_TRUE(Caption());
}

TEST_P(UnlockAllTest, AWatchTapInTheFirstTenSecondsStopsTheCountdown) {
    // A video that lasts past the end of the idle time.
    sims().max().shows().setDefault(AdKind::Rewarded, ShowScript::Rewarded(true, 0.002, 9));
    sims().admob().shows().setDefault(AdKind::Rewarded, ShowScript::Rewarded(true, 0.002, 9));
    OpenPanel();
    RunFor(3);
    ASSERT_TRUE(Click("WatchVideoBtn"));
    EXPECT_TRUE(Panel()->timeStopped());
    // 3 + 7.5 = 10.5 seconds after opening, so the idle limit has passed while the video still
    // runs. A countdown that had not been stopped would show its caption here.
    RunFor(7.5);
    EXPECT_FALSE(Caption()) << "no countdown over the player's video";
    EXPECT_EQ(RewardedShows(), 1u);
    WaitForTheReward(1);
    EXPECT_FALSE(Panel()->timeStopped());
}

TEST_P(UnlockAllTest, TheFourthVideoUnlocksEveryItemOfTheScreen) {
    // Three videos are already counted, so a single one brings the counter to 4 and triggers the
    // unlock.
    OpenPanel(3);
    ASSERT_TRUE(Click("RightArrow"));  // a locked item is shown behind the panel
    ASSERT_TRUE(Click("WatchVideoBtn"));
    WaitForTheReward(4);
    for (int n = 1; n <= 6; ++n) EXPECT_EQ(Owned(n), 1) << n;
    EXPECT_EQ(Text("VideoCountText"), "4");
    EXPECT_TRUE(Shows(screen().panel));
    // The items are owned in the store at once, but the screen behind the panel still shows the
    // old price. It changes when the panel closes, which the next second covers.
    EXPECT_NE(Find("Price")->GetComponent<engine::Text>()->text, "Owned");
    RunFor(1);
    EXPECT_FALSE(Shows(screen().panel));
    EXPECT_EQ(Find("Price")->GetComponent<engine::Text>()->text, "Owned");
    EXPECT_TRUE(Shows("SelectBtn"));
    EXPECT_FALSE(Shows(screen().entry)) << "nothing is left to unlock";
    Enter(1);
    Enter(screen().buildIndex);
    // Longer than the 1.05 seconds after which OpenPanel() taps the entry control, so its absence
    // means it is withheld and not merely late.
    RunFor(1.5);
    EXPECT_FALSE(Shows(screen().entry));
}

TEST_P(UnlockAllTest, ARestartBeforeTheScreenShowsTheUnlockKeepsIt) {
    // Puts the store on disk before anything is written, so that there is something left to read
    // after CrashProcess().
    UseStoreOnDisk();
    OpenPanel(3);
    ASSERT_TRUE(Click("WatchVideoBtn"));
    WaitForTheReward(4);
    // Falls into the gap between the reward and the panel's closing, so the unlock has to be saved
    // when it is earned and not when the screen shows it.
    CrashProcess();
    for (int n = 1; n <= 6; ++n) EXPECT_EQ(Owned(n), 1) << n;
    EXPECT_EQ(Counter(), 4);
}

TEST_P(UnlockAllTest, AVideoAndItsFallbackThatFailCloseThePanelWithoutCounting) {
    // Both formats must find nothing on both networks; otherwise the rewarded interstitial would
    // step in and the video would count.
    for (AdKind kind : {AdKind::Rewarded, AdKind::RewardedInterstitial}) {
        sims().max().loads().setDefault(kind, LoadOutcome::NoFill(0.2));
        sims().admob().loads().setDefault(kind, LoadOutcome::NoFill(0.2));
    }
    OpenPanel(2);
    ASSERT_TRUE(Click("WatchVideoBtn"));
    ASSERT_TRUE(session->RunUntil([&] { return !Shows(screen().panel); }, 5));
    EXPECT_EQ(Vardenix::Instance()->RVInter_subPlaceholder, screen().label) << "the fallback was tried";
    EXPECT_EQ(Counter(), 2);
    // Opened again, the panel can be asked once more; its countdown does not start by itself.
    ASSERT_TRUE(Click(screen().entry));
    EXPECT_TRUE(Watch());
    // One second past the idle limit, at which a first opening would have started its countdown.
    RunFor(11);
    EXPECT_FALSE(Caption());
    EXPECT_TRUE(Shows(screen().panel));
}

TEST_P(UnlockAllTest, ClosingThePanelStopsItsCountdown) {
    OpenPanel();
    // Ten idle seconds and one of the countdown's five have passed, so four are left when the
    // panel is closed. The six seconds below would be enough for a countdown still running to
    // start the video.
    RunFor(11);
    ASSERT_TRUE(Caption());
    ASSERT_TRUE(Click("UnlockCloseBtn"));
    RunFor(6);
    EXPECT_EQ(RewardedShows(), 0u);
    ASSERT_TRUE(Click(screen().entry));
    EXPECT_FALSE(Caption()) << "it opens at rest again";
    EXPECT_TRUE(Watch());
}

INSTANTIATE_TEST_SUITE_P(Screens, UnlockAllTest, ::testing::Values(kCharacters, kGuns),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the coin store

class StoreTest : public ShippedGame {
  protected:
    // The balance is stored before the boot, so the menu and the store both start from it.
    void OpenStore(int coins) {
        E().store().SetInt("coins", coins);
        BootToMenu();
        ASSERT_TRUE(Click("StoreBtn"));
        Step();
        ASSERT_TRUE(Find("StorePanel"));
    }
    int Coins() { return Preferences::Instance().Coins(); }
    // Takes a path below the store panel, with a slash between parent and child:
    // "StoreItem1/Price" is the price label inside the first item.
    std::string Text(const std::string& path) {
        return Find("StorePanel")->transform().Find(path)->gameObject().GetComponent<engine::Text>()->text;
    }
    bool Shows(const char* object) { return Find(object) != nullptr; }
};

TEST_F(StoreTest, ShowsItsItemsFromTheScene) {
    OpenStore(2500);
    EXPECT_EQ(Text("StoreCoins"), "2500");
    const std::pair<const char*, const char*> items[] = {
        {"Shotgun", "1500"}, {"Machine Gun", "5000"}, {"Character 2", "2000"}, {"Character 4", "6000"}};
    // Items are numbered from 1 on the screen while the array starts at 0, hence n - 1.
    for (int n = 1; n <= 4; ++n) {
        const std::string item = "StoreItem" + std::to_string(n);
        EXPECT_EQ(Text(item + "/Name"), items[n - 1].first);
        EXPECT_EQ(Text(item + "/Price"), items[n - 1].second);
        EXPECT_FALSE(Find("StorePanel")
                         ->transform()
                         .Find(item + "/Icon")
                         ->gameObject()
                         .GetComponent<engine::Image>()
                         ->spriteName()
                         .empty());
    }
}

struct PurchaseCase {
    const char* name;
    int coins;
    int ownedBefore;  // the shotgun's key before the purchase
    bool sold;
    const char* message;  // shown afterwards, or null
};

void PrintTo(const PurchaseCase& c, std::ostream* os) {
    *os << c.name;
}

class PurchaseTest : public StoreTest, public ::testing::WithParamInterface<PurchaseCase> {};

TEST_P(PurchaseTest, GrantsExactlyWhatItCharges) {
    const PurchaseCase& c = GetParam();
    E().store().SetInt("Gun2", c.ownedBefore);
    OpenStore(c.coins);
    // Called directly, because the button of an owned item takes no tap and the "AlreadyOwned"
    // case could not get to the method's own check.
    Find("StorePanel")->GetComponent<StoreManager>()->PurchaseVirtualItem(1);  // the shotgun's button
    // The price is 1500: 4000 leaves 2500, exactly 1500 leaves 0, and 1499 stays untouched. The
    // next check ties the charge to the grant, so neither may happen without the other.
    EXPECT_EQ(Coins(), c.sold ? c.coins - 1500 : c.coins);
    EXPECT_EQ(E().store().GetInt("Gun2", 0), c.sold ? 1 : c.ownedBefore);
    // The pointer is tested before the string is built, since making a std::string from null is
    // undefined. With a null message neither notice may appear.
    EXPECT_EQ(Shows("StoreBought"), c.message && std::string(c.message) == "StoreBought");
    EXPECT_EQ(Shows("StoreTooFewCoins"), c.message && std::string(c.message) == "StoreTooFewCoins");
    EXPECT_EQ(Text("StoreCoins"), std::to_string(Coins()));
    EXPECT_EQ(Find("Coins")->GetComponent<engine::Text>()->text, std::to_string(Coins()));
    const bool owned = E().store().GetInt("Gun2", 0) >= 1;
    EXPECT_EQ(Find("StoreItem1")->GetComponent<engine::Button>()->interactable, !owned);
}

INSTANTIATE_TEST_SUITE_P(Purchases, PurchaseTest,
                         ::testing::Values(PurchaseCase{"ExactlyThePrice", 1500, 0, true, "StoreBought"},
                                           PurchaseCase{"MoreThanThePrice", 4000, 0, true, "StoreBought"},
                                           PurchaseCase{"OneCoinShort", 1499, 0, false, "StoreTooFewCoins"},
                                           PurchaseCase{"AlreadyOwned", 4000, 1, false, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, AButtonBuysItsItemOnceAndTheGunScreenShowsItOwned) {
    OpenStore(1500);
    ASSERT_TRUE(Click("StoreItem1"));
    EXPECT_EQ(Coins(), 0);
    EXPECT_FALSE(Click("StoreItem1")) << "an owned item is not sold again";
    EXPECT_EQ(Coins(), 0);
    Enter(3);
    // One step to the right shows the second gun, whose key "Gun2" is the one the store's first
    // item grants.
    ASSERT_TRUE(Click("RightArrow"));
    EXPECT_EQ(Find("Price")->GetComponent<engine::Text>()->text, "Owned");
}

TEST_F(StoreTest, ARestartRightAfterAPurchaseKeepsBothTheItemAndTheCharge) {
    UseStoreOnDisk();
    // Exactly the price of item 4, so after the restart a balance of 0 proves the charge and the
    // key proves the item.
    OpenStore(6000);
    ASSERT_TRUE(Click("StoreItem4"));
    Step();
    CrashProcess();
    BootToMenu();
    EXPECT_EQ(Coins(), 0);
    EXPECT_EQ(E().store().GetInt("Chractor4", 0), 1);
}

TEST_F(StoreTest, AnItemThatGrantsNothingIsNeverCharged) {
    OpenStore(5000);
    auto* store = Find("StorePanel")->GetComponent<StoreManager>();
    // The list starts at 0, so index 1 is item 2. Its price of 5000 equals the balance, so a
    // refusal cannot come from a lack of coins, and a wrong charge would leave 0.
    store->VirtualItems[1].ItemKey.clear();
    store->PurchaseVirtualItem(2);
    // There are four items, so 9 lies outside the list and must be turned down before anything is
    // looked up or charged.
    store->PurchaseVirtualItem(9);
    EXPECT_EQ(Coins(), 5000);
    EXPECT_TRUE(log->Contains("PurchaseVirtualItem: item 2 grants nothing"));
    EXPECT_TRUE(log->Contains("PurchaseVirtualItem: no item 9"));
}

// ---------------------------------------------------------------- the video dialog

TEST_F(StoreTest, TheVideoDialogsCancelResumesTheGame) {
    BootToMenu();
    Enter(4);
    // Stops the game the way an open dialog would find it, so that the cancel button has something
    // to resume.
    E().time().timeScale(0);
    // The argument true extends the search to inactive objects, so the script is found even while
    // its object is switched off.
    engine::GameObject* dialog = E().FindObjectOfType<WatchVideoScript>(true)->VideoDilog;
    ASSERT_NE(dialog, nullptr);
    dialog->SetActive(true);
    ASSERT_TRUE(Click("VideoDialogCancel"));
    EXPECT_EQ(E().time().timeScale(), 1);
    EXPECT_FALSE(dialog->activeSelf());
}

}  // namespace
