// The age check: the helper's answer format, the time limit, and the first answer winning.
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "monetization/MainThreadDispatcher.h"
#include "monetization/prompts/AgeSignalsService.h"
#include "services/native_helpers.h"
#include "services/sim/simulated_services.h"
#include "tests/harness/harness.h"

namespace {

using AgeStatus = AgeSignalsService::AgeStatus;
namespace native = services::native;

// Child needs both the exact status "SHARED" and a real boolean true; the text "true" is not
// enough. VERIFICATION_REQUIRED gives Unknown whatever isChild says. The other answers here,
// including error texts, an empty answer and broken JSON, give Adult.
TEST(ConvertToAgeStatus, MapsTheHelpersAnswer) {
    const struct {
        const char* text;
        AgeStatus expected;
    } cases[] = {
        {R"({"status": "SHARED", "isChild": true})", AgeStatus::Child},
        {R"({"status": "SHARED", "isChild": false})", AgeStatus::Adult},
        {R"({"status": "SHARED"})", AgeStatus::Adult},
        {R"({"status": "SHARED", "isChild": "true"})", AgeStatus::Adult},
        {R"({"status": "VERIFICATION_REQUIRED", "isChild": true})", AgeStatus::Unknown},
        {R"({"status": "ERROR"})", AgeStatus::Adult},
        {R"({"status": "NOT_AVAILABLE", "isChild": true})", AgeStatus::Adult},
        {R"({"status": "shared", "isChild": true})", AgeStatus::Adult},
        {R"({"status": 1})", AgeStatus::Adult},
        {R"({"isChild": true})", AgeStatus::Adult},
        {R"(["SHARED"])", AgeStatus::Adult},
        {"ERROR:java.lang.ClassNotFoundException", AgeStatus::Adult},
        {"", AgeStatus::Adult},
        {R"({"status": "SHARED", "isChild": true)", AgeStatus::Adult},
    };
    for (const auto& c : cases) {
        // Adds the answer text to a failure message, since the cases share one EXPECT line.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AgeSignalsService::ConvertToAgeStatus(c.text), c.expected);
    }
}

// The age helper as the platform simulator plays it.
class AgeCheck : public testing_harness::EngineFixture {
  protected:
    // The engine must exist before the other two. The dispatcher has to be in place before a check
    // starts, because answers reach the caller through it.
    void SetUp() override {
        EngineFixture::SetUp();
        Make("Dispatcher")->AddComponent<MainThreadDispatcher>();
        sims = std::make_unique<services::sim::SimulatedServices>(E());
    }
    void TearDown() override {
        // Destroyed before the engine it was built on, the reverse of the set-up order.
        sims.reset();
        EngineFixture::TearDown();
    }

    // Delivery::Never() keeps the helper silent.
    void HelperAnswers(const std::string& text, services::sim::Delivery delivery) {
        services::sim::AgeAnswer answer;
        answer.text = text;
        answer.delivery = delivery;
        // Has to be set before Start(), which makes the call to the helper.
        sims->platform().setAgeAnswer(answer);
    }
    // Two stages can be watched from here: request tells when the answer is settled, while
    // delivered fills only when the callback runs, which can be a frame later.
    void Start(float limit = 3) {
        request =
            AgeSignalsService::GetAgeStatusAsync(limit, [this](AgeStatus s) { delivered.push_back(s); });
    }
    std::string A(const std::string& msg) { return "Vardenix: AgeSignalService : " + msg; }

