/*
 * Checks how actions given to the static Execute reach the frame loop: dropped without a
 * dispatcher, otherwise queued until Step runs a frame. The fixture makes no dispatcher itself, so
 * a test that needs one adds it before queueing.
 */
#include <stdexcept>
#include <thread>

#include "monetization/MainThreadDispatcher.h"
#include "tests/harness/harness.h"

namespace {

class Dispatcher : public testing_harness::EngineFixture {};

TEST_F(Dispatcher, WithoutInstanceActionsAreDroppedWithAnError) {
    bool ran = false;
    MainThreadDispatcher::Execute([&] { ran = true; });
    Step();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(log().Contains("[MainThreadDispatcher] Dispatcher not initialized! Cannot execute action."));
}

TEST_F(Dispatcher, RunsTenPerFrameInOrderAndAThrowingActionDoesNotCount) {
    Make("d")->AddComponent<MainThreadDispatcher>();
    std::vector<int> ran;
    MainThreadDispatcher::Execute({});  // ignored
    // Queued ahead of the numbered actions. The first frame runs this one and 0 to 9, the second
    // 10 to 14; if a throw used up a slot, the first frame would end with nine entries.
    MainThreadDispatcher::Execute([] { throw std::runtime_error("bad ad"); });
    for (int i = 0; i < 15; ++i) MainThreadDispatcher::Execute([&ran, i] { ran.push_back(i); });
    Step();
    ASSERT_EQ(ran.size(), 10u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(ran[static_cast<size_t>(i)], i);
    EXPECT_TRUE(log().Contains("[MainThreadDispatcher] Error executing action: bad ad"));
    Step();
    EXPECT_EQ(ran.size(), 15u);
}

TEST_F(Dispatcher, SecondDispatcherDestroysItsOwnObjectAndFirstSurvivesLoads) {
    E().scenes().Register(0, "A", [](engine::Engine&) {});
    auto* first = Make("first")->AddComponent<MainThreadDispatcher>();
    // A Ref turns false once its object is destroyed, which a raw pointer could not show.
    engine::Ref<engine::GameObject> second(Make("second"));
    second->AddComponent<MainThreadDispatcher>();
    Step();
    EXPECT_FALSE(second);
    E().scenes().LoadImmediately(0);
    EXPECT_EQ(MainThreadDispatcher::Instance(), first);
}

TEST_F(Dispatcher, ActionsQueuedFromOtherThreadsRunOnTheMainThreadInALaterFrame) {
    Make("d")->AddComponent<MainThreadDispatcher>();
    const auto mainId = std::this_thread::get_id();
    int ranOnMain = 0;
    std::thread worker([&] {
        for (int i = 0; i < 5; ++i)
            MainThreadDispatcher::Execute([&] { ranOnMain += std::this_thread::get_id() == mainId; });
    });
    // Joining first ensures that all five actions are queued before the check for zero, which
    // proves that Execute does not run them itself.
    worker.join();
    EXPECT_EQ(ranOnMain, 0);
    Step();
    EXPECT_EQ(ranOnMain, 5);
}

}  // namespace
