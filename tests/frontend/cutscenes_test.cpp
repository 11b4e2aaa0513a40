// Opening cutscenes, story cards, the typewriter, dialogue, radio chatter, weather and the program-wide
// sound object: in the shipped scenes where they are placed, and on small objects for their timing.
#include "frontend/cutscenes/Cutscenes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/particles.h"
#include "engine/scenedata/loader.h"
#include "engine/ui.h"
#include "frontend/cutscenes/SoundManager.h"
#include "gameplay/camera_shaker/CameraShaker.h"
#include "gameplay/level/LevelManager.h"
#include "gameplay/sequences/LastBullet.h"
#include "tests/frontend/shipped_game.h"
#include "tests/harness/harness.h"

namespace {

using engine::GameObject;

// A gameplay scene of the shipped content on a chosen level, entered as level select leaves it.
class ShippedCutscenes : public testing_harness::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::RegisterScenes(E(), IRONVALE_CONTENT_DIR);
    }
    void Enter(int scene, GameManager::GameModes mode, int level) {
        auto& gm = GameManager::Instance();
        gm.gameMode = mode;
        gm.CurrentLevel = level;
        gm.SessionStatus = 1;
        E().scenes().LoadImmediately(scene);
        Step();
    }
    bool Shown(const char* id) {
        GameObject* go = E().Find(id);
        return go && go->activeInHierarchy();
    }
    float Alpha(const char* id) { return E().Find(id)->GetComponent<engine::CanvasGroup>()->alpha(); }
    std::string TextOf(const char* id) { return E().Find(id)->GetComponent<engine::Text>()->text; }
    size_t LinesStartingWith(const std::string& start) {
        size_t n = 0;
        for (const auto& line : log().Texts(engine::LogLevel::Debug))
            if (line.rfind(start, 0) == 0) ++n;
        return n;
    }
};

struct OpeningCase {
    const char* name;
    int scene;
    GameManager::GameModes mode;
    const char* subtitle;
    float seconds;  // the level's cutscene time
};

class Opening : public ShippedCutscenes, public ::testing::WithParamInterface<OpeningCase> {};

