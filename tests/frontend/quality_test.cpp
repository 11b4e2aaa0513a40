// The game's own quality components: in the shipped scenes where they live, and on their own where a
// rule needs exact frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameManager.h"
#include "engine/device.h"
#include "engine/scenedata/loader.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "frontend/quality/EasyFramerateCounter.h"
#include "frontend/quality/LowMemory.h"
#include "frontend/quality/QualityCheck.h"
#include "frontend/quality/QualitySettingsAdjusterScript.h"
#include "frontend/session/Session.h"
#include "tests/harness/harness.h"

namespace {

using engine::Resolution;

// RunFor takes this as the length of a frame, so timings round to thirds of a second: 5 s is 15
// frames.
constexpr double kSlow = 1.0 / 3;  // three frames a second
constexpr Resolution kNative{1920, 1080};
// The steps are 95, 90, 85 and 80 percent of kNative, not of the step before: 1920 * 0.90 = 1728,
// whereas 95 percent of 1824 would give about 1733.
const std::vector<Resolution> kSteps{{1824, 1026}, {1728, 972}, {1632, 918}, {1536, 864}};

// Runs the quality components inside the shipped scenes. The scenes have to be registered before
// LoadImmediately can find them by build index, and the native resolution is set first so that a
// later change can be told from it.
class QualityScreens : public testing_harness::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::RegisterScenes(E(), IRONVALE_CONTENT_DIR);
        E().device().SetResolution(kNative.width, kNative.height, true);
    }
    // Fills in the GameManager before the load, so that the objects of scene 4 already find a
    // survival level in progress when they start.
    void EnterGameplay() {
        auto& gm = GameManager::Instance();
        gm.gameMode = GameManager::GameModes::Survival;
        gm.CurrentLevel = 2;
        gm.SessionStatus = 1;
        E().scenes().LoadImmediately(4);
    }
    Resolution Screen() { return E().device().currentResolution(); }
};

// ---------------------------------------------------------------- resolution steps in gameplay

TEST_F(QualityScreens, SlowGameplayStepsTheResolutionDownFourTimesThenStays) {
    EnterGameplay();
    // Ends at about 4.7 s, just short of the first 5 s interval, so the native size still stands.
    RunFor(4.5, kSlow);  // 14 frames
    EXPECT_EQ(Screen(), kNative);
    EXPECT_FLOAT_EQ(E().time().fixedDeltaTime(), 0.0334f) << "the physics step of the gameplay scenes";
    // Brings the clock past 7 s, about two seconds after the first step is due. The loop then
    // advances by exactly 15 frames a pass, so the checks stay clear of the moments at which the
    // resolution changes.
    RunFor(2.5, kSlow);
    for (size_t i = 0; i < kSteps.size(); ++i) {
        EXPECT_EQ(Screen(), kSteps[i]) << "a step every 5 s, checked at " << 7 + i * 5 << " s";
        EXPECT_FALSE(E().device().fullScreen());
        RunFor(5, kSlow);
    }
    // Another 20 s would be time for four more steps. The size has to stay at 80 percent, the last
    // entry.
    RunFor(20, kSlow);
    EXPECT_EQ(Screen(), kSteps.back());
}

TEST_F(QualityScreens, PausedGameNeverLowersTheResolution) {
    EnterGameplay();
    Step();
    ASSERT_TRUE(ClickWidget(E(), "PauseBtn"));
    Step();
    // A required condition: if the pause button had not stopped game time, the slow frames below
    // would be ordinary gameplay and the test would measure something else.
    ASSERT_EQ(E().time().timeScale(), 0);
    // Six intervals of slow frames, enough for all four steps if paused time were counted.
    RunFor(30, kSlow);
    EXPECT_EQ(Screen(), kNative) << "paused frames are not slow frames";
    ASSERT_TRUE(ClickWidget(E(), "ResumeBtn"));
    // The first interval still holds the fast frames from before the pause; then 5 s of slow ones.
    RunFor(8, kSlow);
    EXPECT_EQ(Screen(), kSteps[0]) << "slow frames after the pause count";
}

// The counterpart of the slow run: the same scene for 30 s at the default frame length, in which
// time a wrongly triggered step would show.
TEST_F(QualityScreens, GameplayAtSixtyFramesKeepsItsResolution) {
    EnterGameplay();
    RunFor(30);
    EXPECT_EQ(Screen(), kNative);
}

// Puts the adjuster alone on a new object, without a shipped scene around it, so that a test
// decides the length of each frame the script sees.
class ResolutionScript : public testing_harness::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Has to come before AddComponent, because the script works out its steps from the
        // resolution it finds at creation.
        E().device().SetResolution(kNative.width, kNative.height, true);
        script = Make("GameController")->AddComponent<QualitySettingsAdjusterScript>();
    }
    Resolution Screen() { return E().device().currentResolution(); }
    QualitySettingsAdjusterScript* script = nullptr;
};

