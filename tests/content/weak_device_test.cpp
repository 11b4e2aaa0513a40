// The shipped game on the shipped weak-device scenario: the splash scene's quality adjuster rates the
// phone Poor at remote-configuration time, and the layer then loads, shows and reports nothing until
// the stop is lifted.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/program.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/process_statics.h"
#include "monetization/FirebaseManager.h"
#include "monetization/PlaceholderReader.h"
#include "monetization/QualityAdjuster.h"
#include "monetization/Vardenix.h"
#include "monetization/formats/InterestitialsManager.h"
#include "monetization/formats/RVManager.h"

namespace {

using Level = QualityAdjuster::DeviceQualityLevel;

const std::string kContent = IRONVALE_CONTENT_DIR;
// The text must match the logged line. The count of at least 5 while the stop holds proves that it
// does, and gives the count of 0 after the stop is lifted its meaning.
constexpr const char* kPoorLine = "Vardenix: FirebaseManager : Device Quality Poor : SDK Working Stopped.";

class WeakDevice : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fresh launch of the app.
        engine::ProcessStatics::ResetAll();
        PlaceholderReader::Reset();
        // The sink is added before the program is built, so the lines logged during boot are
        // captured for the tests.
        engine::Log::AddSink(log);
        ProgramOptions o;
        o.contentDir = kContent;
        o.memoryStore = true;
        o.consoleWarnings = false;
        // SetUp runs on the complete object, so this virtual call reaches the override of a
        // derived fixture. From a constructor of this class it would not.
        o.simFile = scenario();
        program = std::make_unique<Program>(o);
        session = &program->session();
        session->Boot();
        // Waits up to 30 seconds for the scene with build index 1. A failure here is fatal, so the
        // test body does not run on a half-started game.
        ASSERT_TRUE(session->RunUntil(
            [&] { return session->engine().scenes().GetActiveScene().buildIndex == 1; }, 30));
        session->RunFor(1);  // the menu starts and initialises the layer
    }
    void TearDown() override {
        // The program is destroyed first, while the process statics and the log sink are still in
        // place. The resets after it leave nothing behind for the next test.
        program.reset();
        engine::Log::RemoveSink(log);
        engine::ProcessStatics::ResetAll();
        PlaceholderReader::Reset();
    }
    virtual std::string scenario() const { return kContent + "/sim/weak_device.json"; }

    services::sim::SimulatedServices& sims() { return program->sims(); }
    // Every ad load asked of either network.
    size_t AdLoads() {
        size_t n = 0;
        // Searching backwards from position 0 can match only at the start, so this counts methods
        // whose name begins with "load" and not those that merely contain it.
        for (const auto& c : sims().calls().calls())
            if ((c.service == "admob" || c.service == "max") && c.method.rfind("load", 0) == 0) ++n;
        return n;
    }
    size_t Events(const std::string& name) { return sims().analyticsLog().count("firebase", name); }

    // Declared before the program, so it is destroyed after it and outlives everything that may
    // log.
    std::shared_ptr<engine::CaptureSink> log = std::make_shared<engine::CaptureSink>();
    std::unique_ptr<Program> program;
    // Borrowed from the program, so it must not be used once TearDown has reset that.
    Session* session = nullptr;
};

