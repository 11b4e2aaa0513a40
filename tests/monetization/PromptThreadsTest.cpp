// Answers that arrive on other threads reach the layer on the main thread, in a later frame. A build
// with IRONVALE_TSAN runs them under the label "tsan".
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/application.h"
#include "engine/engine.h"
#include "monetization/MainThreadDispatcher.h"
#include "monetization/Vardenix.h"
#include "monetization/prompts/ATTDialog.h"
#include "monetization/prompts/AgeSignalsService.h"
#include "services/services.h"
#include "services/sim/simulated_services.h"
#include "tests/harness/harness.h"

namespace {

using AgeStatus = AgeSignalsService::AgeStatus;

// One run of the request's callback, so the size of the list is the number of times an answer was
// delivered.
struct Delivered {
    AgeStatus status;
    std::thread::id thread;
    int64_t frame;
};

class PromptThreads : public testing_harness::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        auto* go = Make("Vardenix");
        go->AddComponent<MainThreadDispatcher>();
        v = go->AddComponent<Vardenix>();
        v->enabled(false);  // keeps the start-up sequence out: it would reset the fields set here
        sims = std::make_unique<services::sim::SimulatedServices>(E());
        // The layer gets a pointer to this member, so the registry has to outlive its use by
        // Vardenix; TearDown takes the pointer back before the simulated services go.
        registry = sims->services();
        Vardenix::SetServices(&registry);
        mainThread = std::this_thread::get_id();
    }
    void TearDown() override {
        Vardenix::SetServices(nullptr);
        sims.reset();
        EngineFixture::TearDown();
    }
    services::sim::Scheduler& scheduler() { return sims->context().scheduler(); }
    void HelperAnswersOnThread(const std::string& text, double afterSeconds) {
        services::sim::AgeAnswer answer;
        answer.text = text;
        answer.delivery = services::sim::Delivery::OnThread(afterSeconds);
        sims->platform().setAgeAnswer(answer);
    }
    // Starts a request with a limit of 3. The callback appends to a list that has no lock and that
    // the test body reads, which is sound only while callbacks run on the main thread.
    std::shared_ptr<AgeSignalsService::Request> Start() {
        return AgeSignalsService::GetAgeStatusAsync(3, [this](AgeStatus s) {
            delivered.push_back({s, std::this_thread::get_id(), E().time().frameCount()});
        });
    }

    Vardenix* v = nullptr;
    std::unique_ptr<services::sim::SimulatedServices> sims;
    services::Services registry;
    std::thread::id mainThread;
    std::vector<Delivered> delivered;
};

TEST_F(PromptThreads, AgeAnswerFromABackgroundThreadArrivesOnTheMainThreadNextFrame) {
    HelperAnswersOnThread(R"({"status": "SHARED", "isChild": true})", 0);
    // Taken before the request so that the later count, one higher, proves the answer really came
    // over a thread of its own.
    const size_t threadsBefore = scheduler().threadsStarted();
    auto request = Start();
    scheduler().joinThreads();
    ASSERT_EQ(scheduler().threadsStarted(), threadsBefore + 1);
    // Completion and delivery are separate: after the join the request already has its result, but
    // the callback waits for the next frame.
    EXPECT_TRUE(request->IsCompleted());
    const int64_t answeredIn = E().time().frameCount();
    EXPECT_TRUE(delivered.empty());
    Step();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].status, AgeStatus::Child);
    EXPECT_EQ(delivered[0].thread, mainThread);
    EXPECT_GT(delivered[0].frame, answeredIn);
}

// The answer's delay and the limit are both 3, so either may win. The test therefore compares the
// delivered status with the request's own result instead of naming one.
TEST_F(PromptThreads, AgeAnswerRacingTheLimitCompletesOnce) {
    // The helper's thread starts in the frame where the limit falls due.
    HelperAnswersOnThread(R"({"status": "SHARED", "isChild": true})", 3);
    auto request = Start();
    // Going past 3 lets both the limit and the thread start happen. The join and two more frames
    // then give a second delivery the chance to show up in the count.
    RunFor(3.2);
    scheduler().joinThreads();
    Step(2);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].status, request->Result());
    EXPECT_EQ(delivered[0].thread, mainThread);
}

TEST_F(PromptThreads, TrackingAnswerFromAThreadReachesTheFacadeOnTheMainThread) {
    sims->tracking().setAnswer({3, services::sim::Delivery::OnThread(0)});
    // The dialog asks for tracking on this platform; on Android the same button only closes it.
    E().application().platform(engine::RuntimePlatform::IPhonePlayer);
    auto* dialog = Make("ATTDialog", &v->gameObject())->AddComponent<ATTDialog>();
    dialog->OnOkPressed();
    scheduler().joinThreads();
    const int64_t answeredIn = E().time().frameCount();
    EXPECT_FALSE(v->StartFirebaseInitialization) << "nothing of the layer runs on the client's thread";
    Step();
    EXPECT_TRUE(v->StartFirebaseInitialization);
    // Guards the loop: without it, a log that lacks the line would pass with no frame ever
    // compared.
    bool logged = false;
    for (const auto& line : log().Lines())
        if (line.text == "Vardenix: ATT : ByeBrew Initiated...") {
            logged = true;
            EXPECT_GT(line.frame, answeredIn);
        }
    EXPECT_TRUE(logged);
}

}  // namespace
