// The entry screens, the menu music, the playlist, the big-banner screens and the object kept across
// scenes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "engine/audio.h"
#include "engine/scenedata/loader.h"
#include "engine/ui.h"
#include "frontend/boot/AssetsLoadingScript.h"
#include "frontend/boot/DonotDestroyOnLoad.h"
#include "frontend/boot/LoadingBanner.h"
#include "frontend/boot/PrivacyScript.h"
#include "frontend/boot/loopscript.h"
#include "frontend/menu/PlayerPresistence.h"
#include "frontend/session/Session.h"
#include "monetization/Vardenix.h"
#include "services/sim/simulated_services.h"
#include "tests/frontend/shipped_game.h"
#include "tests/harness/harness.h"

namespace {

using frontend_test::ShippedGame;

// The length of one default Step, used below to allow for events that land on a frame boundary.
constexpr double kFrame = 1.0 / 60.0;

// The shipped entry-screen scenes on their own, as a build that opens one of them would.
class EntryScreenTest : public testing_harness::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::RegisterScenes(E(), IRONVALE_CONTENT_DIR);
        // Subscribed before any test loads a scene, so loads[0] is the entry screen itself and
        // loads[1] the scene that follows it.
        E().scenes().SubscribeSceneLoaded([this](const engine::Scene& s) {
            loads.push_back({s.buildIndex, E().time().realtimeAsDouble()});
        });
    }
    int Active() { return E().scenes().GetActiveScene().buildIndex; }

    struct Load {
        int buildIndex;
        double at;
    };
    std::vector<Load> loads;
};

// What the loading screen showed, frame by frame, until the scene was replaced.
struct LoadingRun {
    std::vector<std::string> texts;  // each change of the text, in order
    float lastBar = 0;               // when the menu replaced the screen
};

// Steps the engine while scene 9, the loading screen, is active, and calls the optional hook
// before each step with the current real time. The 20 s limit makes a screen that never finishes
// fail its test instead of hanging it.
LoadingRun WatchLoadingScreen(engine::Engine& e, const std::function<void()>& step,
                              const std::function<void(double)>& at = nullptr) {
    auto run = std::make_shared<LoadingRun>();  // the bar's listener may outlive this call
    auto* text = e.Find("Instruction")->GetComponent<engine::Text>();
    e.Find("FillBar")->GetComponent<engine::Slider>()->onValueChanged.AddListener(
        [run](float v) { run->lastBar = v; });
    while (e.scenes().GetActiveScene().buildIndex == 9 && e.time().realtimeAsDouble() < 20) {
        if (at) at(e.time().realtimeAsDouble());
        step();
        // The step may have replaced the scene, and the text object with it, so this check has to
        // come before text is read again.
        if (e.scenes().GetActiveScene().buildIndex != 9) break;
        // Only changes are kept: a text that stays up for many frames counts once, and the empty
        // text before the first is skipped.
        if (!text->text.empty() && (run->texts.empty() || run->texts.back() != text->text))
            run->texts.push_back(text->text);
    }
    // Returns a copy, so a later call of the listener cannot alter the result.
    return *run;
}

TEST_F(EntryScreenTest, LoadingScreenShowsItsTextsUnderTheBarThenLoadsTheMenu) {
    E().scenes().LoadImmediately("AssetsLoading");
    const auto* screen = E().FindObjectOfType<AssetsLoadingScript>();
    ASSERT_NE(screen, nullptr);
    const std::vector<std::string> texts = screen->Instructions;  // the screen goes with its scene
    ASSERT_EQ(texts.size(), 3u);
    const LoadingRun run = WatchLoadingScreen(E(), [&] { Step(); });
    EXPECT_EQ(run.texts, texts);
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[1].buildIndex, 1);
    // The screen starts in its first frame; the menu follows 0.1 s + 3 texts + 2 s later.
    EXPECT_NEAR(loads[1].at, kFrame + 5.1, 1.5 * kFrame);
    // The menu replaces the screen before the bar is full, at about 0.83.
    EXPECT_NEAR(run.lastBar, 5.0f / 6.0f, 1.0f / 60.0f);
}