TEST_F(WeakDevice, SplashRatesThePhonePoorAndTheLayerLoadsNoAds) {
    QualityAdjuster* q = QualityAdjuster::Instance();
    ASSERT_NE(q, nullptr) << "the splash scene carries the adjuster and it lives on";
    EXPECT_EQ(q->getDeviceQuality(), Level::Poor);
    EXPECT_TRUE(q->KeepCheckingQuality) << "copied from the remote configuration";
    EXPECT_TRUE(log->Contains("Vardenix: FirebaseManager : Quality Adjuster has Started."));
    EXPECT_TRUE(log->Contains(
        "Vardenix: QualityAdjuster : Applying poor-quality settings due to low memory 400 or FPS drop 31."));
    EXPECT_TRUE(log->Contains("Vardenix: Vardenix : Call sent to Show MainMenu from QualityPoor"));
    // The result may be empty, hence the check before it is dereferenced. The memory value it
    // carries is the same 400 as in the log line above.
    const auto poor = sims().analyticsLog().last("firebase", "PoorQuality");
    ASSERT_TRUE(poor);
    EXPECT_EQ(poor->param("AvaileableMemory")->value, 400);

    // Thirty seconds take the run past the low memory warning and give the layer ample time to try
    // a load it should not make.
    session->RunFor(30);
    EXPECT_EQ(AdLoads(), 0u);
    EXPECT_EQ(Events("AdRequest"), 0u);
    EXPECT_EQ(sims().analyticsLog().count("firebase"), 1u) << "the quality event is the only one sent";
    // The warning 20 s in: the adjuster hears it, the game's own component lowers the screen.
    EXPECT_TRUE(log->Contains("Vardenix: QualityAdjuster : Low memory warning received."));
    EXPECT_EQ(q->getDeviceQuality(), Level::Poor);
    EXPECT_EQ(session->engine().device().currentResolution(), (engine::Resolution{1536, 864}));
}

TEST_F(WeakDevice, PoorStopsShowsAndAnalyticsAndLiftingTheStopResumesThem) {
    Vardenix* v = Vardenix::Instance();
    ASSERT_NE(v, nullptr);
    int rewarded = 0;
    // Start-up has logged its own lines, and clearing them makes the count below cover only the
    // calls that follow.
    log->Clear();
    EXPECT_FALSE(v->ShowInterestitial(Vardenix::Placeholders::Default, "poor"));
    v->showRewardedVideoAds(Vardenix::Placeholders::Reward, "poor", [&] { ++rewarded; });
    v->logEvent("QualityProbe");
    InterestitialsManager::Instance()->loadInterestitials();
    RVManager::Instance()->loadRewardedVideoAds();
    session->RunFor(5);
    // Two shows, one event and two loads were asked for, so one refusal line for each gives the
    // minimum of 5.
    EXPECT_GE(log->Count(kPoorLine), 5u);
    EXPECT_EQ(AdLoads(), 0u);
    EXPECT_EQ(Events("QualityProbe"), 0u);
    EXPECT_EQ(rewarded, 0);

    // A configuration without the adjuster lifts the stop.
    QualityAdjuster::Instance()->EnableQualityAdjuster = false;
    // Cleared again, so the final count of zero speaks only for the time after the stop was
    // lifted.
    log->Clear();
    v->logEvent("QualityProbe");
    EXPECT_EQ(Events("QualityProbe"), 1u);
    InterestitialsManager::Instance()->loadInterestitials();
    RVManager::Instance()->loadRewardedVideoAds();
    // Gives the requested loads time to go out and deliver, since the show below needs a rewarded
    // video that is ready.
    session->RunFor(3);
    EXPECT_GT(AdLoads(), 0u);
    EXPECT_GT(Events("AdRequest"), 0u);
    v->showRewardedVideoAds(Vardenix::Placeholders::Reward, "lifted", [&] { ++rewarded; });
    // The reward callback comes only after the video has run its course. The count of exactly 1
    // also shows that the request refused earlier was not kept and paid out later.
    session->RunFor(40);
    EXPECT_EQ(rewarded, 1);
    EXPECT_EQ(log->Count(kPoorLine), 0u);
}

// The same start-up on the default phone: the stop stays off and the ads load.
class DefaultDevice : public WeakDevice {
    // Only the scenario differs, so boot, waiting time and counters are the same as for the weak
    // phone.
    std::string scenario() const override { return kContent + "/sim/default.json"; }
};

TEST_F(DefaultDevice, ShippedPhoneIsRatedHighAndLoadsAds) {
    EXPECT_EQ(QualityAdjuster::Instance()->getDeviceQuality(), Level::High);
    EXPECT_EQ(Events("HighQuality"), 1u);
    // Shows that the zero counts of the weak-device tests come from the stop and not from a
    // counter that never sees a load.
    EXPECT_GT(AdLoads(), 0u);
    EXPECT_FALSE(log->ContainsSubstring("Device Quality Poor"));
}

}  // namespace