// Level 1 opens on its own camera with the HUD faded out and a subtitle typed out (and written to the
// log); when the cutscene time is up, the level starts with the HUD back and the subtitle gone.
TEST_P(Opening, PlaysItsCutsceneWithASubtitleThenTheLevel) {
    const OpeningCase& c = GetParam();
    Enter(c.scene, c.mode, 1);
    EXPECT_TRUE(Shown("CutsceneCamera"));
    EXPECT_TRUE(Shown(c.subtitle));
    EXPECT_EQ(Alpha("MainCanvas"), 0);
    const std::string full = E().Find(c.subtitle)->GetComponent<engine::Text>()->text;
    ASSERT_FALSE(full.empty());
    RunFor(CutScneTextWriter::kStartDelay + 0.1);
    const std::string typing = TextOf(c.subtitle);
    EXPECT_LT(typing.size(), full.size());
    EXPECT_EQ(full.rfind(typing, 0), 0u) << "a start of the subtitle: " << typing;
    RunFor(full.size() * 0.03);
    EXPECT_EQ(TextOf(c.subtitle), full);
    EXPECT_EQ(log().Count(std::string(c.subtitle) + ": " + full), 1u);
    EXPECT_FALSE(log().ContainsSubstring("GamePlay_ActiveLevel_"));

    RunFor(c.seconds - E().time().timeAsDouble() + 0.05);
    EXPECT_TRUE(log().ContainsSubstring("GamePlay_ActiveLevel_"));
    EXPECT_FALSE(Shown("CutsceneCamera"));
    EXPECT_FALSE(Shown(c.subtitle));
    EXPECT_EQ(Alpha("MainCanvas"), 1);
    EXPECT_EQ(log().Texts(engine::LogLevel::Warning), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Shipped, Opening,
    ::testing::Values(OpeningCase{"survival", 4, GameManager::GameModes::Survival, "S01Subtitle", 5},
                      OpeningCase{"team", 6, GameManager::GameModes::Team, "T01Subtitle", 8},
                      OpeningCase{"sniper", 7, GameManager::GameModes::Sniper, "N01Subtitle", 9}),
    [](const auto& info) { return std::string(info.param.name); });

// Sniper 1 opens on the scripted last bullet: the sequence shows, the bullet flies from the ridge to
// the sentry in 7 s and the sentry dies on arrival with nothing decided; the cutscene camera stays the
// view throughout and the swap at 8.5 s hides the sequence again before the level starts.
TEST_F(ShippedCutscenes, SniperOpeningShootsTheSentryAndHidesTheShotAgain) {
    Enter(7, GameManager::GameModes::Sniper, 1);
    GameObject* sequence = LevelManager::Instance()->LastBulletEffect;
    ASSERT_NE(sequence, nullptr);
    EXPECT_TRUE(sequence->activeSelf());
    GameObject* bullet = sequence->GetComponent<LastBulletEffect>()->Bullet;
    const engine::Vector3 target = E().Find("TargetPoint")->transform().position();
    auto* sentry = E().Find("Sentry")->GetComponent<engine::Animator>();
    RunFor(3.5);
    const float halfway = engine::Distance(bullet->transform().position(), target);
    EXPECT_GT(halfway, 20.0f);
    EXPECT_LT(halfway, 40.0f) << "about half of the 60 units in half the flight";
    EXPECT_TRUE(Shown("BulletModel"));
    EXPECT_FALSE(sentry->IsInState("Die"));
    EXPECT_EQ(engine::Camera::main(), E().Find("CutsceneCamera")->GetComponent<engine::Camera>());

    RunFor(7.05 - E().time().timeAsDouble());
    EXPECT_TRUE(sentry->IsInState("Die"));
    EXPECT_FALSE(Shown("BulletModel"));
    EXPECT_EQ(E().Find("BloodSplash")->GetComponent<engine::ParticleSystem>()->playCount(), 1);
    EXPECT_TRUE(sequence->activeSelf());
    EXPECT_FALSE(LevelManager::Instance()->outcomeDecided());

    RunFor(8.5 - E().time().timeAsDouble() + 0.05);
    EXPECT_FALSE(sequence->activeSelf());
    RunFor(0.5);
    EXPECT_TRUE(log().ContainsSubstring("GamePlay_ActiveLevel_"));
    EXPECT_FALSE(sequence->activeSelf());
    EXPECT_FALSE(LevelManager::Instance()->outcomeDecided());
    EXPECT_EQ(log().Count("Last bullet: hit"), 1u);
}

// Survival 1 opens on a rocket homing on the supply cart, 5 units a frame: on arrival the cart gives way
// to its wreck and the blast, the rocket goes and the cutscene camera shakes.
TEST_F(ShippedCutscenes, SurvivalOpeningRocketBlowsUpTheCartAndShakesTheCamera) {
    Enter(4, GameManager::GameModes::Survival, 1);
    GameObject* rocket = E().Find("Rocket");
    const engine::Vector3 cart = E().Find("Cart")->transform().position();
    const float before = engine::Distance(rocket->transform().position(), cart);
    Step();
    EXPECT_NEAR(before - engine::Distance(rocket->transform().position(), cart), 5, 1e-3);
    auto* shaker = E().Find("CutsceneCamera")->GetComponent<CameraShaker>();
    ASSERT_NE(shaker, nullptr);
    const engine::Vector3 rest = shaker->transform().localPosition();
    EXPECT_TRUE(Shown("CartModel"));
    ASSERT_TRUE(RunUntil([&] { return Shown("BlastEffect"); }, 1));
    EXPECT_FALSE(Shown("Rocket"));
    EXPECT_FALSE(Shown("CartModel"));
    EXPECT_TRUE(Shown("DestroyedCart"));
    EXPECT_EQ(shaker->activeShakes(), 1);
    EXPECT_EQ(log().Count("rocket"), 1u);
    Step(5);
    EXPECT_GT(engine::Distance(shaker->transform().localPosition(), rest), 0.0f) << "shaking";
    EXPECT_LT(engine::Distance(shaker->transform().localPosition(), rest), 0.1f) << "about its own pose";
    EXPECT_EQ(engine::Camera::main(), shaker->GetComponent<engine::Camera>());
}

struct CardCase {
    const char* name;
    int level;
    const char* shown;  // the card showCutscene brings up, or null
};

class Cards : public ShippedCutscenes, public ::testing::WithParamInterface<CardCase> {};

TEST_P(Cards, LevelsOneAndThreeShowTheirCard) {
    Enter(4, GameManager::GameModes::Survival, GetParam().level);
    for (const char* card : {"S01Subtitle", "S03StoryCard"})
        EXPECT_EQ(Shown(card), GetParam().shown && std::string(card) == GetParam().shown) << card;
}

INSTANTIATE_TEST_SUITE_P(Shipped, Cards,
                         ::testing::Values(CardCase{"level_1", 1, "S01Subtitle"},
                                           CardCase{"level_2", 2, nullptr},
                                           CardCase{"level_3", 3, "S03StoryCard"},
                                           CardCase{"level_4", 4, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

// The Survival 3 card types its story and goes after 6 s; its dialogue line joins from the second
// showing in a run (a retry), and a new run starts without it again.
TEST_F(ShippedCutscenes, BootCampCardAddsItsDialogueFromTheSecondShowing) {
    Enter(4, GameManager::GameModes::Survival, 3);
    EXPECT_TRUE(Shown("S03StoryCard"));
    EXPECT_FALSE(Shown("SergeantLine"));
    RunFor(6.1);
    EXPECT_FALSE(Shown("S03StoryCard"));
    EXPECT_EQ(LinesStartingWith("StoryText: Boot Camp."), 1u);

    E().scenes().LoadImmediately(4);  // the retry reloads the scene
    Step();
    EXPECT_TRUE(Shown("S03StoryCard"));
    EXPECT_TRUE(Shown("SergeantLine"));

    NewProcess();
    engine::RegisterScenes(E(), IRONVALE_CONTENT_DIR);
    Enter(4, GameManager::GameModes::Survival, 3);
    EXPECT_TRUE(Shown("S03StoryCard"));
    EXPECT_FALSE(Shown("SergeantLine"));
}

// Radio chatter in the Survival scene: a random clip 4 s in and every 5 s after; none while its object
// is hidden, and the same rhythm again from when it is shown.
TEST_F(ShippedCutscenes, RadioChatterEveryFiveSecondsUntilHidden) {
    Enter(4, GameManager::GameModes::Survival, 2);
    GameObject* radio = E().Find("BgVoiceOvers");
    auto* source = radio->GetComponent<engine::AudioSource>();
    auto plays = [&] { return source->history().size(); };
    RunFor(BgVoiceOvers::kFirstAfter - 0.1);
    EXPECT_EQ(plays(), 0u);
    RunFor(0.2);
    EXPECT_EQ(plays(), 1u);
    RunFor(2 * BgVoiceOvers::kEvery);
    EXPECT_EQ(plays(), 3u);
    for (const auto& p : source->history()) EXPECT_TRUE(p.clip == "radio_1" || p.clip == "radio_2") << p.clip;

    radio->SetActive(false);
    RunFor(12);
    radio->SetActive(true);
    EXPECT_EQ(plays(), 3u);
    RunFor(BgVoiceOvers::kFirstAfter - 0.1);
    EXPECT_EQ(plays(), 3u);
    RunFor(0.2);
    EXPECT_EQ(plays(), 4u);
}

// ---------------------------------------------------------------- the components on small objects

class CutsceneParts : public testing_harness::EngineFixture {
  protected:
    engine::CanvasGroup* Group(const std::string& name) {
        return Make(name)->AddComponent<engine::CanvasGroup>();
    }
};

struct SwapCase {
    const char* name;
    bool showCanvas;
    float alphaAfter;
};

class Swap : public CutsceneParts, public ::testing::WithParamInterface<SwapCase> {};

TEST_P(Swap, SwapsItsObjectsAtItsTimeWithTheCanvasesHiddenUntilThen) {
    E().BeginBatch();
    auto* controls = Group("Controls");
    auto* hud = Group("HUD");
    GameObject* shown = Make("Shown");
    shown->SetActive(false);
    GameObject* hidden = Make("Hidden");
    auto* swap = Make("Cutscene")->AddComponent<CutsceneManage>();
    swap->ToActivtate = {shown};
    swap->ToDeativate = {hidden};
    swap->ShowCanvas = GetParam().showCanvas;
    swap->cf2 = controls;
    swap->gameCanvas = hud;
    swap->time = 2;
    E().EndBatch();
    EXPECT_EQ(controls->alpha(), 0);
    EXPECT_EQ(hud->alpha(), 0);
    RunFor(1.95);
    EXPECT_FALSE(shown->activeSelf());
    EXPECT_TRUE(hidden->activeSelf());
    RunFor(0.1);
    EXPECT_TRUE(shown->activeSelf());
    EXPECT_FALSE(hidden->activeSelf());
    EXPECT_EQ(controls->alpha(), GetParam().alphaAfter);
    EXPECT_EQ(hud->alpha(), GetParam().alphaAfter);
}

INSTANTIATE_TEST_SUITE_P(Fixture, Swap,
                         ::testing::Values(SwapCase{"canvases_back", true, 1},
                                           SwapCase{"canvases_stay_hidden", false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Hidden before its time, a swap does not happen later; shown again, it counts its whole time afresh,
// once. Disabling only the component does the same.
TEST_F(CutsceneParts, ASwapHiddenBeforeItsTimeStartsAfreshWhenShownAgain) {
    for (bool wholeObject : {true, false}) {
        E().BeginBatch();
        GameObject* shown = Make("Shown");
        shown->SetActive(false);
        GameObject* go = Make("Cutscene");
        auto* swap = go->AddComponent<CutsceneManage>();
        swap->ToActivtate = {shown};
        swap->time = 2;
        E().EndBatch();
        RunFor(1.5);
        auto setOn = [&](bool on) { wholeObject ? go->SetActive(on) : swap->enabled(on); };
        setOn(false);
        RunFor(3);
        EXPECT_FALSE(shown->activeSelf()) << wholeObject;
        setOn(true);
        RunFor(1.95);
        EXPECT_FALSE(shown->activeSelf()) << wholeObject;
        RunFor(0.1);
        EXPECT_TRUE(shown->activeSelf()) << wholeObject;
        shown->SetActive(false);
        RunFor(3);
        EXPECT_FALSE(shown->activeSelf()) << "one swap per showing: " << wholeObject;
    }
}

class Typewriter : public CutsceneParts {
  protected:
    CutScneTextWriter* Writer(const std::string& text) {
        E().BeginBatch();
        go = Make("Story");
        label = go->AddComponent<engine::Text>();
        label->text = text;
        auto* w = go->AddComponent<CutScneTextWriter>();
        E().EndBatch();
        return w;
    }
    GameObject* go = nullptr;
    engine::Text* label = nullptr;
};

TEST_F(Typewriter, ThirtyCharactersAreWrittenInOnePointNineSeconds) {
    const std::string full = "Thirty characters, all typed.";
    ASSERT_EQ(full.size() + 1, 30u);
    Writer(full + "!");
    RunFor(0.95);
    EXPECT_EQ(label->text, full + "!") << "shown whole until the second is up";
    RunFor(0.1);
    EXPECT_LT(label->text.size(), 5u);
    RunFor(0.8);  // 1.85 s
    EXPECT_LT(label->text.size(), 30u);
    RunFor(0.06);  // 1.91 s
    EXPECT_EQ(label->text, full + "!");
    EXPECT_EQ(log().Count("Story: " + full + "!"), 1u);
}

// The typing waits in real time at first, then counts game time: a paused game stops it.
TEST_F(Typewriter, PausedGameStopsTheTyping) {
    Writer("A paused game holds the text.");
    E().time().timeScale(0);
    RunFor(1.2);
    EXPECT_EQ(label->text, "A");
    RunFor(2);
    EXPECT_EQ(label->text, "A");
    E().time().timeScale(1);
    RunFor(1);
    EXPECT_EQ(label->text, "A paused game holds the text.");
}

// Hidden halfway, the typing stops; shown again, it types the whole text from the start with one
// writer only: the text on screen is always a start of the story.
TEST_F(Typewriter, ShownAgainItTypesTheWholeTextOnceMore) {
    const std::string full = "One writer per text, from the start each time it is shown.";
    for (bool wholeObject : {true, false}) {
        log().Clear();
        auto* w = Writer(full);
        RunFor(1.5);
        const std::string cut = label->text;
        ASSERT_GT(cut.size(), 3u);
        ASSERT_LT(cut.size(), full.size());
        auto setOn = [&](bool on) { wholeObject ? go->SetActive(on) : w->enabled(on); };
        setOn(false);
        RunFor(3);
        EXPECT_EQ(label->text, cut) << wholeObject;
        setOn(true);
        EXPECT_EQ(label->text, full) << "the whole text while it waits: " << wholeObject;
        for (int i = 0; i < 60 * 4; ++i) {
            Step();
            ASSERT_EQ(full.rfind(label->text, 0), 0u) << label->text;
        }
        EXPECT_EQ(label->text, full);
        EXPECT_EQ(w->newstringkid, full);
        EXPECT_EQ(log().Count("Story: " + full), 1u);
        E().Destroy(go);
        Step();
    }
}

TEST_F(Typewriter, NeverShowsHalfACharacter) {
    const std::string full = "Zoë — 12 °C";
    Writer(full);
    for (int i = 0; i < 60 * 2; ++i) {
        Step();
        const std::string& t = label->text;
        ASSERT_EQ(full.rfind(t, 0), 0u);
        if (t.size() < full.size()) {
            EXPECT_NE(static_cast<unsigned char>(full[t.size()]) & 0xC0, 0x80) << "cut inside a character";
        }
    }
    EXPECT_EQ(label->text, full);
}

struct StartCase {
    const char* name;
    int level;
    bool cutsceneKept;
};

class Start : public CutsceneParts, public ::testing::WithParamInterface<StartCase> {};

TEST_P(Start, LaterLevelsGoStraightToTheGame) {
    GameManager::Instance().CurrentLevel = GetParam().level;
    E().BeginBatch();
    GameObject* cutscene = Make("Cutscene");
    GameObject* game = Make("Game");
    game->SetActive(false);
    auto* start = Make("Start")->AddComponent<StartCutscene>();
    start->StartCutsceneObject = cutscene;
    start->CompleteGame = game;
    E().EndBatch();
    EXPECT_EQ(cutscene->activeSelf(), GetParam().cutsceneKept);
    EXPECT_EQ(game->activeSelf(), !GetParam().cutsceneKept);
}

INSTANTIATE_TEST_SUITE_P(Fixture, Start,
                         ::testing::Values(StartCase{"level_1", 1, true}, StartCase{"level_2", 2, false},
                                           StartCase{"level_9", 9, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The delayed end counts real time, so a paused game still ends the cutscene; hidden first, it never
// ends it.
TEST_F(CutsceneParts, TheDelayedEndCountsRealTimeAndStopsWhenHidden) {
    for (bool hideFirst : {false, true}) {
        GameManager::Instance().CurrentLevel = 1;
        E().BeginBatch();
        GameObject* cutscene = Make("Cutscene");
        GameObject* game = Make("Game");
        game->SetActive(false);
        GameObject* holder = Make("Start");
        auto* start = holder->AddComponent<StartCutscene>();
        start->StartCutsceneObject = cutscene;
        start->CompleteGame = game;
        E().EndBatch();
        E().time().timeScale(0);
        start->EndCutSceneCall();
        RunFor(20);
        start->EndCutSceneCall();  // asked again: one end, 30 s from now
        if (hideFirst) holder->SetActive(false);
        RunFor(29.9);
        EXPECT_TRUE(cutscene->activeSelf());
        RunFor(0.2);
        EXPECT_EQ(cutscene->activeSelf(), hideFirst);
        EXPECT_EQ(game->activeSelf(), !hideFirst);
        E().time().timeScale(1);
    }
}

TEST_F(CutsceneParts, DialogueShowsFromTheSecondEnableInARun) {
    auto build = [&] {
        E().BeginBatch();
        GameObject* go = Make("Dialogue");
        go->SetActive(false);
        Make("Line", go)->SetActive(false);
        go->AddComponent<enableDialogue>();
        E().EndBatch();
        return go;
    };
    GameObject* first = build();
    first->SetActive(true);
    EXPECT_FALSE(first->transform().GetChild(0)->gameObject().activeSelf());
    first->SetActive(false);
    first->SetActive(true);
    EXPECT_TRUE(first->transform().GetChild(0)->gameObject().activeSelf());
    GameObject* other = build();
    other->SetActive(true);
    EXPECT_TRUE(other->transform().GetChild(0)->gameObject().activeSelf()) << "one flag for the whole run";

    NewProcess();
    GameObject* fresh = build();
    fresh->SetActive(true);
    EXPECT_FALSE(fresh->transform().GetChild(0)->gameObject().activeSelf());
}

TEST_F(CutsceneParts, WeatherShowsItsThirdChildOnly) {
    E().BeginBatch();
    GameObject* weather = Make("Weather");
    weather->SetActive(false);
    for (const char* n : {"Snow", "Rain", "Storm", "Extra"}) Make(n, weather);
    weather->AddComponent<SnowAndRainRandom>();
    E().EndBatch();
    weather->SetActive(true);
    std::string shown;
    for (int i = 0; i < 4; ++i)
        shown += weather->transform().GetChild(i)->gameObject().activeSelf() ? '1' : '0';
    EXPECT_EQ(shown, "0011") << "the fourth child is not the weather's";
}

// ---------------------------------------------------------------- the sound object

class SoundObject : public frontend_test::ShippedGame {};

// The splash scene's sound object lives through every later scene; a copy made later removes itself.
TEST_F(SoundObject, OneForTheWholeRun) {
    BootToMenu();
    SoundManager* kept = SoundManager::instance();
    ASSERT_NE(kept, nullptr);
    Enter(2);
    Enter(1);
    EXPECT_EQ(SoundManager::instance(), kept);
    EXPECT_EQ(E().FindObjectsOfType<SoundManager>().size(), 1u);

    GameObject* copy = E().CreateGameObject("SoundManagerCopy");
    copy->AddComponent<SoundManager>();
    Step();
    EXPECT_EQ(SoundManager::instance(), kept);
    EXPECT_EQ(E().FindObjectsOfType<SoundManager>(true).size(), 1u);

    kept->buttonClickSound();
    const auto* click = kept->transform().GetChild(2)->gameObject().GetComponent<engine::AudioSource>();
    ASSERT_FALSE(click->history().empty());
    EXPECT_EQ(click->history().back().clip, "button_click");
    kept->PlaySoundClip(kept->whooshClip, true);
    EXPECT_TRUE(kept->otherController->isPlaying());
    EXPECT_TRUE(kept->otherController->loop);
    EXPECT_EQ(kept->otherController->history().back().clip, "whoosh");
}

}  // namespace