// A second start while the texts run would run past their end and load the menu twice.
TEST_F(EntryScreenTest, StartsDuringARunAreIgnored) {
    E().scenes().LoadImmediately("AssetsLoading");
    auto* screen = E().FindObjectOfType<AssetsLoadingScript>();
    const std::vector<std::string> texts = screen->Instructions;
    bool restarted = false, reloaded = false;
    const LoadingRun run = WatchLoadingScreen(
        E(), [&] { Step(); },
        [&](double t) {
            // With one second per text, the second text shows from about 1.12 s to 2.12 s, so both
            // extra starts land in the middle of it. The flags make each happen once, and the
            // screen pointer is still good because the hook runs only while scene 9 is active.
            if (t >= 1.5 && !restarted) {
                screen->StartDisclaimer();
                restarted = true;
            }
            if (t >= 2.0 && !reloaded) {
                screen->StartLoading();
                reloaded = true;
            }
        });
    EXPECT_EQ(run.texts, texts) << "each text once, in order";
    ASSERT_EQ(loads.size(), 2u);
    // The same arrival time as in an undisturbed run: the extra starts neither delay the menu nor
    // bring it forward.
    EXPECT_NEAR(loads[1].at, kFrame + 5.1, 1.5 * kFrame);
    Step(10);
    EXPECT_EQ(loads.size(), 2u) << "the menu loads once";
}

// Hand-built objects where a scene would hide the case.
class BootComponentTest : public testing_harness::EngineFixture {};

// Once a run has asked for the menu, a new start begins again from the first text with an empty bar.
TEST_F(BootComponentTest, LoadingScreenStartsAgainFromTheFirstText) {
    engine::Engine& e = E();
    auto* text = e.CreateGameObject("Text")->AddComponent<engine::Text>();
    auto* bar = e.CreateGameObject("Bar")->AddComponent<engine::Slider>();
    auto* screen = e.CreateGameObject("Screen")->AddComponent<AssetsLoadingScript>();
    // The fields are filled in before the first frame runs, because that is when the screen
    // starts.
    screen->Instructions = {"a", "b"};
    screen->ShowText = text;
    screen->FillBar = bar;
    RunFor(4.2);  // 0.1 s, two texts, 2 s: the load is asked for (no menu scene here)
    EXPECT_EQ(text->text, "b");
    screen->StartDisclaimer();
    // Long enough to pass the 0.1 s delay and reach the first text, but well short of the second.
    RunFor(0.2);
    EXPECT_EQ(text->text, "a");
    EXPECT_LT(bar->value(), 0.1f);
}

TEST_F(EntryScreenTest, TapToPlayOpensTheMenuAndItsPrivacyLinkTheBuiltInPage) {
    // The simulated platform records the address that the link opens, so the test can read it
    // back; it has to stay alive until then.
    auto sims = std::make_unique<services::sim::SimulatedServices>(E());
    E().scenes().LoadImmediately("TapToPlay");
    Step();
    ASSERT_TRUE(ClickWidget(E(), "PrivacyLink"));
    EXPECT_EQ(sims->platform().openedUrls(),
              std::vector<std::string>{PrivacyScript::kDefaultPrivacyPolicyLink});
    // Opening the privacy page leaves the entry screen in place.
    EXPECT_EQ(Active(), 10);
    ASSERT_TRUE(ClickWidget(E(), "TapArea"));
    // The tap only asks for the menu; the scene has changed after the next frame.
    Step();
    EXPECT_EQ(Active(), 1);
}

class MenuMusicTest : public ShippedGame {
  protected:
    engine::AudioSource* Source() {
        DonotDestroyOnLoad* music = DonotDestroyOnLoad::Instance();
        return music ? music->GetComponent<engine::AudioSource>() : nullptr;
    }
    // Searches the whole engine instead of going through Instance(), so a duplicate that never
    // became the instance is counted too.
    size_t Copies() { return E().FindObjectsOfType<DonotDestroyOnLoad>(true).size(); }
};

TEST_F(MenuMusicTest, OneTrackPlaysThroughTheMenusAndStopsInGameplay) {
    BootToMenu();
    // This pointer is compared with Source() after every scene change, which shows that the same
    // object survived and not merely an equal one.
    engine::AudioSource* source = Source();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->isPlaying());
    ASSERT_EQ(source->history().size(), 1u);
    EXPECT_EQ(source->history()[0].clip, "menu_music_2") << "the playlist starts with its second clip";

    ASSERT_TRUE(Click("PlayBtn"));
    ASSERT_TRUE(RunUntilScene(2));
    E().scenes().LoadScene(1);
    Step();  // the frame that builds the menu scene, and its music object, again
    ASSERT_EQ(Active(), 1);
    EXPECT_EQ(E().FindObjectsOfType<DonotDestroyOnLoad>().size(), 1u) << "the new copy never wakes";
    // The list goes forward and back between menu scenes and ends by loading scene 1 on top of
    // itself, where a second music object is most likely to appear.
    for (int scene : {2, 1, 5, 3, 2, 1, 1}) {
        // Read before the scene change, so a track that started over would show a smaller time
        // afterwards.
        const float before = source->time();
        Enter(scene);
        RunFor(0.5);
        EXPECT_EQ(Source(), source) << "scene " << scene;
        EXPECT_EQ(Copies(), 1u) << "scene " << scene;
        EXPECT_TRUE(source->isPlaying()) << "scene " << scene;
        EXPECT_GT(source->time(), before) << "the track goes on in scene " << scene;
    }
    EXPECT_EQ(source->history().size(), 1u) << "never restarted";

    // The mode, level and session status live in the GameManager singleton and must be set before
    // scene 4 is entered, since the scene is built from Enter on.
    auto& gm = GameManager::Instance();
    gm.gameMode = GameManager::GameModes::Survival;
    gm.CurrentLevel = 2;
    gm.SessionStatus = 1;
    Enter(4);
    EXPECT_FALSE(source->isPlaying());
    // A source stopped for gameplay is as silent as one whose clip has ended, so the playlist gets
    // three seconds in which it could wrongly move on.
    RunFor(3);
    EXPECT_FALSE(source->isPlaying()) << "the playlist does not start the next track in gameplay";
    EXPECT_EQ(source->history().size(), 1u);

    Enter(1);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(Copies(), 1u);
}