// Neither slow stretch reaches 5 s alone (3 s and 3.9 s), but together at least 3 + 2.9 = 5.9 s
// count. A script that cleared its slow time on recovery would still be at the native size here.
TEST_F(ResolutionScript, SlowTimeAddsUpAcrossARecovery) {
    RunFor(3, kSlow);
    RunFor(10);  // 60 frames a second
    EXPECT_EQ(Screen(), kNative);
    // Counted again only once the interval shows the slow rate, so at least 2.9 of these 3.9 s count.
    RunFor(3.9, kSlow);
    EXPECT_EQ(Screen(), kSteps[0]);
}

// Two seconds at each rate let an interval pass that holds frames of that rate alone. The narrow
// tolerance shows that the second figure is not an average with the earlier, faster frames.
TEST_F(ResolutionScript, MeasuresFramesPerSecondOverEachInterval) {
    RunFor(2, 1.0 / 40);
    EXPECT_NEAR(script->currentFrameRate, 40, 0.01);
    RunFor(2, 1.0 / 20);
    EXPECT_NEAR(script->currentFrameRate, 20, 0.01);
}

TEST_F(ResolutionScript, QualityChangeGoesBackToTheStoredOriginalAndStartsTheStepsAgain) {
    auto& store = E().store();
    // Steps fall due at 5 s and 10 s, so the script stands on its second one.
    RunFor(10.5, kSlow);
    ASSERT_EQ(Screen(), kSteps[1]);

    script->QualityChange();
    EXPECT_EQ(Screen(), kSteps[1]) << "nothing stored: only the steps start again";
    // GotOriginals makes the stored original count. The three sizes in play (original 1280 x 720,
    // optimal 1000 x 500, current 1728 x 972) all differ, so each check shows which one was
    // applied.
    store.SetInt("GotOriginals", 1);
    store.SetInt("OriginalResolutionWidth", 1280);
    store.SetInt("OriginalResolutionHeight", 720);
    store.SetInt("ScreenResolutionWidth", 1000);
    store.SetInt("ScreenResolutionHeight", 500);
    store.SetInt("ScreenResolutionCounter", 2);
    script->UseOptimalResolution();
    EXPECT_EQ(Screen(), (Resolution{1000, 500}));
    // Besides restoring the original, this call drops the stored optimal size, which is why the
    // next UseOptimalResolution has nothing to apply.
    script->QualityChange();
    EXPECT_EQ(Screen(), (Resolution{1280, 720}));
    EXPECT_FALSE(store.HasKey("ScreenResolutionWidth"));
    EXPECT_FALSE(store.HasKey("ScreenResolutionCounter"));
    script->UseOptimalResolution();
    EXPECT_EQ(Screen(), (Resolution{1280, 720})) << "its key is gone";

    // One interval after the restart. The result is 1824 x 1026: neither the third step nor 95
    // percent of the restored 1280 x 720, which would be 1216 x 684.
    RunFor(5.4, kSlow);
    EXPECT_EQ(Screen(), kSteps[0]) << "the first step again, from the resolution at creation";
    // The stored original survives QualityChange, so it can still be applied after a new step.
    script->UseOriginalResolution();
    EXPECT_EQ(Screen(), (Resolution{1280, 720}));
}

// ---------------------------------------------------------------- low memory and small phones

struct PhoneCase {
    const char* name;
    int memoryMB;
    // Whether the LowMemory component is still there once the splash scene has started.
    bool lowMemoryKept;
    int qualityLevel;
};
// GoogleTest finds this overload through the argument's namespace and prints the name instead of
// the raw bytes of the struct. It has to stay in the same namespace as PhoneCase.
void PrintTo(const PhoneCase& c, std::ostream* os) {
    *os << c.name;
}

class Phones : public QualityScreens, public testing::WithParamInterface<PhoneCase> {};

TEST_P(Phones, SplashKeepsLowMemoryOnSmallPhonesAndPicksTheLowQualityLevel) {
    const PhoneCase& c = GetParam();
    // Set before the splash scene loads, because the components there decide by the memory size as
    // they start.
    E().device().systemMemorySize(c.memoryMB);
    E().scenes().LoadImmediately(0);
    Step(2);
    EXPECT_EQ(E().FindObjectOfType<LowMemory>() != nullptr, c.lowMemoryKept);
    EXPECT_EQ(E().device().qualityLevel(), c.qualityLevel);
    E().device().RaiseLowMemory();
    // A kept LowMemory answers the warning with 80 percent of the native size; without it the
    // warning changes nothing.
    EXPECT_EQ(Screen(), (c.lowMemoryKept ? Resolution{1536, 864} : kNative));
}