    std::unique_ptr<services::sim::SimulatedServices> sims;
    std::shared_ptr<AgeSignalsService::Request> request;
    // Collects the answers in order, so a second delivery shows up as an extra element.
    std::vector<AgeStatus> delivered;
};

const char* kChild = R"({"status": "SHARED", "isChild": true})";

TEST_F(AgeCheck, AnswerWithinTheLimitIsDeliveredOnce) {
    HelperAnswers(kChild, services::sim::Delivery::AfterSeconds(1));
    Start();
    EXPECT_EQ(sims->platform().ageChecks(), 1);
    EXPECT_TRUE(log().Contains(A("Native AgeSignals call sent.")));
    // 0.9 s and then 1.1 s in total lie on either side of the answer at 1 s.
    RunFor(0.9);
    EXPECT_FALSE(request->IsCompleted());
    RunFor(0.2);
    EXPECT_TRUE(request->IsCompleted());
    // Runs past the 3 s limit, so a timer still active after the answer would add a second
    // delivery or a Timeout line.
    RunFor(5);
    EXPECT_EQ(delivered, (std::vector<AgeStatus>{AgeStatus::Child}));
    EXPECT_EQ(request->Result(), AgeStatus::Child);
    EXPECT_FALSE(log().ContainsSubstring("Timeout"));
}

// The silent helper was given the child answer, so Adult can only come from the time limit. The
// checks at 2.95 s and 3.05 s bracket the limit of 3 s.
TEST_F(AgeCheck, SilentHelperCountsAsAnAdultAtTheLimit) {
    HelperAnswers(kChild, services::sim::Delivery::Never());
    Start();
    RunFor(2.95);
    EXPECT_FALSE(request->IsCompleted());
    EXPECT_TRUE(delivered.empty());
    RunFor(0.1);
    EXPECT_EQ(delivered, (std::vector<AgeStatus>{AgeStatus::Adult}));
    EXPECT_TRUE(log().Contains(A("Timeout \u2192 Returning Adult")));
}

TEST_F(AgeCheck, AnswerAfterTheLimitIsIgnored) {
    HelperAnswers(kChild, services::sim::Delivery::AfterSeconds(3.5));
    Start();
    // Past the limit at 3 s, but before the answer at 3.5 s.
    RunFor(3.2);
    EXPECT_EQ(delivered, (std::vector<AgeStatus>{AgeStatus::Adult}));
    RunFor(2);
    // Nothing is left to be delivered, so the unchanged result below means that the late answer
    // was ignored, not that it is still to come.
    EXPECT_EQ(sims->context().scheduler().pending(), 0u) << "the helper did answer";
    EXPECT_EQ(delivered, (std::vector<AgeStatus>{AgeStatus::Adult}));
    EXPECT_EQ(request->Result(), AgeStatus::Adult);
}

// A failed call settles the request inside Start(), without waiting for the limit, but the
// callback still has to wait for the next frame.
TEST_F(AgeCheck, MissingHelperAnswersAdultAtOnce) {
    sims->platform().setHelperMissing(native::kAgeSignalsHelper, true);
    Start();
    EXPECT_TRUE(
        log().Contains(A("Native CALL FAILED \u2192 java.lang.ClassNotFoundException: "
                         "com.util.sdk.helpers.AgeSignalsHelper")));
    EXPECT_FALSE(log().Contains(A("Native AgeSignals call sent.")));
    EXPECT_TRUE(request->IsCompleted());
    EXPECT_TRUE(delivered.empty()) << "delivered through the dispatcher, not inside the call";
    Step();
    EXPECT_EQ(delivered, (std::vector<AgeStatus>{AgeStatus::Adult}));
    // Goes beyond the limit to show that no timeout follows a request that is already settled.
    RunFor(5);
    EXPECT_EQ(delivered.size(), 1u);
    EXPECT_FALSE(log().ContainsSubstring("Timeout"));
}

// Here the helper exists but the call throws. It takes the same path as a missing helper: the
// exception text is logged and the answer is Adult.
TEST_F(AgeCheck, HelperThatThrowsAnswersAdult) {
    services::sim::AgeAnswer answer;
    answer.callThrows = "java.lang.SecurityException: no play services";
    sims->platform().setAgeAnswer(answer);
    Start();
    EXPECT_TRUE(log().Contains(A("Native CALL FAILED \u2192 java.lang.SecurityException: no play services")));
    Step();
    EXPECT_EQ(delivered, (std::vector<AgeStatus>{AgeStatus::Adult}));
}

// The helper answers during the native call itself, so the request is complete when Start()
// returns, yet the callback does not run inside it. Unknown is used because the fallback answer is
// Adult, so the two cannot be confused.
TEST_F(AgeCheck, InlineAnswerStillReachesTheCallerInALaterFrame) {
    HelperAnswers(R"({"status": "VERIFICATION_REQUIRED"})", services::sim::Delivery::Inline());
    Start();
    EXPECT_TRUE(request->IsCompleted());
    EXPECT_TRUE(delivered.empty());
    Step();
    EXPECT_EQ(delivered, (std::vector<AgeStatus>{AgeStatus::Unknown}));
}

TEST_F(AgeCheck, OnlyTheResultMethodOfTheCallbackCounts) {
    // Replaces the simulated helper with one that reports a child, but under the method name
    // onProgress. Had that been taken as the result, the request would be complete straight after
    // Start().
    E().nativeBridge().Register(native::kAgeSignalsHelper, native::kCheckAgeSignals,
                                [](const engine::NativeArgs& args) {
                                    args.callback("onProgress", kChild);
                                    return engine::NativeValue{};
                                });
    // The limit is 1 s here, so 1.1 s is enough to reach the Adult fallback.
    Start(1);
    EXPECT_FALSE(request->IsCompleted());
    RunFor(1.1);
    EXPECT_EQ(delivered, (std::vector<AgeStatus>{AgeStatus::Adult}));
}

TEST_F(AgeCheck, TimeLimitRunsOnRealTime) {
    HelperAnswers(kChild, services::sim::Delivery::Never());
    // Game time stands still, so only a timer on real time can reach the limit, and a paused game
    // cannot hold up the age check.
    E().time().timeScale(0);
    Start();
    RunFor(3.1);
    EXPECT_EQ(delivered, (std::vector<AgeStatus>{AgeStatus::Adult}));
}

}  // namespace