TEST_F(BootComponentTest, PlaylistPlaysTheNextClipWheneverTheSourceFallsSilent) {
    auto* go = E().CreateGameObject("Music");
    auto* source = go->AddComponent<engine::AudioSource>();
    auto* list = go->AddComponent<loopscript>();
    list->clips = {engine::AudioClip::Create("a", 1), engine::AudioClip::Create("b", 1),
                   engine::AudioClip::Create("c", 1)};
    list->source = source;
    // With clips of one second, plays start at about 0, 1, 2, 3 and 4 s. The order begins at the
    // second clip and wraps from "c" to "a"; the spare half second absorbs any frame lost between
    // clips.
    RunFor(4.5);
    std::vector<std::string> played;
    for (const auto& p : source->history()) played.push_back(p.clip);
    EXPECT_EQ(played, (std::vector<std::string>{"b", "c", "a", "b", "c"}));
    // Disabling the source silences it in the middle of a clip, which the playlist must not take
    // for the end of one.
    source->enabled(false);
    RunFor(2);
    EXPECT_EQ(source->history().size(), 5u) << "a disabled source is left alone";
}

// Pairs a banner type with the placeholder its request should carry. The two names need not match:
// Loading asks for "Selection".
struct BannerCase {
    LoadingBanner::BigBannerType type;
    const char* placeholder;
};

class LoadingBannerTest : public ShippedGame, public ::testing::WithParamInterface<BannerCase> {};

TEST_P(LoadingBannerTest, AsksForTheBigBannerByItsType) {
    BootToMenu();
    engine::GameObject* screen = E().CreateGameObject("Screen");
    // The object stays inactive while the component is added and its type set, so the request made
    // on activation already uses that type.
    screen->SetActive(false);
    screen->AddComponent<LoadingBanner>()->bannerType = GetParam().type;
    screen->SetActive(true);
    const auto requested = sims().analyticsLog().last("firebase", "ShowAdRequested");
    // Stops the test here if no request was logged, since the lines below dereference it.
    ASSERT_TRUE(requested.has_value());
    EXPECT_EQ(requested->param("Placeholder")->value, GetParam().placeholder);
    EXPECT_EQ(requested->param("SubPlaceholder")->value, "BigBanner");
    EXPECT_EQ(requested->param("AdFormat")->value, "MedRect");
}

// The placeholder doubles as the test name suffix, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Types, LoadingBannerTest,
                         ::testing::Values(BannerCase{LoadingBanner::BigBannerType::Loading, "Selection"},
                                           BannerCase{LoadingBanner::BigBannerType::LevelComplete,
                                                      "LevelComplete"}),
                         [](const auto& info) { return std::string(info.param.placeholder); });

TEST_F(BootComponentTest, KeptObjectIsTheFirstAndLaterCopiesRemoveThemselves) {
    engine::Engine& e = E();
    // Scene 0 builds a new "Kept" object on every load, while scene 1 builds nothing, so the kept
    // object has to survive there without help.
    e.scenes().Register(0, "A", [](engine::Engine& en) {
        en.CreateGameObject("Kept")->AddComponent<PlayerPresistence>();
        en.CreateGameObject("Plain");
    });
    e.scenes().Register(1, "B", [](engine::Engine&) {});
    e.scenes().LoadImmediately(0);
    engine::GameObject* first = PlayerPresistence::player();
    ASSERT_NE(first, nullptr);
    // The sequence leaves the first scene, returns to it, reloads it in place and leaves again;
    // each load of scene 0 makes a copy that has to go.
    for (int scene : {1, 0, 0, 1}) {
        e.scenes().LoadImmediately(scene);
        // Gives a copy one frame to remove itself before the count.
        Step();
        EXPECT_EQ(PlayerPresistence::player(), first);
        EXPECT_EQ(e.FindObjectsOfType<PlayerPresistence>(true).size(), 1u) << "scene " << scene;
    }
}

}  // namespace
