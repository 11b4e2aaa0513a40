// Answers that arrive on other threads reach the layer on the main thread, in a later frame. These
// tests also carry the "tsan" label: run them in an IRONVALE_TSAN build.
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/application.h"
#include "engine/engine.h"
#include "monetization/MainThreadDispatcher.h"
#include "monetization/Vardenix.h"
#include "monetization/prompts/ATTDialog.h"
#include "monetization/prompts/AgeSignalsService.h"
#include "services/native_helpers.h"
#include "services/services.h"
#include "services/sim/scheduler.h"
#include "tests/harness/harness.h"

namespace {

using AgeStatus = AgeSignalsService::AgeStatus;
namespace native = services::native;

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
        scheduler = std::make_unique<services::sim::Scheduler>(E());
        mainThread = std::this_thread::get_id();
    }
    void TearDown() override {
        scheduler.reset();
        Vardenix::SetServices(nullptr);
        EngineFixture::TearDown();
    }
    void HelperAnswersOnThread(const std::string& json, double afterSeconds) {
        E().nativeBridge().Register(native::kAgeSignalsHelper, native::kCheckAgeSignals,
                                    [this, json, afterSeconds](const engine::NativeArgs& args) {
                                        auto cb = args.callback;
                                        scheduler->post(this, services::sim::Delivery::OnThread(afterSeconds),
                                                        [cb, json] { cb(native::kOnResult, json); });
                                        return engine::NativeValue{};
                                    });
    }
    std::shared_ptr<AgeSignalsService::Request> Start() {
        return AgeSignalsService::GetAgeStatusAsync(3, [this](AgeStatus s) {
            delivered.push_back({s, std::this_thread::get_id(), E().time().frameCount()});
        });
    }

    Vardenix* v = nullptr;
    std::unique_ptr<services::sim::Scheduler> scheduler;
    std::thread::id mainThread;
    std::vector<Delivered> delivered;
};

TEST_F(PromptThreads, AgeAnswerFromABackgroundThreadArrivesOnTheMainThreadNextFrame) {
    HelperAnswersOnThread(R"({"status": "SHARED", "isChild": true})", 0);
    auto request = Start();
    scheduler->joinThreads();
    ASSERT_EQ(scheduler->threadsStarted(), 1u);
    EXPECT_TRUE(request->IsCompleted());
    const int64_t answeredIn = E().time().frameCount();
    EXPECT_TRUE(delivered.empty());
    Step();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].status, AgeStatus::Child);
    EXPECT_EQ(delivered[0].thread, mainThread);
    EXPECT_GT(delivered[0].frame, answeredIn);
}

TEST_F(PromptThreads, AgeAnswerRacingTheLimitCompletesOnce) {
    // The helper's thread starts in the frame where the limit falls due.
    HelperAnswersOnThread(R"({"status": "SHARED", "isChild": true})", 3);
    auto request = Start();
    RunFor(3.2);
    scheduler->joinThreads();
    Step(2);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].status, request->Result());
    EXPECT_EQ(delivered[0].thread, mainThread);
}

// A tracking client that answers on a thread of its own.
class ThreadedTracking : public services::att::Client {
  public:
    ~ThreadedTracking() override { Join(); }
    services::att::AuthorizationStatus getTrackingAuthorizationStatus() override {
        return services::att::AuthorizationStatus::NotDetermined;
    }
    void requestTrackingAuthorization(std::function<void(int)> onStatus) override {
        worker_ = std::thread([onStatus] { onStatus(3); });
    }
    void Join() {
        if (worker_.joinable()) worker_.join();
    }

  private:
    std::thread worker_;
};

TEST_F(PromptThreads, TrackingAnswerFromAThreadReachesTheFacadeOnTheMainThread) {
    auto tracking = std::make_shared<ThreadedTracking>();
    services::Services services;
    services.tracking = tracking;
    Vardenix::SetServices(&services);
    E().application().platform(engine::RuntimePlatform::IPhonePlayer);
    auto* dialog = Make("ATTDialog", &v->gameObject())->AddComponent<ATTDialog>();
    dialog->OnOkPressed();
    tracking->Join();
    const int64_t answeredIn = E().time().frameCount();
    EXPECT_FALSE(v->StartFirebaseInitialization) << "nothing of the layer runs on the client's thread";
    Step();
    EXPECT_TRUE(v->StartFirebaseInitialization);
    bool logged = false;
    for (const auto& line : log().Lines())
        if (line.text == "Vardenix: ATT : ByeBrew Initiated...") {
            logged = true;
            EXPECT_GT(line.frame, answeredIn);
        }
    EXPECT_TRUE(logged);
}

}  // namespace
