/*
 * Checks the two recorders behind the simulated services, one for analytics events and one for
 * service calls. Tests call services through sims, move the clock with Step, then read the records
 * back as counts, lists or JSON lines. No caller passes a frame or a time, so those stamps have to
 * come from the simulated clock.
 */
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/services/sim_fixture.h"

using namespace services;
using namespace services::sim;

namespace {

class RecorderTest : public services_test::SimFixture {};

TEST_F(RecorderTest, AnalyticsLogWritesOneTypedEventALine) {
    // Two frames of 0.25 s put the clock at frame 2, time 0.5, the stamps both lines below must
    // carry.
    Step(2, 0.25);
    sims->analytics().logEvent(
        "LevelStart", {firebase::Parameter("LevelType", "Challenge"), firebase::Parameter("LevelNo", 3),
                       firebase::Parameter("value", 0.5)});
    sims->byteBrew().newCustomEvent("LevelStart", {{"LevelCount", "1"}});
    std::ostringstream out;
    sims->analyticsLog().writeJsonLines(out);
    EXPECT_EQ(
        out.str(),
        R"({"service":"firebase","event":"LevelStart","params":[{"name":"LevelType","type":"text","value":"Challenge"},)"
        R"({"name":"LevelNo","type":"int","value":3},{"name":"value","type":"double","value":0.5}],"frame":2,"time":0.5})"
        "\n"
        R"({"service":"bytebrew","event":"LevelStart","params":[{"name":"LevelCount","type":"text","value":"1"}],)"
        R"("frame":2,"time":0.5})"
        "\n");
    EXPECT_EQ(sims->analyticsLog().count("firebase", "LevelStart"), 1u);
    EXPECT_EQ(sims->analyticsLog().count("bytebrew"), 1u);
}

TEST_F(RecorderTest, AListenerSeesEveryEventAsItIsAddedFromAnyThread) {
    // The executable streams the events file from here; service threads log too.
    std::vector<std::string> seen;
    // The vector has no lock although two threads add to it, so the log has to call its listener
    // for one event at a time.
    sims->analyticsLog().onEvent([&](const AnalyticsEvent& e) { seen.push_back(e.name); });
    sims->analytics().logEvent("First", {});
    std::thread other([&] {
        for (int i = 0; i < 100; ++i) sims->byteBrew().newCustomEvent("FromAThread", {});
    });
    for (int i = 0; i < 100; ++i) sims->analytics().logEvent("FromMain", {});
    other.join();
    sims->analyticsLog().onEvent({});
    sims->analytics().logEvent("Unheard", {});
    // One First, 100 from the thread and 100 from the main thread make 201.
    ASSERT_EQ(seen.size(), 201u);
    EXPECT_EQ(seen[0], "First");
    std::vector<std::string> logged;
    for (const auto& e : sims->analyticsLog().events()) logged.push_back(e.name);
    // Unheard is still logged, as the last entry, so it is dropped before the two orders are
    // compared.
    logged.pop_back();
    EXPECT_EQ(seen, logged) << "in the log's own order";
}

TEST_F(RecorderTest, EveryCallIsRecordedWithItsArgumentsInOrder) {
    sims->max().setHasUserConsent(true);
    Step(1, 0.1);
    sims->max().setDoNotSell(false);
    const auto calls = sims->calls().calls("max");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].method, "setHasUserConsent");
    EXPECT_EQ(calls[0].frame, 0);
    EXPECT_EQ(calls[1].frame, 1);
    std::ostringstream out;
    sims->calls().writeJsonLines(out);
    EXPECT_NE(
        out.str().find(
            R"({"service":"max","method":"setDoNotSell","args":{"doNotSell":false},"frame":1,"time":0.1})"),
        std::string::npos);
    // A reader following along gets only what came after the calls it has seen.
    sims->max().setCreativeDebuggerEnabled(true);
    // The argument is the number of calls already read: 2 skips the first two, while 3, or a
    // number past the end, gives an empty list.
    const auto later = sims->calls().since(2);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0].method, "setCreativeDebuggerEnabled");
    EXPECT_TRUE(sims->calls().since(3).empty());
    EXPECT_TRUE(sims->calls().since(10).empty());
}

}  // namespace
