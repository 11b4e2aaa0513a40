/*
 * Drives the scheduler of the simulated services against a test engine. Tests hand it callbacks
 * with a Delivery that says when, and on which thread, they run, then advance frames with Step and
 * check what ran and in what order. Callbacks belong to an owner pointer, which cancel uses to
 * drop them. Thread deliveries are joined before their results are read, by the test or by the
 * scheduler itself.
 */
#include "services/sim/scheduler.h"

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/harness/harness.h"

using services::sim::Delivery;
using services::sim::Scheduler;

namespace {

class SchedulerTest : public testing_harness::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        scheduler = std::make_unique<Scheduler>(E());
    }
    void TearDown() override {
        // Destroyed before the engine it was built on is torn down.
        scheduler.reset();
        EngineFixture::TearDown();
    }
    // Frame in which a delivery made now runs; -1 when it did not within `frames` frames of 0.1 s.
    int64_t FrameOf(const Delivery& d, int frames = 20) {
        // -1 means not run yet and keeps the loop stepping. Inline work has set it before the
        // first step, so no frame passes.
        int64_t ranAt = -1;
        scheduler->post(this, d, [&] { ranAt = E().time().frameCount(); });
        for (int i = 0; i < frames && ranAt < 0; ++i) Step(1, 0.1);
        return ranAt;
    }
    std::unique_ptr<Scheduler> scheduler;
};

TEST_F(SchedulerTest, DeliveriesRunWhenTheirFramesAndTimeHavePassed) {
    struct Case {
        const char* name;
        Delivery delivery;
        int64_t frame;
    };
    // At 0.1 s a frame, 0.25 s has passed in the third frame, at 0.3 s. A delay of exactly 0.3 s
    // must land there too, although sums of 0.1 are not exact in binary.
    const Case cases[] = {
        {"inline runs inside the call", Delivery::Inline(), 0},
        {"next frame", Delivery::NextFrame(), 1},
        {"after three frames", Delivery::AfterFrames(3), 3},
        {"after 0.25 s at 0.1 s a frame", Delivery::AfterSeconds(0.25), 3},
        {"after exactly 0.3 s", Delivery::AfterSeconds(0.3), 3},
        {"never", Delivery::Never(), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The frame counter runs on from case to case, so results are taken relative to it, except
        // -1, which is kept as it is.
        const int64_t start = E().time().frameCount();
        const int64_t at = FrameOf(c.delivery);
        EXPECT_EQ(at < 0 ? -1 : at - start, c.frame);
    }
}

TEST_F(SchedulerTest, SameFrameDeliveriesKeepTheirOrderAndWorkAddedMeanwhileWaits) {
    std::vector<std::string> order;
    // Posted first but due in the second frame, where it runs ahead of the work posted later.
    scheduler->post(this, Delivery::AfterSeconds(0.2), [&] { order.push_back("late"); });
    scheduler->post(this, Delivery::NextFrame(), [&] {
        order.push_back("first");
        // Zero frames makes this due at once, yet it waits for the next frame, so a callback that
        // posts itself again cannot keep a frame from ending.
        scheduler->post(this, Delivery::AfterFrames(0), [&] { order.push_back("added"); });
    });
    scheduler->post(this, Delivery::NextFrame(), [&] { order.push_back("second"); });
    Step(1, 0.1);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    Step(1, 0.1);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "late", "added"}));
}

TEST_F(SchedulerTest, ThreadDeliveryPreparesOnTheMainThreadAndDeliversOnAnother) {
    const auto main = std::this_thread::get_id();
    std::thread::id preparedOn, deliveredOn;
    std::atomic<bool> delivered{false};
    // The outer function runs on the main thread once the delay is over and returns the function
    // for the new thread. With 0.1 s frames, 0.15 s is over in the second.
    scheduler->schedule(this, Delivery::OnThread(0.15), [&] {
        preparedOn = std::this_thread::get_id();
        return [&] {
            deliveredOn = std::this_thread::get_id();
            delivered = true;
        };
    });
    Step(1, 0.1);
    EXPECT_FALSE(delivered);
    Step(1, 0.1);
    // Joining first also lets the two plain thread ids be read without a lock.
    scheduler->joinThreads();
    ASSERT_TRUE(delivered);
    EXPECT_EQ(preparedOn, main);
    EXPECT_NE(deliveredOn, main);
    EXPECT_EQ(scheduler->threadsStarted(), 1u);
}

TEST_F(SchedulerTest, ThreadDeliveryWithNothingToWaitForStartsInsideTheCall) {
    std::atomic<bool> delivered{false};
    scheduler->post(this, Delivery::OnThread(), [&] { delivered = true; });
    scheduler->joinThreads();
    EXPECT_TRUE(delivered);
    // No frame was stepped, so the thread was started by post itself.
    EXPECT_EQ(E().time().frameCount(), 0);
}

TEST_F(SchedulerTest, JoinedThreadsHaveFinishedWhenTheHookReturns) {
    // With this on, the frame waits for its delivery threads, so the plain thread id can be read
    // right after Step.
    scheduler->setJoinThreadsAtOnce(true);
    std::atomic<bool> delivered{false};
    std::thread::id deliveredOn;
    scheduler->post(this, Delivery::OnThread(0.1), [&] {
        deliveredOn = std::this_thread::get_id();
        delivered = true;
    });
    Step(1, 0.1);
    EXPECT_TRUE(delivered) << "no join needed";
    EXPECT_NE(deliveredOn, std::this_thread::get_id());
}

TEST_F(SchedulerTest, CancelDropsOnlyTheOwnersWork) {
    int mine = 0, other = 0;
    // Acts as an owner through its address alone; its value does not matter.
    int otherOwner = 0;
    scheduler->post(this, Delivery::NextFrame(), [&] { ++mine; });
    scheduler->post(&otherOwner, Delivery::NextFrame(), [&] { ++other; });
    scheduler->cancel(this);
    Step(2, 0.1);
    EXPECT_EQ(mine, 0);
    EXPECT_EQ(other, 1);
}

TEST_F(SchedulerTest, WorkCancelledByAnEarlierDeliveryOfTheSameFrameDoesNotRun) {
    int ran = 0;
    int owner = 0;
    // Both are due in the same frame, so cancelling has to reach work that is already due, not
    // just work for later frames.
    scheduler->post(this, Delivery::NextFrame(), [&] { scheduler->cancel(&owner); });
    scheduler->post(&owner, Delivery::NextFrame(), [&] { ++ran; });
    Step(1, 0.1);
    EXPECT_EQ(ran, 0);
}

TEST_F(SchedulerTest, ACallbackThatThrowsIsLoggedAndTheFrameGoesOn) {
    bool after = false;
    scheduler->post(this, Delivery::NextFrame(), [] { throw std::runtime_error("bad handler"); });
    scheduler->post(this, Delivery::NextFrame(), [&] { after = true; });
    Step(1, 0.1);
    EXPECT_TRUE(after);
    EXPECT_TRUE(log().Contains("Simulated service callback threw: bad handler"));
}

TEST_F(SchedulerTest, OutlivingTheEngineIsHarmless) {
    // Leaves work pending when the engine goes. Posting again, destroying the scheduler and
    // stepping the new engine must all still work.
    scheduler->post(this, Delivery::NextFrame(), [] {});
    NewProcess();  // the engine the scheduler hooked into is gone
    scheduler->post(this, Delivery::NextFrame(), [] {});
    scheduler.reset();
    Step();
}

}  // namespace