// The values sit on both sides of two separate limits: up to 3048 MB the component stays, and up
// to 2048 MB the quality level becomes 6 instead of 3. A phone with 2049 MB therefore keeps
// LowMemory at level 3.
INSTANTIATE_TEST_SUITE_P(
    Devices, Phones,
    testing::Values(PhoneCase{"FourGB", 4096, false, 3}, PhoneCase{"JustOver", 3049, false, 3},
                    PhoneCase{"AtTheLimit", 3048, true, 3}, PhoneCase{"TwoGBAndABit", 2049, true, 3},
                    PhoneCase{"TwoGB", 2048, true, 6}, PhoneCase{"OneGB", 1024, true, 6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QualityScreens, RepeatedLowMemoryWarningsLowerTheResolutionOnceForTheWholeRun) {
    E().device().systemMemorySize(2048);
    E().scenes().LoadImmediately(0);
    Step(2);
    E().device().RaiseLowMemory();
    // A second reduction would take 80 percent of 1536 and end near 1229 wide.
    E().device().RaiseLowMemory();
    EXPECT_EQ(Screen(), (Resolution{1536, 864}));
    E().scenes().LoadImmediately(1);
    Step(2);
    ASSERT_NE(E().FindObjectOfType<LowMemory>(), nullptr) << "it lives across scene loads";
    E().device().RaiseLowMemory();
    EXPECT_EQ(Screen(), (Resolution{1536, 864}));
    E().device().SetResolution(960, 540, true);  // something else lowered it further
    // The target of 1536 x 864 is now larger than the screen, so simply applying it again would
    // raise the resolution.
    E().device().RaiseLowMemory();
    EXPECT_EQ(Screen(), (Resolution{960, 540})) << "a warning never raises it";
}

TEST_F(QualityScreens, SecondLowMemoryRemovesItself) {
    E().device().systemMemorySize(2048);
    E().scenes().LoadImmediately(0);
    Step(2);
    auto* second = Make("LowMemory")->AddComponent<LowMemory>();
    // The reference turns false when the object is destroyed, whereas the plain pointer `second`
    // would dangle after the steps below and must not be used there.
    engine::Ref<engine::GameObject> object(&second->gameObject());
    Step(2);
    EXPECT_FALSE(object);
    EXPECT_EQ(E().FindObjectsOfType<LowMemory>().size(), 1u);
}

// ---------------------------------------------------------------- frame-rate overlay

class Overlay : public testing_harness::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        E().device().SetResolution(1600, 900, true);
        auto* go = Make("FramerateCounter");
        text = go->AddComponent<engine::Text>();
        counter = go->AddComponent<EasyFramerateCounter>();
        // Wired by hand, since no scene file fills in the field here.
        counter->FramerateCounterText = text;
    }
    engine::Text* text = nullptr;
    EasyFramerateCounter* counter = nullptr;
};

struct RateCase {
    const char* name;
    // Half a frame off a whole number, so that rounding in 1 / fps cannot tip the displayed figure
    // to its neighbour.
    double fps;
    // The opening colour tag and the figure; the test adds the prefix and the closing tag.
    std::string shown;
};
void PrintTo(const RateCase& c, std::ostream* os) {
    *os << c.name;
}

class OverlayColours : public Overlay, public testing::WithParamInterface<RateCase> {};

TEST_P(OverlayColours, FigureIsColouredAgainstTheTarget) {
    // With both blocks of device text off, the frame-rate line is the whole text and can be
    // compared exactly.
    counter->PcSpecs = false;
    counter->QualitySpecs = false;
    // 200 frames are over six seconds at these rates, long enough for the figure to settle.
    Step(200, 1.0 / GetParam().fps);
    EXPECT_EQ(text->text, "FPS: " + GetParam().shown + "</color>");
}

// The fraction is cut off before the comparison: 30.5 is shown as 30 and counts as on target
// (yellow), 29.5 falls to 29 (red) and 31.5 gives 31 (green).
INSTANTIATE_TEST_SUITE_P(TargetThirty, OverlayColours,
                         testing::Values(RateCase{"Below", 29.5, "<color=#ff0000ff>29"},
                                         RateCase{"At", 30.5, "<color=#ffff00ff>30"},
                                         RateCase{"Above", 31.5, "<color=#00ff00ff>31"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Overlay, ShowsTheDeviceAndItsQualityAndTogglesOnItsKey) {
    E().device().SetQualityLevel(6);
    Step(200, 1.0 / 60.5);
    EXPECT_EQ(text->text,
              "CPU: ARMv8 Simulated 8 cores \nRAM: 4096 MB\nGPU: Simulated GPU VRAM :1024\n\n"
              "Quality Settings: Mobile Low\nDisplay: 1600 x 900\n\nFPS: <color=#00ff00ff>60</color>");
    E().input().TapKey("F1");
    Step(3);
    EXPECT_EQ(text->text, "") << "hidden";
    // Changed while the overlay is hidden: a text kept from before would still say 1600 x 900.
    E().device().SetResolution(800, 450, true);
    E().input().TapKey("F1");
    Step(3);
    EXPECT_NE(text->text.find("Display: 800 x 450"), std::string::npos) << "shown again with fresh texts";
}

TEST_F(QualityScreens, ShippedOverlayIsHiddenUntilItsKey) {
    EnterGameplay();
    Step(5);
    auto* overlay = E().FindObjectOfType<EasyFramerateCounter>();
    ASSERT_NE(overlay, nullptr);
    auto* text = E().Find("FramerateCounter")->GetComponent<engine::Text>();
    // Hidden means an empty text: the component itself is present and has to be, as it answers the
    // key below.
    EXPECT_EQ(text->text, "");
    E().input().TapKey("F1");
    Step(3);
    EXPECT_NE(text->text.find("FPS: "), std::string::npos);
}

}  // namespace
