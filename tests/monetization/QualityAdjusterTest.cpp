/*
 * Runs a QualityAdjuster through simulated time and compares the outcome with fixed expectations.
 * A test first scripts the inputs (free memory, battery, frame length, low-memory warnings), then
 * creates the adjuster, then runs frames, because the component starts on the first frame after
 * its creation. Results are read back from the level, the engine's graphics, screen and audio
 * state, the analytics events and the log, which also serves to count how often something ran. The
 * run lengths are chosen to end just after a periodic check at a multiple of 45 s or a battery
 * check at 70 s or 140 s.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/device.h"
#include "engine/graphics.h"
#include "monetization/QualityAdjuster.h"
#include "tests/monetization/analytics_fixture.h"

namespace {

using analytics_test::Int;
using analytics_test::Sent;
using engine::BatteryStatus;
using engine::Resolution;
using Level = QualityAdjuster::DeviceQualityLevel;

// The start size set in SetUp and exactly half of it per side: 1920 / 2 = 960 and 1080 / 2 = 540.
// Changing one constant means changing the other, and the literal 960x540 in the log expectation
// too.
constexpr Resolution kNative{1920, 1080};
constexpr Resolution kHalf{960, 540};

// The prefix is compared character by character, including the space before the second colon.
std::string Line(const std::string& msg) {
    return "Vardenix: QualityAdjuster : " + msg;
}

// Builds an event with one parameter, in megabytes. The spelling of the key takes part in the
// comparison, so it has to match the sent event exactly.
Sent Event(const char* name, int64_t memoryMB) {
    return {name, {{"AvaileableMemory", Int(memoryMB)}}};
}

class QualityAdjusterTest : public analytics_test::AnalyticsFixture {
  protected:
    // The screen gets its known size before any adjuster exists, so tests can treat kNative as the
    // native resolution.
    void SetUp() override {
        AnalyticsFixture::SetUp();
        E().device().SetResolution(kNative.width, kNative.height, true);
    }

    // Switched on; it starts on the next frame.
    QualityAdjuster* Adjuster(bool keepChecking = true, bool changeResolution = false) {
        // The switches are set after AddComponent but before another frame runs, so the start work
        // already sees them. Tests use the same gap to attach listeners or turn the master switch
        // off.
        auto* q = Make("QualityAdjuster")->AddComponent<QualityAdjuster>();
        q->EnableQualityAdjuster = true;
        q->KeepCheckingQuality = keepChecking;
        q->ChangeResolution = changeResolution;
        return q;
    }
    // A shift by 20 turns megabytes into bytes: 400 becomes 419,430,400.
    void FreeMB(int64_t mb) { sims->platform().setFreeMemoryBytes(mb << 20); }
    void FreeMBAt(double seconds, int64_t mb) { sims->platform().setFreeMemoryBytesAt(seconds, mb << 20); }
    engine::GraphicsSettings& Graphics() { return engine::GraphicsSettings::Of(E()); }
    int FrameCap() { return E().application().targetFrameRate(); }
    Resolution Screen() { return E().device().currentResolution(); }
    // Keeps the events whose name ends in "Quality", in sending order. Comparing the whole list
    // therefore catches an extra, missing or reordered level event, while other analytics traffic
    // does not disturb it.
    std::vector<Sent> QualityEvents() {
        std::vector<Sent> out;
        for (const Sent& s : FirebaseEvents())
            if (s.name.ends_with("Quality")) out.push_back(s);
        return out;
    }
    // Counts log lines holding the text, not occurrences: the comparison adds 0 or 1 per line. As
    // it is a substring search, a text that is the start of a longer one matches both.
    size_t Count(const std::string& text) {
        size_t n = 0;
        for (const auto& l : log().Lines()) n += l.text.find(text) != std::string::npos;
        return n;
    }
    // Uses the diagnostic line of an evaluation as its counter. If that wording changes, this
    // returns 0 and the tests expecting no evaluation would pass without proving anything.
    size_t Evaluations() { return Count("QualityAdjuster : Device Actual Total Memory is"); }

    // The settings a level sets; what it leaves alone is not looked at.
    void ExpectSettingsOf(Level level) {
        using engine::AnisotropicFiltering;
        using engine::ShadowQuality;
        using engine::ShadowResolution;
        struct Want {
            ShadowQuality shadows;
            // Empty means the level makes no promise about the shadow resolution, so it is not
            // compared. The levels without shadows leave it empty.
            std::optional<ShadowResolution> resolution;
            float distance, nearOffset;
            int cascades;
            std::optional<int> mipmapLimit;
            AnisotropicFiltering anisotropic;
            int antiAliasing, frameCap;
        };
        // The lambda lets the switch fill a const value. The rows are positional and follow the
        // field order of Want, so a new or moved field has to be carried through all five rows.
        const Want w = [&]() -> Want {
            switch (level) {
                // Differs from the Low row in one place, the mipmap limit of 3. That value is how
                // a check can tell a Poor device from one that was given the Low settings.
                case Level::Poor:
                    return {ShadowQuality::Disable, {}, 0, 0, 0, 3, AnisotropicFiltering::Disable, 0, 30};
                case Level::Low:
                    return {ShadowQuality::Disable, {}, 0, 0, 0, {}, AnisotropicFiltering::Disable, 0, 30};
                case Level::Medium:
                    return {ShadowQuality::All,
                            ShadowResolution::Medium,
                            10,
                            1,
                            2,
                            {},
                            AnisotropicFiltering::ForceEnable,
                            0,
                            45};
                case Level::High:
                    return {ShadowQuality::All,
                            ShadowResolution::High,
                            20,
                            0.5f,
                            2,
                            1,
                            AnisotropicFiltering::ForceEnable,
                            2,
                            60};
                // Stands for UltraHigh. UnDefined would land here as well, so passing it compares
                // against the top settings instead of reporting a wrong argument.
                default:
                    return {ShadowQuality::All,
                            ShadowResolution::VeryHigh,
                            30,
                            0.1f,
                            4,
                            {},
                            AnisotropicFiltering::ForceEnable,
                            2,
                            60};
            }
        }();
        const engine::GraphicsSettings& g = Graphics();
        EXPECT_EQ(g.shadows, w.shadows);
        // Reading an empty optional is undefined behaviour, so the value is taken only when the
        // row holds one.
        if (w.resolution) {
            EXPECT_EQ(g.shadowResolution, *w.resolution);
        }
        EXPECT_FLOAT_EQ(g.shadowDistance, w.distance);
        EXPECT_FLOAT_EQ(g.shadowNearPlaneOffset, w.nearOffset);
        EXPECT_EQ(g.shadowCascades, w.cascades);
        if (w.mipmapLimit) {
            EXPECT_EQ(g.globalTextureMipmapLimit, *w.mipmapLimit);
        }
        EXPECT_EQ(g.anisotropicFiltering, w.anisotropic);
        EXPECT_EQ(g.antiAliasing, w.antiAliasing);
        // Expected to be 0 at all levels, hence no field in Want.
        EXPECT_EQ(g.vSyncCount, 0);
        EXPECT_EQ(FrameCap(), w.frameCap);
    }
};

// ---------------------------------------------------------------- devices and their levels

struct DeviceCase {
    // Becomes part of the test name, so it must be unique in its table and free of spaces and
    // punctuation.
    const char* name;
    int64_t freeMB;
    // Turned into a frame length of 1 / fps seconds, so 20 makes each simulated frame last 0.05 s.
    double fps;
    Level level;  // after the first periodic check
    // The complete list in order. Two entries mean the start evaluation chose one level from
    // memory and the check at 45 s then lowered it for the frame rate.
    std::vector<Sent> events;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in failures instead
// of the raw bytes of the struct.
void PrintTo(const DeviceCase& c, std::ostream* os) {
    *os << c.name;
}

class DeviceTable : public QualityAdjusterTest, public testing::WithParamInterface<DeviceCase> {};

// At 1500 MB and 20 frames per second, the first frame gives Medium by memory alone. The check at
// 45 s measures 20, below the 30 that suffices, and drops the level to Low, which sends a second
// event.
TEST_P(DeviceTable, MemoryAndFrameRatePickTheLevelAndItsSettings) {
    const DeviceCase& c = GetParam();
    FreeMB(c.freeMB);
    QualityAdjuster* q = Adjuster();
    RunFor(46, 1.0 / c.fps);  // the start evaluation, then the periodic check at 45 s
    EXPECT_EQ(q->getDeviceQuality(), c.level);
    EXPECT_EQ(QualityEvents(), c.events);
    ExpectSettingsOf(c.level);
    // The cast is needed because to_string on a double would write 60.000000. A count of one also
    // proves that a single periodic check ran in the 46 seconds.
    EXPECT_EQ(Count(Line("Average FPS: " + std::to_string(static_cast<int>(c.fps)))), 1u);
}

// The rows sit on the edges: 499 MB is Poor and 500 is Low, while 1000, 2000 and 3000 MB give
// Medium, High and UltraHigh. For the rate, 30 keeps UltraHigh and 29 goes straight to Low,
// however much memory is free.
INSTANTIATE_TEST_SUITE_P(
    Devices, DeviceTable,
    testing::Values(DeviceCase{"FourHundredMB", 400, 60, Level::Poor, {Event("PoorQuality", 400)}},
                    DeviceCase{"JustBelowPoor", 499, 60, Level::Poor, {Event("PoorQuality", 499)}},
                    DeviceCase{"AtThePoorThreshold", 500, 60, Level::Low, {Event("LowQuality", 500)}},
                    DeviceCase{"OneGB", 1000, 60, Level::Medium, {Event("MedQuality", 1000)}},
                    DeviceCase{"OneAndAHalfGBAtTwentyFrames",
                               1500,
                               20,
                               Level::Low,
                               {Event("MedQuality", 1500), Event("LowQuality", 1500)}},
                    DeviceCase{"TwoGB", 2000, 60, Level::High, {Event("HighQuality", 2000)}},
                    DeviceCase{"TwoAndAHalfGBAtFifty", 2500, 50, Level::High, {Event("HighQuality", 2500)}},
                    DeviceCase{"ThreeGB", 3000, 60, Level::UltraHigh, {Event("UltraQuality", 3000)}},
                    DeviceCase{
                        "ThirtyFramesAreEnough", 3500, 30, Level::UltraHigh, {Event("UltraQuality", 3500)}},
                    DeviceCase{"TwentyNineFramesAreNot",
                               3500,
                               29,
                               Level::Low,
                               {Event("UltraQuality", 3500), Event("LowQuality", 3500)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QualityAdjusterTest, FailedMemoryProbeFallsBackToDeviceMemoryLessTheHeap) {
    sims->platform().setFreeMemoryThrows("java.lang.SecurityException: denied");
    // This figure is in megabytes while the heap below is in bytes. The fallback has to bring them
    // to one unit: 1024 - 64 = 960 MB, which falls in the Low range.
    E().device().systemMemorySize(1024);
    E().device().managedHeapBytes(int64_t{64} << 20);
    QualityAdjuster* q = Adjuster(false);
    // Evaluates inside the call, before any frame has run, so the results can be read straight
    // away.
    q->AdjustQualitySettings("FirebaseManager");
    EXPECT_TRUE(log().Contains(Line("Failed to get available RAM: java.lang.SecurityException: denied")));
    EXPECT_EQ(q->availableMemory(), 960);
    EXPECT_EQ(q->getDeviceQuality(), Level::Low);
    EXPECT_EQ(QualityEvents(), std::vector<Sent>{Event("LowQuality", 960)});
}

// The drop at 30 s is seen by the check at 45 s and lowers High to Medium. The rise at 60 s is
// seen at 90 s and changes nothing. Fifty frames per second keeps the rate from lowering the level
// by itself.
TEST_F(QualityAdjusterTest, LevelOnlyMovesDownDuringARun) {
    FreeMB(2500);
    FreeMBAt(30, 1500);
    FreeMBAt(60, 3500);
    QualityAdjuster* q = Adjuster();
    Step(1, 1.0 / 50);
    EXPECT_EQ(q->getDeviceQuality(), Level::High);
    RunFor(46, 1.0 / 50);
    EXPECT_EQ(q->getDeviceQuality(), Level::Medium);
    RunFor(45, 1.0 / 50);
    EXPECT_EQ(q->getDeviceQuality(), Level::Medium) << "3.5 GB free later does not raise it";
    EXPECT_TRUE(log().Contains(
        Line("Quality Settings Remains Unchanged to Medium with Change Resolution Value False")));
    EXPECT_EQ(QualityEvents(), (std::vector<Sent>{Event("HighQuality", 2500), Event("MedQuality", 1500)}));
    EXPECT_EQ(Count(Line("Average FPS: 50")), 2u);
}

TEST_F(QualityAdjusterTest, DiagnosticLineShowsTheTemperatureAndEveryFifthSampleIsLogged) {
    FreeMB(2500);
    QualityAdjuster* q = Adjuster(false);
    E().device().batteryTemperatureTenths(315);
    // Ten calls produce two sample lines, one per five. The available figure there is 4096 - 64 =
    // 4032, while the diagnostic line reports the 2500 MB that the platform gave.
    for (int i = 0; i < 10; ++i) q->AdjustQualitySettings("DoOnceUpdate");
    EXPECT_TRUE(log().Contains(Line(
        "Device Actual Total Memory is 4096 and used memory is 64 and Available Memory is 2500 Temprature "
        "is 31.5 and Current Quality is High and ChangeResolution value False")));
    EXPECT_EQ(Count("Quality Adjuster:: Total Memory: 4096 Used Memory: 64 Available Memory: 4032 Caller: "
                    "DoOnceUpdate"),
              2u);
    // Tenths of a degree are normally divided, so 315 reads as 31.5. A reading of -1 must come out
    // as -1 and not as -0.1.
    E().device().batteryTemperatureTenths(-1);
    q->AdjustQualitySettings("CheckBattery");
    EXPECT_TRUE(log().ContainsSubstring("Temprature is -1 and"));
}

// ---------------------------------------------------------------- resolution

struct ResolutionCase {
    const char* name;
    bool changeResolution;
    double memoryDropsAt;  // to 400 MB, frames then at 60 per second
    Resolution end;
    // The arguments of the listener in order: true for a lowered screen, false for a restored one.
    // An empty list means it was never called.
    std::vector<bool> changes;
};
void PrintTo(const ResolutionCase& c, std::ostream* os) {
    *os << c.name;
}

class ResolutionSteps : public QualityAdjusterTest, public testing::WithParamInterface<ResolutionCase> {};

// The check at 45 s halves the screen. A memory drop at 80 s is met at 90 s, 45 s after the
// halving, and the screen stays halved to the end. A drop at 170 s is met at 180 s, 135 s after
// it, and the native size returns.
TEST_P(ResolutionSteps, BadFramesHalveTheScreenAndOnlyACooledDownRecoveryRestoresIt) {
    const ResolutionCase& c = GetParam();
    FreeMB(1500);
    FreeMBAt(c.memoryDropsAt, 400);
    QualityAdjuster* q = Adjuster(true, c.changeResolution);
    std::vector<bool> changes;
    // Attached before the first frame so that no change is missed. It captures the local vector by
    // reference, so the adjuster must not run after this test body ends.
    q->ResolutionChanged = [&](bool lowered) { changes.push_back(lowered); };
    RunFor(46, 1.0 / 20);  // Medium at the start, Low at the check at 45 s
    EXPECT_EQ(q->getDeviceQuality(), Level::Low);
    if (c.changeResolution) {
        EXPECT_EQ(Screen(), kHalf);
        EXPECT_TRUE(E().device().fullScreen());
        EXPECT_TRUE(log().Contains(Line("Lowering resolution for SRP to 960x540")));
    }
    RunFor(140, 1.0 / 60);  // checks at 90, 135 and 180 s
    EXPECT_EQ(q->getDeviceQuality(), Level::Poor);
    EXPECT_EQ(Screen(), c.end);
    EXPECT_EQ(changes, c.changes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResolutionSteps,
    testing::Values(ResolutionCase{"PoorWithinTheCooldownKeepsItHalved", true, 80, kHalf, {true}},
                    ResolutionCase{"PoorAfterTheCooldownRestoresIt", true, 170, kNative, {true, false}},
                    ResolutionCase{"WithoutChangeResolutionItStays", false, 170, kNative, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QualityAdjusterTest, HalvingStartsFromTheNativeResolution) {
    FreeMB(1500);
    QualityAdjuster* q = Adjuster(true, true);
    // Lets the adjuster start while the screen still has its native size. Halving the later
    // 1824x1026 would give 912x513, so 960x540 proves the native size is the base.
    Step();
    E().device().SetResolution(1824, 1026, false);  // another part stepped it down meanwhile
    RunFor(46, 1.0 / 20);
    EXPECT_EQ(q->getDeviceQuality(), Level::Low);
    EXPECT_EQ(Screen(), kHalf);
}

TEST_F(QualityAdjusterTest, PauseRunsNoCheckAndTheRateIsMeasuredInRealTime) {
    FreeMB(1500);
    QualityAdjuster* q = Adjuster(true, true);
    RunFor(10, 1.0 / 60);
    E().time().timeScale(0);
    // Adds 1200 frames at four per second. If they entered the average or moved the check timer,
    // the next check would see a rate far below 30 and lower the level.
    RunFor(300, 1.0 / 4);  // a paused game drawing slowly for five minutes
    EXPECT_EQ(Count("Average FPS"), 0u);
    EXPECT_EQ(q->getDeviceQuality(), Level::Medium);
    EXPECT_EQ(Screen(), kNative);
    // Slow motion: game time runs at half speed, frames still come 60 a second.
    E().time().timeScale(0.5f);
    // Eighty real seconds at half speed are 40 game seconds. With the 10 from before the pause
    // that makes 50, enough for one check at 45. Measured in game time the rate would read 120
    // instead of 60.
    RunFor(80, 1.0 / 60);
    EXPECT_EQ(Count(Line("Average FPS: 60")), 1u);
    EXPECT_EQ(q->getDeviceQuality(), Level::Medium);
    EXPECT_EQ(Screen(), kNative);
}

// ---------------------------------------------------------------- battery

struct BatteryCase {
    const char* name;
    // A fraction of full charge, so 0.15 is 15 %.
    float level;
    BatteryStatus status;
    bool saving;
};
void PrintTo(const BatteryCase& c, std::ostream* os) {
    *os << c.name;
}

class BatteryTable : public QualityAdjusterTest, public testing::WithParamInterface<BatteryCase> {};

TEST_P(BatteryTable, OnlyADischargingBatteryBelowTwentyPercentSavesPower) {
    const BatteryCase& c = GetParam();
    // Gives High, whose frame cap is 60. The cap of 30 can then come only from battery saving.
    FreeMB(2500);
    sims->platform().setBattery(c.level, c.status);
    Adjuster(true, true);
    Step(2);
    EXPECT_EQ(FrameCap(), c.saving ? 30 : 60);
    EXPECT_EQ(Screen(), c.saving ? kHalf : kNative);
    EXPECT_EQ(E().device().audioPaused(), c.saving);
    EXPECT_FLOAT_EQ(E().device().audioVolume(), c.saving ? 0.0f : 1.0f);
    EXPECT_EQ(log().Contains(Line("Battery level is low. Enabling battery-saving mode.")), c.saving);
    EXPECT_EQ(log().Contains(Line("Battery-saving mode enabled.")), c.saving);
}

// The limit is strict: 0.19 saves power and 0.2 does not. The other states use 0.15, a charge low
// enough by itself, to show that the status decides there.
INSTANTIATE_TEST_SUITE_P(
    Batteries, BatteryTable,
    testing::Values(BatteryCase{"FifteenDischarging", 0.15f, BatteryStatus::Discharging, true},
                    BatteryCase{"NineteenDischarging", 0.19f, BatteryStatus::Discharging, true},
                    BatteryCase{"TwentyDischarging", 0.2f, BatteryStatus::Discharging, false},
                    BatteryCase{"FifteenCharging", 0.15f, BatteryStatus::Charging, false},
                    BatteryCase{"FifteenNotCharging", 0.15f, BatteryStatus::NotCharging, false},
                    BatteryCase{"FifteenUnknown", 0.15f, BatteryStatus::Unknown, false}),
    [](const auto& info) { return std::string(info.param.name); });

class BatteryRecovery : public QualityAdjusterTest, public testing::WithParamInterface<bool> {};

// Battery checks come at 70 and 140 s, quality checks at 45, 90, 135 and 180 s. The charge falls
// at 10 s and recovers at 100 s, but each change takes effect at the next battery check.
TEST_P(BatteryRecovery, LowBatteryFreezesEvaluationsAndARecoveredOneGetsTheSettingsBack) {
    const bool changeResolution = GetParam();
    const Resolution stepped{1824, 1026};  // where another part had lowered the screen
    FreeMB(2500);
    // Differs from the full volume of 1, so a recovery that merely set the default would fail.
    E().device().audioVolume(0.7f);
    sims->platform().setBatteryAt(10, 0.15f, BatteryStatus::Discharging);
    sims->platform().setBatteryAt(100, 0.5f, BatteryStatus::Discharging);
    FreeMBAt(150, 400);
    QualityAdjuster* q = Adjuster(true, changeResolution);
    Step();  // High, and the first battery check finds 80 %
    // Set after the first frame, which gives two sizes to tell apart: halving must start from
    // 1920x1080, while recovery must return to this one, windowed mode included.
    E().device().SetResolution(stepped.width, stepped.height, false);

    RunFor(71);  // the check at 70 s finds 15 %
    ASSERT_EQ(Count(Line("Battery-saving mode enabled.")), 1u);
    EXPECT_EQ(Screen(), changeResolution ? kHalf : stepped) << "half of the native resolution";
    EXPECT_EQ(FrameCap(), 30);
    // The second average in the log shows that the check at 90 s still measured the rate. The
    // unchanged count shows it stopped short of evaluating.
    const size_t evaluations = Evaluations();
    RunFor(25);  // the periodic check at 90 s
    EXPECT_EQ(Count(Line("Average FPS: 60")), 2u);
    EXPECT_EQ(Evaluations(), evaluations) << "no evaluation while the battery is low";

    RunFor(45);  // the check at 140 s finds 50 %
    EXPECT_TRUE(log().Contains(Line("Battery-saving mode ended.")));
    EXPECT_EQ(Screen(), stepped);
    EXPECT_FALSE(E().device().fullScreen());
    EXPECT_FALSE(E().device().audioPaused());
    EXPECT_FLOAT_EQ(E().device().audioVolume(), 0.7f);
    EXPECT_EQ(FrameCap(), 60) << "the frame cap of High again";
    EXPECT_EQ(q->getDeviceQuality(), Level::High);

    // Ends near 181 s. The drop to 400 MB came at 150 s, after the recovery, so reaching Poor
    // proves that the freeze is over.
    RunFor(40);  // evaluations run again: 400 MB free at the check at 180 s
    EXPECT_EQ(q->getDeviceQuality(), Level::Poor);
}

INSTANTIATE_TEST_SUITE_P(ChangeResolution, BatteryRecovery, testing::Bool(),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

// ---------------------------------------------------------------- switches

TEST_F(QualityAdjusterTest, WithoutPeriodicChecksOnlyTheSingleEvaluationRuns) {
    FreeMB(2500);
    FreeMBAt(5, 400);
    sims->platform().setBattery(0.1f, BatteryStatus::Discharging);
    sims->platform().raiseLowMemoryAt(10);
    QualityAdjuster* q = Adjuster(false, true);
    // The explicit call makes the single evaluation before the first frame. The memory drop, weak
    // battery, warning and 20 frames per second would each change something if periodic work were
    // on; all must pass unnoticed.
    q->AdjustQualitySettings("FirebaseManager");
    RunFor(200, 1.0 / 20);
    EXPECT_EQ(q->getDeviceQuality(), Level::High);
    EXPECT_EQ(Evaluations(), 1u);
    EXPECT_EQ(Count("Average FPS"), 0u);
    EXPECT_EQ(Count("Battery"), 0u);
    EXPECT_EQ(Count("Low memory warning received."), 0u);
    EXPECT_EQ(FrameCap(), 60);
    EXPECT_EQ(Screen(), kNative);
}

TEST_F(QualityAdjusterTest, MasterSwitchOffDoesNothingPerFrame) {
    FreeMB(400);
    QualityAdjuster* q = Adjuster();
    // Turned off before the first frame, so even the start evaluation is skipped and the level
    // keeps its initial value.
    q->EnableQualityAdjuster = false;
    RunFor(100);
    EXPECT_EQ(q->getDeviceQuality(), Level::UnDefined);
    EXPECT_EQ(Evaluations(), 0u);
    EXPECT_TRUE(QualityEvents().empty());
}

// ---------------------------------------------------------------- low memory

TEST_F(QualityAdjusterTest, LowMemoryWarningAppliesLowOnceUntilTheStartWorkRunsAgain) {
    FreeMB(2500);
    QualityAdjuster* q = Adjuster(true, true);
    Step();
    ASSERT_EQ(q->getDeviceQuality(), Level::High);
    // The second warning arrives after the first has ended the subscription, so it must leave no
    // further log line.
    sims->platform().raiseLowMemoryAt(2);
    sims->platform().raiseLowMemoryAt(3);
    RunFor(4);
    EXPECT_EQ(Count(Line("Low memory warning received.")), 1u) << "unsubscribed after the first";
    EXPECT_EQ(q->getDeviceQuality(), Level::Low);
    ExpectSettingsOf(Level::Low);
    EXPECT_EQ(Screen(), kNative) << "no resolution step";
    EXPECT_EQ(QualityEvents(), std::vector<Sent>{Event("HighQuality", 2500)}) << "no event";

    // The start work runs again on the following frame and subscribes anew. Doing this twice must
    // not stack subscriptions: one more warning takes the count from 1 to 2, where a doubled one
    // could reach 3.
    q->CheckQualityAgain();
    Step();
    q->CheckQualityAgain();  // subscribing again holds one subscription
    Step();
    E().device().RaiseLowMemory();
    EXPECT_EQ(Count(Line("Low memory warning received.")), 2u);
}

TEST_F(QualityAdjusterTest, LowMemoryWarningNeverLiftsAPoorDevice) {
    FreeMB(400);
    QualityAdjuster* q = Adjuster();
    Step();
    E().device().RaiseLowMemory();
    EXPECT_TRUE(log().Contains(Line("Low memory warning received.")));
    EXPECT_EQ(q->getDeviceQuality(), Level::Poor);
    // Low leaves the mipmap limit alone, so the frame cap and shadows could not expose a wrong
    // level here. The level and the limit of 3 can.
    ExpectSettingsOf(Level::Poor);
}

TEST_F(QualityAdjusterTest, LowMemoryWarningWithTheMasterSwitchOffIsOnlyLogged) {
    FreeMB(2500);
    QualityAdjuster* q = Adjuster();
    Step();
    // Switched off after the first frame, when the subscription already exists, so the warning
    // still arrives and the handler itself has to refuse it.
    q->EnableQualityAdjuster = false;
    E().device().RaiseLowMemory();
    EXPECT_TRUE(log().Contains(Line("Quality Adjuster is Disabled on Low Memory.")));
    EXPECT_EQ(q->getDeviceQuality(), Level::High);
}

TEST_F(QualityAdjusterTest, DestroyedAdjusterNoLongerHearsWarnings) {
    FreeMB(2500);
    QualityAdjuster* q = Adjuster();
    Step();
    // The following frame completes the removal. The pointer q must not be used from here on, so
    // the checks go through the log and the static instance.
    E().Destroy(&q->gameObject());
    Step();
    E().device().RaiseLowMemory();
    EXPECT_EQ(Count("Low memory"), 0u);
    EXPECT_EQ(QualityAdjuster::Instance(), nullptr);
}

// ---------------------------------------------------------------- instance and listeners

TEST_F(QualityAdjusterTest, SecondAdjusterRemovesItsOwnObject) {
    QualityAdjuster* first = Adjuster();
    QualityAdjuster* second = Adjuster();
    // A raw pointer could not tell that the object is gone; this reference turns false once it is
    // destroyed. It has to be taken before the frame in which the second adjuster removes itself.
    engine::Ref<engine::GameObject> secondObject(&second->gameObject());
    Step();
    EXPECT_FALSE(secondObject);
    EXPECT_EQ(QualityAdjuster::Instance(), first);
}

TEST_F(QualityAdjusterTest, ListenerHearsEveryChangeAndTheCurrentLevelOnceMoreOnRequest) {
    FreeMB(2500);
    FreeMBAt(10, 1500);
    QualityAdjuster* q = Adjuster();
    std::vector<Level> told;
    q->QualityChaged = [&](Level l) { told.push_back(l); };
    // Three frames bring two calls: one for the change and one report of the current level. The
    // third frame adds nothing, so the report does not repeat.
    Step(3);
    EXPECT_EQ(told, (std::vector<Level>{Level::High, Level::High}))
        << "the change, then the per-frame report";
    RunFor(46);
    EXPECT_EQ(told.back(), Level::Medium);
    const size_t before = told.size();
    // Allows the report once more. Three frames then add exactly one call, with the level
    // unchanged at Medium.
    q->resetCustomActionCallBack();
    Step(3);
    EXPECT_EQ(told.size(), before + 1);
    EXPECT_EQ(told.back(), Level::Medium);
}

}  // namespace
