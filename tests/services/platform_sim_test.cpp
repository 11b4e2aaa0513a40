/*
 * Checks the simulated device and the native helpers behind the engine's bridge: network, battery,
 * memory, age check, Wi-Fi settings and ignite. Tests script a value or a failure on the platform
 * simulator, then read it back through the engine or through CallStatic, the way the game would.
 * Timed changes take effect as RunFor or Step advances the clock, so checks are placed just before
 * and just after each due time. Answers that arrive on a scheduler thread must be joined before
 * they are read.
 */
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/application.h"
#include "engine/device.h"
#include "services/native_helpers.h"
#include "tests/services/sim_fixture.h"

using namespace services;
using namespace services::sim;
using engine::NativeArgs;
using engine::NativeCallError;
using engine::NetworkReachability;

namespace {

class PlatformSimTest : public services_test::SimFixture {
  protected:
    engine::NativeBridge& bridge() { return E().nativeBridge(); }
    // One positional argument, the marker for the current activity, and no callback; CheckAge adds
    // the callback afterwards.
    NativeArgs WithActivity() { return NativeArgs{{std::string(native::kCurrentActivity)}, nullptr}; }

    // Filled by a callback that may run on another thread, hence the mutex and the recorded thread
    // id.
    struct AgeResult {
        std::mutex m;
        std::vector<std::string> answers;
        std::thread::id thread;
    };
    std::shared_ptr<AgeResult> CheckAge() {
        auto r = std::make_shared<AgeResult>();
        NativeArgs args = WithActivity();
        // Holds the result by shared pointer, so an answer that arrives after the test has let go
        // of it still writes to live memory.
        args.callback = [r](const std::string& method, const std::string& text) {
            std::lock_guard lock(r->m);
            r->answers.push_back(method + ":" + text);
            r->thread = std::this_thread::get_id();
        };
        bridge().CallStatic(native::kAgeSignalsHelper, native::kCheckAgeSignals, args);
        return r;
    }
};

TEST_F(PlatformSimTest, ReachabilitySwitchesAtItsTimes) {
    auto& p = sims->platform();
    // This form takes a point in time and the next one a delay from now. Both are set before any
    // step, so they fall at 1.0 s and 2.0 s.
    p.setReachabilityAt(1.0, NetworkReachability::NotReachable);
    p.setReachabilityAfter(2.0, NetworkReachability::ReachableViaCarrierDataNetwork);
    std::vector<NetworkReachability> seen;
    // Entry i is read after i + 1 steps of 0.1 s: seen[8] at 0.9 s, seen[9] at 1.0 s. A change is
    // therefore visible in the very step that reaches its time.
    for (int i = 0; i < 25; ++i) {
        Step(1, 0.1);
        seen.push_back(E().application().internetReachability());
    }
    EXPECT_EQ(seen[8], NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(seen[9], NetworkReachability::NotReachable);  // 1.0 s
    EXPECT_EQ(seen[18], NetworkReachability::NotReachable);
    EXPECT_EQ(seen[19], NetworkReachability::ReachableViaCarrierDataNetwork);  // 2.0 s
    // Takes effect at once, without a step, and replaces the carrier connection set by the
    // schedule.
    p.setOnline(false);
    EXPECT_EQ(E().application().internetReachability(), NetworkReachability::NotReachable);
}

TEST_F(PlatformSimTest, AgeHelperAnswersItsTextAfterItsDelayOnItsOwnThread) {
    // The queued answer serves the first check only; later checks fall back to the one set below.
    sims->platform().queueAgeAnswer({AgeAnswer::Text("SHARED", true), Delivery::OnThread(0.5), std::nullopt});
    sims->platform().setAgeAnswer(
        {AgeAnswer::Text("VERIFICATION_REQUIRED"), Delivery::AfterSeconds(4), std::nullopt});
    auto first = CheckAge();
    RunFor(0.4, 0.1);
    // Joining first makes the empty list meaningful: no started thread can still be about to add
    // an answer.
    sims->context().scheduler().joinThreads();
    EXPECT_TRUE(first->answers.empty());
    RunFor(0.2, 0.1);
    // At 0.6 s the 0.5 s answer is due. After the join its thread has finished, so the fields can
    // be read without the lock.
    sims->context().scheduler().joinThreads();
    ASSERT_EQ(first->answers.size(), 1u);
    EXPECT_EQ(first->answers[0], R"(onResult:{"status":"SHARED","isChild":true})");
    EXPECT_NE(first->thread, std::this_thread::get_id());

    // The standing answer takes 4 s: nothing after 3 s, there after 4.1 s.
    auto late = CheckAge();
    RunFor(3, 0.1);
    EXPECT_TRUE(late->answers.empty());
    RunFor(1.1, 0.1);
    EXPECT_EQ(late->answers, (std::vector<std::string>{R"(onResult:{"status":"VERIFICATION_REQUIRED"})"}));
    EXPECT_EQ(sims->platform().ageChecks(), 2);
}

TEST_F(PlatformSimTest, HelpersFailAsNativeCallsWould) {
    struct Case {
        const char* name;
        std::function<void()> setup;
        std::string className, method;
        NativeArgs args;
        std::string error;
    };
    // Both argument sets carry the activity and differ in the callback, so a case can leave out
    // exactly one of the two.
    NativeArgs noCallback = WithActivity();
    NativeArgs withCallback = WithActivity();
    withCallback.callback = [](const std::string&, const std::string&) {};
    auto& p = sims->platform();
    const Case cases[] = {
        {"age call throws",
         [&] {
             // The third field makes the call itself throw instead of answering. Being queued, it
             // is used up by this case, and the next age cases fail for their own reasons.
             p.queueAgeAnswer({"", Delivery::Never(), "SecurityException: denied"});
         },
         native::kAgeSignalsHelper, native::kCheckAgeSignals, withCallback, "SecurityException: denied"},
        {"age call without activity", [] {}, native::kAgeSignalsHelper, native::kCheckAgeSignals,
         NativeArgs{{}, withCallback.callback}, "java.lang.NoSuchMethodError: checkAgeSignals"},
        {"age call without callback", [] {}, native::kAgeSignalsHelper, native::kCheckAgeSignals, noCallback,
         "java.lang.NullPointerException: callback"},
        {"wifi throws", [&] { p.setWifiThrows("ActivityNotFoundException"); }, native::kWifiHelper,
         native::kOpenWifiSettings, noCallback, "ActivityNotFoundException"},
        {"ignite with arguments", [] {}, native::kQAdjuster, native::kIgnite, noCallback,
         "java.lang.NoSuchMethodError: ignite"},
        {"free memory throws", [&] { p.setFreeMemoryThrows("RemoteException"); }, native::kMemoryInfo,
         native::kAvailMem, noCallback, "RemoteException"},
        {"missing helper", [&] { p.setHelperMissing(native::kWifiHelper, true); }, native::kWifiHelper,
         native::kOpenWifiSettings, noCallback,
         std::string("java.lang.ClassNotFoundException: ") + native::kWifiHelper},
    };
    // Settings pile up from case to case. Wi-Fi still throws when its helper goes missing, yet
    // ClassNotFoundException is expected, so a missing class has to be noticed before the scripted
    // error.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.setup();
        try {
            bridge().CallStatic(c.className, c.method, c.args);
            // A call that does not throw would otherwise pass unnoticed; the loop still goes on to
            // the next case.
            ADD_FAILURE() << "no error";
        } catch (const NativeCallError& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
    }
    // Both Wi-Fi failures have to be undone before the helper works. The count of 1 afterwards
    // shows that the failed calls opened nothing.
    p.setHelperMissing(native::kWifiHelper, false);
    p.setWifiThrows(std::nullopt);
    bridge().CallStatic(native::kWifiHelper, native::kOpenWifiSettings, noCallback);
    EXPECT_EQ(p.wifiSettingsOpened(), 1);
}

TEST_F(PlatformSimTest, IgniteAndFreeMemoryAnswer) {
    // 400 << 20 is 419430400 bytes, or 400 MiB.
    sims->platform().setFreeMemoryBytes(int64_t{400} << 20);
    bridge().CallStatic(native::kQAdjuster, native::kIgnite);
    EXPECT_EQ(sims->platform().ignitions(), 1);
    const auto mem = bridge().CallStatic(native::kMemoryInfo, native::kAvailMem, WithActivity());
    // std::get throws unless the bridge result holds exactly an int64_t, so the type is checked as
    // well as the value.
    EXPECT_EQ(std::get<int64_t>(mem), int64_t{400} << 20);
    EXPECT_EQ(sims->calls().count("native", "availMem"), 1u);
}

TEST_F(PlatformSimTest, DeviceChangesHappenAtTheirTimesOnTheMainThread) {
    auto& p = sims->platform();
    auto& device = E().device();
    int warnings = 0;
    std::thread::id warnedOn;
    device.SubscribeLowMemory([&] {
        ++warnings;
        warnedOn = std::this_thread::get_id();
    });
    p.setDeviceMemoryMB(1024);
    p.setBattery(0.5f, engine::BatteryStatus::Charging);
    // Three changes are due at 1.0, 1.5 and 2.0 s. The runs below stop at 0.9, 1.1, 1.6 and 2.1 s,
    // on either side of each.
    p.setBatteryAt(1.0, 0.15f, engine::BatteryStatus::Discharging);
    p.setFreeMemoryBytesAt(1.5, int64_t{300} << 20);
    p.raiseLowMemoryAt(2.0);
    EXPECT_EQ(device.systemMemorySize(), 1024);
    EXPECT_FLOAT_EQ(device.batteryLevel(), 0.5f);
    EXPECT_EQ(device.batteryStatus(), engine::BatteryStatus::Charging);
    auto freeMemory = [&] {
        return std::get<int64_t>(bridge().CallStatic(native::kMemoryInfo, native::kAvailMem, WithActivity()));
    };
    // The unscripted value is remembered rather than assumed, to show at 1.1 s that the battery
    // change left memory alone.
    const int64_t before = freeMemory();

    RunFor(0.9, 0.1);
    EXPECT_EQ(device.batteryStatus(), engine::BatteryStatus::Charging);
    RunFor(0.2, 0.1);
    EXPECT_FLOAT_EQ(device.batteryLevel(), 0.15f);
    EXPECT_EQ(device.batteryStatus(), engine::BatteryStatus::Discharging);
    EXPECT_EQ(freeMemory(), before);
    RunFor(0.5, 0.1);
    EXPECT_EQ(freeMemory(), int64_t{300} << 20);
    EXPECT_EQ(warnings, 0);
    RunFor(0.5, 0.1);
    EXPECT_EQ(warnings, 1);
    // A default thread id stands for no thread, so this also fails if the handler did not run.
    EXPECT_EQ(warnedOn, std::this_thread::get_id());
    EXPECT_EQ(sims->calls().count("platform", "lowMemory"), 1u);
    // The scheduled battery change is logged like a direct call, and it is the later of the two.
    EXPECT_EQ(sims->calls().last("platform", "setBattery")->args["status"], "Discharging");
}

TEST_F(PlatformSimTest, HelpersLeaveTheBridgeWithTheSimulator) {
    // Destroys the simulators while the engine and its bridge live on; the helper classes must be
    // gone from the bridge by then.
    sims.reset();
    EXPECT_FALSE(bridge().HasClass(native::kAgeSignalsHelper));
    EXPECT_THROW(bridge().CallStatic(native::kQAdjuster, native::kIgnite), NativeCallError);
}

}  // namespace
