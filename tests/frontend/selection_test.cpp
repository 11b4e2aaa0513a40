// The character and gun screens of the shipped game, driven through their buttons, with the unlock video
// served by the simulated networks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/Preferences.h"
#include "engine/camera.h"
#include "engine/store.h"
#include "engine/tween/tween.h"
#include "engine/ui.h"
#include "frontend/selection/BusSelection.h"
#include "frontend/selection/Rotation.h"
#include "gameplay/weapons/weaponselector.h"
#include "monetization/Vardenix.h"
#include "services/sim/script.h"
#include "tests/frontend/shipped_game.h"

namespace {

using frontend_test::ShippedGame;
using GameModes = GameManager::GameModes;
using services::sim::AdKind;
using services::sim::LoadOutcome;
using services::sim::ShowScript;

// Describes one of the two screens that share BusSelection, so that the same tests can run on
// both. Items are numbered from 1.
struct Screen {
    const char* name;
    int buildIndex;
    // Start of the store key that marks an item as owned, as in Chractor2. It is separate from the
    // object name, which is spelled differently for the characters.
    const char* prefix;
    const char* model;  // object name of item n: model + n
    // In item order from index 0, so item n costs prices[n - 1]. The first item is free.
    std::vector<int> prices;
};

const Screen kCharacters{"Characters", 5, "Chractor", "Character", {0, 2000, 4000, 6000, 9000, 12000}};
const Screen kGuns{"Guns", 3, "Gun", "Gun", {0, 1500, 3000, 5000, 8000, 12000}};

// Opens a selection screen the way a player reaches it and reads back what it shows, what the
// store holds and how many videos were requested. Ownership and coins are prepared in the store
// before the screen is opened.
class SelectionTest : public ShippedGame {
  protected:
    void OpenScreen(const Screen& screen, int coins = 0) {
        // Written before the boot so that the game starts with this balance. Zero leaves the key
        // untouched, as on a fresh install.
        if (coins) E().store().SetInt("coins", coins);
        BootToMenu();
        RunFor(1);  // the networks' first videos have loaded
        Enter(screen.buildIndex);
    }
    BusSelection* S() { return BusSelection::Instance(); }
    std::string PriceText() { return Find("Price")->GetComponent<engine::Text>()->text; }
    std::string Coins() { return Find("TotalEarning")->GetComponent<engine::Text>()->text; }
    bool Shows(const char* object) { return Find(object) != nullptr; }
    bool PanelOpen() { return Shows("RewardedPanel"); }
    // Returns the stored number itself rather than a yes or no, which lets a test notice that a
    // value was overwritten.
    int Owned(const Screen& screen, int n) {
        return E().store().GetInt(screen.prefix + std::to_string(n), 0);
    }
    void Own(const Screen& screen, int n) { E().store().SetInt(screen.prefix + std::to_string(n), 1); }
    // A locked item shown with its price: lock and buy, no select.
    void ExpectLocked(int price) {
        EXPECT_EQ(PriceText(), std::to_string(price));
        EXPECT_TRUE(Shows("LockImage"));
        EXPECT_TRUE(Shows("BuyButton"));
        EXPECT_FALSE(Shows("SelectBtn"));
    }
    void ExpectOwned() {
        EXPECT_EQ(PriceText(), "Owned");
        EXPECT_FALSE(Shows("LockImage"));
        EXPECT_FALSE(Shows("BuyButton"));
        EXPECT_TRUE(Shows("SelectBtn"));
    }
    // Sums both networks, since either may serve the video. Rewarded interstitials are shown
    // through another call and are not counted here.
    size_t RewardedShows() {
        return sims().calls().count("max", "showRewardedAd") +
               sims().calls().count("admob", "showRewardedAd");
    }
};

class BothScreens : public SelectionTest, public ::testing::WithParamInterface<Screen> {};

// Walks right through the six items, waiting for the offer on each locked one, then checks the
// wrap at both ends.
TEST_P(BothScreens, FreshInstallOwnsTheFirstItemAndOffersEachLockedOneAVideo) {
    const Screen& screen = GetParam();
    OpenScreen(screen);
    EXPECT_EQ(Owned(screen, 1), 1);
    EXPECT_EQ(BusSelection::vehcileNumber, 1);
    ExpectOwned();
    EXPECT_EQ(Coins(), "0");
    RunFor(2);
    EXPECT_FALSE(PanelOpen()) << "an owned item is never offered";
    for (int n = 2; n <= 6; ++n) {
        // From the third item on, the offer of the previous item is still open at this click, so
        // the check at 1.4 s also shows that browsing closed it.
        ASSERT_TRUE(Click("RightArrow"));
        EXPECT_EQ(BusSelection::vehcileNumber, n);
        EXPECT_TRUE(Shows((screen.model + std::to_string(n)).c_str()));
        EXPECT_FALSE(Shows((screen.model + std::to_string(n - 1)).c_str()));
        ExpectLocked(screen.prices[static_cast<size_t>(n - 1)]);
        // The offer comes about 1.5 s after an item is shown: still closed at 1.4 s, open at 1.6
        // s.
        RunFor(1.4);
        EXPECT_FALSE(PanelOpen()) << "item " << n;
        RunFor(0.2);
        ASSERT_TRUE(PanelOpen()) << "item " << n;
        EXPECT_EQ(S()->offeredItem(), n);
        EXPECT_EQ(Find("RewardTimerText")->GetComponent<engine::Text>()->text, "5");
    }
    ASSERT_TRUE(Click("RightArrow"));
    EXPECT_EQ(BusSelection::vehcileNumber, 1) << "wraps to the first";
    EXPECT_FALSE(PanelOpen()) << "browsing away closes the offer";
    ASSERT_TRUE(Click("LeftArrow"));
    EXPECT_EQ(BusSelection::vehcileNumber, 6) << "left from the first shows the last";
    EXPECT_TRUE(Shows((screen.model + std::string("6")).c_str()));
}

INSTANTIATE_TEST_SUITE_P(Screens, BothScreens, ::testing::Values(kCharacters, kGuns),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelectionTest, GunScreenPublishesItsGunsAndFillsTheStatBars) {
    OpenScreen(kGuns);
    EXPECT_EQ(BusSelection::NumberOfGuns, 6);
    // Two steps from the first gun, so the figures below belong to gun 3.
    ASSERT_TRUE(Click("RightArrow"));
    ASSERT_TRUE(Click("RightArrow"));
    // Time for the bars to reach their values and for the camera to arrive at the gun.
    RunFor(2.5);
    EXPECT_EQ(Find("GunName")->GetComponent<engine::Text>()->text, "Dual Pistols");
    const std::pair<const char*, float> bars[] = {
        {"Damage", 0.30f}, {"Accuracy", 0.50f}, {"FireRate", 0.80f}, {"Range", 0.30f}};
    for (const auto& [bar, value] : bars)
        EXPECT_FLOAT_EQ(Find(bar)->GetComponent<engine::Image>()->fillAmount(), value) << bar;

    // The showroom camera sits in front of the shown gun and turns with it.
    const engine::Transform& gun = Find("Gun3")->transform();
    const engine::Transform& camera = engine::Camera::main()->transform();
    // Fifteen units back along the camera's own view direction, then a fixed offset in world axes.
    // The first part turns with the gun, the second does not.
    const engine::Vector3 expected = gun.position() - 15.0f * camera.forward() + engine::Vector3(0, 0.3f, 11);
    EXPECT_NEAR(glm::distance(camera.position(), expected), 0, 0.01f);
    // Two unit quaternions with a dot product of 1 describe the same rotation.
    EXPECT_NEAR(glm::dot(camera.rotation(), gun.rotation()), 1, 1e-4f);
}

// The gun count belongs to the gun screen, and so does the moving camera: here the count stays 0
// and the camera does not follow the model.
TEST_F(SelectionTest, CharacterScreenPublishesNoGunCount) {
    OpenScreen(kCharacters);
    EXPECT_EQ(BusSelection::NumberOfGuns, 0);
    const engine::Vector3 before = engine::Camera::main()->transform().position();
    RunFor(1);
    EXPECT_EQ(engine::Camera::main()->transform().position(), before) << "its camera stays put";
}

// ---------------------------------------------------------------- buying

struct BuyCase {
    const char* name;
    int coins;
    bool bought;
};

void PrintTo(const BuyCase& c, std::ostream* os) {
    *os << c.name;
}

class BuyTest : public SelectionTest, public ::testing::WithParamInterface<BuyCase> {};

// Buys gun 2 or fails to, then restarts the game and checks the same facts again, which shows that
// they came from the store and not from memory.
TEST_P(BuyTest, BuysOnlyWithEnoughCoinsAndKeepsWhatWasBoughtAcrossARestart) {
    const BuyCase& c = GetParam();
    // Has to come before the first boot: what the run writes must reach the disk for NewProcess to
    // read it back.
    UseStoreOnDisk();
    OpenScreen(kGuns, c.coins);
    ASSERT_TRUE(Click("RightArrow"));
    ASSERT_TRUE(Click("BuyButton"));
    EXPECT_EQ(Owned(kGuns, 2), c.bought ? 1 : 0);
    EXPECT_EQ(Preferences::Instance().Coins(), c.bought ? c.coins - 1500 : c.coins);
    // The label has to follow the balance at once, with no frame run after the click.
    EXPECT_EQ(Coins(), std::to_string(Preferences::Instance().Coins()));
    if (c.bought) {
        ExpectOwned();
    } else {
        ExpectLocked(1500);
    }
    // Past the 1.5 s delay of the offer, so a closed panel after a purchase is not just one that
    // is still to come.
    RunFor(2);
    EXPECT_EQ(PanelOpen(), !c.bought) << "the offer is for locked items only";

    NewProcess();
    BootToMenu();
    Enter(3);
    // The screen opens on item 1 again after a restart, so gun 2 is one step away.
    ASSERT_TRUE(Click("RightArrow"));
    EXPECT_EQ(Owned(kGuns, 2), c.bought ? 1 : 0);
    EXPECT_EQ(Preferences::Instance().Coins(), c.bought ? c.coins - 1500 : c.coins);
    if (c.bought) {
        ExpectOwned();
    } else {
        ExpectLocked(1500);
    }
}

// One coin below the price of 1500, exactly the price, and well above it: the exact amount is
// enough and leaves a balance of 0.
INSTANTIATE_TEST_SUITE_P(Coins, BuyTest,
                         ::testing::Values(BuyCase{"OneCoinShort", 1499, false},
                                           BuyCase{"ExactPrice", 1500, true}, BuyCase{"Plenty", 20000, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelectionTest, BuyingAnOwnedItemChargesNothing) {
    Own(kCharacters, 3);
    OpenScreen(kCharacters, 9000);
    // Called directly, because the button is hidden for owned items and cannot be clicked.
    S()->BuyButton();  // item 1, always owned
    ASSERT_TRUE(Click("RightArrow"));
    ASSERT_TRUE(Click("RightArrow"));
    ExpectOwned();
    S()->BuyButton();
    EXPECT_EQ(Preferences::Instance().Coins(), 9000);
}

TEST_F(SelectionTest, BuyingWhileTheOfferIsPendingCancelsIt) {
    OpenScreen(kCharacters, 2000);
    ASSERT_TRUE(Click("RightArrow"));
    // Stops inside the 1.5 s delay, when the offer is scheduled but not yet open.
    RunFor(1);
    ASSERT_TRUE(Click("BuyButton"));
    // Goes well past the moment at which the cancelled offer would have opened.
    RunFor(2);
    EXPECT_FALSE(PanelOpen());
    ExpectOwned();
}

// ---------------------------------------------------------------- the video offer

TEST_F(SelectionTest, TheCountdownStartsTheVideoThatUnlocksTheOfferedItem) {
    OpenScreen(kCharacters);
    ASSERT_TRUE(Click("RightArrow"));
    RunFor(1.6);
    ASSERT_TRUE(PanelOpen());
    auto* timer = Find("RewardTimerText")->GetComponent<engine::Text>();
    // The figure is taken before the first second passes, which makes six entries for a countdown
    // of five.
    std::vector<std::string> shown{timer->text};
    for (int second = 0; second < 5; ++second) {
        RunFor(1);
        shown.push_back(timer->text);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"5", "4", "3", "2", "1", "0"}));
    // Nobody pressed the watch button: reaching 0 is what starts the video.
    EXPECT_EQ(RewardedShows(), 1u) << "the video starts by itself";
    Vardenix* v = Vardenix::Instance();
    EXPECT_EQ(v->Placeholder_RV, Vardenix::Placeholders::Reward);
    EXPECT_EQ(v->RV_subPlaceholder, "selection");
    // The end of the video only sets this flag. The screen picks it up a little later, which is
    // why the item is still locked on the next line.
    ASSERT_TRUE(session->RunUntil([&] { return S()->isrewardedvideoComplete; }, 15));
    EXPECT_EQ(Owned(kCharacters, 2), 0) << "the reward is consumed 0.3 s later";
    // Longer than the 0.3 s delay; by then the item is unlocked, the flag cleared and the panel
    // closed.
    RunFor(0.4);
    EXPECT_EQ(Owned(kCharacters, 2), 1);
    EXPECT_FALSE(S()->isrewardedvideoComplete);
    EXPECT_FALSE(PanelOpen());
    ExpectOwned();
    EXPECT_EQ(Preferences::Instance().Coins(), 0) << "unlocked, not bought";
}

// The offer remembers its item when it opens. Granting whichever item is on screen at the end of
// the video would unlock gun 3 here.
TEST_F(SelectionTest, TheOfferUnlocksTheOfferedItemEvenAfterBrowsingDuringTheVideo) {
    OpenScreen(kGuns);
    ASSERT_TRUE(Click("RightArrow"));
    RunFor(1.6);
    ASSERT_EQ(S()->offeredItem(), 2);
    // Starts the video at once, ahead of the countdown.
    ASSERT_TRUE(Click("RewardWatchBtn"));
    ASSERT_TRUE(Click("RightArrow"));
    ASSERT_EQ(BusSelection::vehcileNumber, 3);
    ASSERT_TRUE(session->RunUntil([&] { return Owned(kGuns, 2) == 1; }, 15));
    EXPECT_EQ(Owned(kGuns, 3), 0) << "the gun shown when the video ended stays locked";
    ExpectLocked(3000);
    EXPECT_EQ(RewardedShows(), 1u);
    ASSERT_TRUE(Click("LeftArrow"));
    ExpectOwned();
}

TEST_F(SelectionTest, TappingWatchDuringTheCountdownAsksForOneVideo) {
    OpenScreen(kCharacters);
    ASSERT_TRUE(Click("RightArrow"));
    // The panel opened at about 1.5 s, so its countdown is still running at the first tap.
    RunFor(3);
    ASSERT_TRUE(Click("RewardWatchBtn"));
    ASSERT_TRUE(Click("RewardWatchBtn"));
    // Carries the clock to 7 s, past the 6.5 s at which the countdown would have started a video
    // of its own.
    RunFor(4);  // the countdown runs out while the video plays
    ASSERT_TRUE(session->RunUntil([&] { return Owned(kCharacters, 2) == 1; }, 15));
    // Leaves time for a second video to be requested after the first has been rewarded.
    RunFor(2);
    EXPECT_EQ(RewardedShows(), 1u);
    EXPECT_FALSE(PanelOpen());
}

TEST_F(SelectionTest, BrowsingAwayBeforeTheOfferCancelsIt) {
    Own(kCharacters, 3);
    OpenScreen(kCharacters);
    ASSERT_TRUE(Click("RightArrow"));
    RunFor(1);
    ASSERT_TRUE(Click("RightArrow"));  // item 3, owned
    // Covers both ways to go wrong: the offer for item 2 still firing, and a new one for the owned
    // item 3.
    RunFor(3);
    EXPECT_FALSE(PanelOpen()) << "neither over the owned item nor for the one browsed past";
    ASSERT_TRUE(Click("RightArrow"));  // item 4, locked
    // The delay starts afresh for item 4, and the offer names that item.
    RunFor(1.6);
    EXPECT_EQ(S()->offeredItem(), 4);
}

TEST_F(SelectionTest, NoThanksClosesTheOfferWithoutAVideo) {
    OpenScreen(kCharacters);
    ASSERT_TRUE(Click("RightArrow"));
    RunFor(1.6);
    ASSERT_TRUE(PanelOpen());
    // Lets the countdown run partly down, to about 3.
    RunFor(2);
    ASSERT_TRUE(Click("NoThanksBtn"));
    EXPECT_FALSE(PanelOpen());
    // More than the rest of the countdown, so one that kept running behind the closed panel would
    // have asked for a video by now.
    RunFor(6);
    EXPECT_EQ(RewardedShows(), 0u);
    EXPECT_FALSE(PanelOpen());
    ExpectLocked(2000);
}

TEST_F(SelectionTest, AVideoForAnItemOwnedMeanwhileGrantsNothingAndThePanelStays) {
    OpenScreen(kCharacters);
    ASSERT_TRUE(Click("RightArrow"));
    RunFor(1.6);
    ASSERT_TRUE(Click("RewardWatchBtn"));
    // The value 7 counts as owned but differs from the 1 that the screen writes, so an overwrite
    // would be visible.
    E().store().SetInt("Chractor2", 7);  // written by other means while the video plays
    ASSERT_TRUE(session->RunUntil([&] { return S()->isrewardedvideoComplete; }, 15));
    RunFor(0.5);
    EXPECT_EQ(Owned(kCharacters, 2), 7) << "nothing written over it";
    // The panel closes as part of granting the item. Here nothing is granted, so it stays open.
    EXPECT_TRUE(PanelOpen());
}

struct FailedUnlockCase {
    const char* name;
    bool noFill;  // nothing loads; otherwise both formats close before their reward
};

void PrintTo(const FailedUnlockCase& c, std::ostream* os) {
    *os << c.name;
}

class FailedUnlockTest : public SelectionTest, public ::testing::WithParamInterface<FailedUnlockCase> {};

TEST_P(FailedUnlockTest, LeavesTheItemLocked) {
    // Both formats have to fail, because a missing video falls back to a rewarded interstitial,
    // which would unlock the item.
    for (AdKind kind : {AdKind::Rewarded, AdKind::RewardedInterstitial}) {
        if (GetParam().noFill) {
            // Set before the screen is opened: the networks load their first videos during the
            // boot, and a later change would leave those available.
            sims().max().loads().setDefault(kind, LoadOutcome::NoFill(0.2));
            sims().admob().loads().setDefault(kind, LoadOutcome::NoFill(0.2));
        } else {
            // The ad opens after 0.1 s and closes at 2 s with no reward in between, like a player
            // who leaves early.
            sims().max().shows().setDefault(kind, ShowScript().opened(0.1).closed(2));
            sims().admob().shows().setDefault(kind, ShowScript().opened(0.1).closed(2));
        }
    }
    OpenScreen(kCharacters);
    ASSERT_TRUE(Click("RightArrow"));
    RunFor(1.6);
    ASSERT_TRUE(Click("RewardWatchBtn"));
    // Long enough for the video and a possible fallback to end, so the item is not merely still
    // waiting for its reward.
    RunFor(10);
    EXPECT_EQ(Owned(kCharacters, 2), 0);
    EXPECT_FALSE(S()->isrewardedvideoComplete);
    ExpectLocked(2000);
}

INSTANTIATE_TEST_SUITE_P(Videos, FailedUnlockTest,
                         ::testing::Values(FailedUnlockCase{"NoAdOnEitherNetwork", true},
                                           FailedUnlockCase{"ClosedBeforeTheReward", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelectionTest, NoVideoFallsBackToARewardedInterstitialThatUnlocks) {
    // The rewarded interstitials keep their default outcome, so the fallback has something to
    // show.
    sims().max().loads().setDefault(AdKind::Rewarded, LoadOutcome::NoFill(0.2));
    sims().admob().loads().setDefault(AdKind::Rewarded, LoadOutcome::NoFill(0.2));
    OpenScreen(kCharacters);
    ASSERT_TRUE(Click("RightArrow"));
    RunFor(1.6);
    ASSERT_TRUE(Click("RewardWatchBtn"));
    ASSERT_TRUE(session->RunUntil([&] { return Owned(kCharacters, 2) == 1; }, 15));
    // The fallback notes its placement in fields of its own, separate from those of the rewarded
    // video.
    EXPECT_EQ(Vardenix::Instance()->Placeholder_RVInter, Vardenix::Placeholders::Reward);
    EXPECT_EQ(Vardenix::Instance()->RVInter_subPlaceholder, "selection");
    EXPECT_FALSE(PanelOpen());
}

// ---------------------------------------------------------------- Select

struct SelectCase {
    const char* name;
    GameModes mode;
    // A pointer, so that the test can tell the screens apart by address.
    const Screen* screen;
    int scene;
};

void PrintTo(const SelectCase& c, std::ostream* os) {
    *os << c.name;
}

class SelectTest : public SelectionTest, public ::testing::WithParamInterface<SelectCase> {};

// On the character screen Select leads to the guns, except in sniper mode, which goes straight to
// its level. On the gun screen it leads to the level of the mode after an interstitial.
TEST_P(SelectTest, LeadsToTheSceneOfTheMode) {
    const SelectCase& c = GetParam();
    E().store().SetInt("SDKsessionNumber", 2);
    Own(*c.screen, 2);
    OpenScreen(*c.screen);
    // Set after the screen is open, which works because the mode matters at the moment of Select.
    GameManager::Instance().gameMode = c.mode;
    ASSERT_TRUE(Click("RightArrow"));
    ASSERT_TRUE(Click("SelectBtn"));
    ASSERT_TRUE(Click("SelectBtn")) << "a second tap is taken and ignored";
    const bool gunScreen = c.screen == &kGuns;
    const bool sniper = c.mode == GameModes::Sniper;
    // Going from the characters to the guns shows no loading screen; the way into a level does.
    EXPECT_EQ(Shows("Loading"), gunScreen || sniper) << "the loading screen comes up at once";
    if (gunScreen) {
        EXPECT_EQ(GameManager::Instance().CurrentGun, 2);
        EXPECT_EQ(Vardenix::Instance()->Placeholder_Inter, Vardenix::Placeholders::Selection1);
        EXPECT_EQ(Vardenix::Instance()->Inter_subPlaceholder, "selection");
        // Just under the four seconds, when the old scene must still be active.
        RunFor(3.9);
        EXPECT_EQ(Active(), c.screen->buildIndex) << "the interstitial has its four seconds";
    } else {
        EXPECT_EQ(GameManager::Instance().selectedChractor, 2);
    }
    ASSERT_TRUE(RunUntilScene(c.scene, 10));
    // If the second tap had started a load of its own, the count would be higher.
    EXPECT_EQ(session->sceneLoads(), 4u) << "splash, menu, this screen and one more";
}

// Sniper mode has no gun entry, because its character case already ends in scene 7 without passing
// the gun screen.
INSTANTIATE_TEST_SUITE_P(
    Modes, SelectTest,
    ::testing::Values(SelectCase{"CharacterSurvival", GameModes::Survival, &kCharacters, 3},
                      SelectCase{"CharacterTeam", GameModes::Team, &kCharacters, 3},
                      SelectCase{"CharacterCityMode", GameModes::CityMode, &kCharacters, 3},
                      SelectCase{"CharacterSniper", GameModes::Sniper, &kCharacters, 7},
                      SelectCase{"GunSurvival", GameModes::Survival, &kGuns, 4},
                      SelectCase{"GunTeam", GameModes::Team, &kGuns, 6},
                      SelectCase{"GunCityMode", GameModes::CityMode, &kGuns, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelectionTest, SelectOnALockedItemDoesNothing) {
    OpenScreen(kGuns);
    ASSERT_TRUE(Click("RightArrow"));
    // Click reports false because the button is hidden on a locked item. The direct call below
    // then checks that the method refuses as well.
    EXPECT_FALSE(Click("SelectBtn"));
    S()->SelectVehicle();
    // Longer than the four seconds a valid selection would wait before its load.
    RunFor(6);
    EXPECT_EQ(Active(), 3);
    EXPECT_EQ(GameManager::Instance().CurrentGun, 1);
}

// Follows the way in backwards: guns (3), characters (5), level select (2).
TEST_F(SelectionTest, BackGoesOneScreenBack) {
    OpenScreen(kGuns);
    ASSERT_TRUE(Click("BackBtn"));
    ASSERT_TRUE(RunUntilScene(5, 1));
    // Gives the new scene a frame to start before its button is used.
    Step();
    ASSERT_TRUE(Click("BackBtn"));
    ASSERT_TRUE(RunUntilScene(2, 1));
}

// ---------------------------------------------------------------- the all-unlock entries and the fade

struct EntryCase {
    const char* name;
    const Screen* screen;
    const char* counter;
    const char* entry;
    int watched;
};

void PrintTo(const EntryCase& c, std::ostream* os) {
    *os << c.name;
}

class EntryTest : public SelectionTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(EntryTest, TheUnlockAllEntryShowsASecondInUntilItsFourVideosAreWatched) {
    const EntryCase& c = GetParam();
    // The number of videos already watched is read from the store, so it has to be there before
    // the screen starts.
    E().store().SetInt(c.counter, c.watched);
    OpenScreen(*c.screen);
    RunFor(0.9);
    EXPECT_FALSE(Shows(c.entry));
    // Brings the time to 1.1 s, just past the second after which the entry appears.
    RunFor(0.2);
    // Four is the full number. At three the entry is still offered.
    EXPECT_EQ(Shows(c.entry), c.watched != 4);
}

// The two screens keep separate counters and entries. Three videos watched is the last count
// before the entry disappears.
INSTANTIATE_TEST_SUITE_P(
    Counters, EntryTest,
    ::testing::Values(EntryCase{"CharactersNone", &kCharacters, "UnlockPlayer", "UnlockAllCharactersBtn", 0},
                      EntryCase{"CharactersThree", &kCharacters, "UnlockPlayer", "UnlockAllCharactersBtn", 3},
                      EntryCase{"CharactersDone", &kCharacters, "UnlockPlayer", "UnlockAllCharactersBtn", 4},
                      EntryCase{"GunsNone", &kGuns, "UnlockGuns", "UnlockAllGunsBtn", 0},
                      EntryCase{"GunsDone", &kGuns, "UnlockGuns", "UnlockAllGunsBtn", 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelectionTest, PressingOnTheModelFadesTheControlsOutAndReleasingBringsThemBack) {
    OpenScreen(kCharacters);
    auto* controls = Find("Controls")->GetComponent<engine::CanvasGroup>();
    auto* model = Find("Character1")->GetComponent<Rotation>();
    ASSERT_NE(model, nullptr);
    model->OnPointerDown();
    // Half of a fade that takes about half a second, hence an alpha near 0.5. The tolerance allows
    // for whole frames.
    RunFor(0.25);
    EXPECT_NEAR(controls->alpha(), 0.5f, 0.05f);
    RunFor(0.3);
    EXPECT_FLOAT_EQ(controls->alpha(), 0);
    model->OnPointerUp();
    RunFor(0.55);
    EXPECT_FLOAT_EQ(controls->alpha(), 1);
    // A tween left running could go on changing the alpha after the controls are back.
    EXPECT_EQ(engine::tween::Running(controls->gameObject()), 0);

    S()->interAdClosed();
    EXPECT_TRUE(log->Contains("Vardenix:  : InterAdf has been Cloased.........."));
}

// ---------------------------------------------------------------- from level select into the level

struct FlowCase {
    const char* name;
    const char* tab;
    int scene;
    int gun;  // the gun the level starts with, 1-based
};

void PrintTo(const FlowCase& c, std::ostream* os) {
    *os << c.name;
}

class FlowTest : public SelectionTest, public ::testing::WithParamInterface<FlowCase> {};

// Plays the whole way from the menu through level select and both selection screens, and checks
// that the choices arrive in the level.
TEST_P(FlowTest, TheChosenCharacterAndGunStartTheLevel) {
    const FlowCase& c = GetParam();
    // Covers the dearest route: character 2 for 2000 and gun 3 for 3000.
    E().store().SetInt("coins", 10000);
    // Differs from every gun expected below, so a choice that was not carried over would show.
    // This matters most for sniper mode, which skips the gun screen and still has to start with
    // gun 1.
    GameManager::Instance().CurrentGun = 5;  // chosen on an earlier visit
    BootToMenu();
    ASSERT_TRUE(Click("PlayBtn"));
    ASSERT_TRUE(RunUntilScene(2));
    Step();
    ASSERT_TRUE(Click(c.tab));
    ASSERT_TRUE(Click("Level1"));
    ASSERT_TRUE(Click("PlayBtn"));
    ASSERT_TRUE(RunUntilScene(5));
    Step();
    ASSERT_TRUE(Click("RightArrow"));
    ASSERT_TRUE(Click("BuyButton"));
    ASSERT_TRUE(Click("SelectBtn"));
    // Scene 7 is the sniper level, reached directly from the character screen.
    if (c.scene != 7) {
        ASSERT_TRUE(RunUntilScene(3));
        Step();
        for (int n = 1; n < c.gun; ++n) ASSERT_TRUE(Click("RightArrow"));
        // The first gun is owned from the start and has no buy button to click.
        if (c.gun > 1) {
            ASSERT_TRUE(Click("BuyButton"));
        }
        ASSERT_TRUE(Click("SelectBtn"));
    }
    ASSERT_TRUE(RunUntilScene(c.scene, 15));
    RunFor(1);
    EXPECT_EQ(GameManager::Instance().selectedChractor, 2);
    EXPECT_EQ(GameManager::Instance().SessionStatus, 1);
    ASSERT_NE(weaponselector::instance(), nullptr);
    // The selector counts from 0 and the game manager from 1, so gun 3 is weapon 2.
    EXPECT_EQ(weaponselector::instance()->currentweapon, c.gun - 1);
    EXPECT_FALSE(log->ContainsSubstring("CurrentGun")) << "no gun outside the scene's list";
}

INSTANTIATE_TEST_SUITE_P(Modes, FlowTest,
                         ::testing::Values(FlowCase{"Survival", "ModeSurvival", 4, 3},
                                           FlowCase{"Team", "ModeTeam", 6, 2},
                                           FlowCase{"Sniper", "ModeSniper", 7, 1},
                                           FlowCase{"CityMode", "ModeCityMode", 4, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
