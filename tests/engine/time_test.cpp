/*
 * Checks that timed calls, coroutines and the phases of a frame follow the engine's game and real
 * clocks. Each test attaches a Timed component, which supplies the coroutines and counters,
 * advances the engine with RunFor or Step, and then compares what was recorded. Most results sit
 * on the component itself, but the tests of phase order share gOrder: they point it at a local
 * vector, and the update methods write to it through Note. That pointer must be null again before
 * the vector goes out of scope.
 */
#include <string>
#include <vector>

#include "tests/harness/harness.h"

using namespace engine;

namespace {

std::vector<std::string>* gOrder = nullptr;
// With gOrder null a note is dropped, so the tests that don't look at phase order need no setup.
void Note(const std::string& s) {
    if (gOrder) gOrder->push_back(s);
}

class Timed : public Component {
  public:
    int ticks = 0;
    int routineSteps = 0;
    std::vector<std::string> seen;

    // Each wait starts when the one before it resumes, so routineSteps counts finished waits and
    // any overshoot of a frame carries into the next.
    Routine CountGameSeconds(int n) {
        for (int i = 0; i < n; ++i) {
            co_await WaitForSeconds(1.0f);
            ++routineSteps;
        }
    }
    Routine CountRealSeconds(int n) {
        for (int i = 0; i < n; ++i) {
            co_await WaitForSecondsRealtime(1.0f);
            ++routineSteps;
        }
    }
    Routine Inner() {
        seen.push_back("inner-begin");
        co_await NextFrame();
        seen.push_back("inner-end");
    }
    Routine Outer() {
        seen.push_back("outer-begin");
        co_await Inner();
        seen.push_back("outer-end");
    }
    Routine Throws() {
        co_await NextFrame();
        // The throw comes after a suspension, so it surfaces while the engine runs a frame, not
        // inside the StartCoroutine call.
        throw std::runtime_error("boom");
    }
    Routine Phases() {
        Note("routine-start");
        co_await NextFrame();
        Note("routine-next-frame");
        co_await EndOfFrame();
        Note("routine-end-of-frame");
    }

  protected:
    void FixedUpdate() override { Note("fixed"); }
    void Update() override { Note("update"); }
    void LateUpdate() override { Note("late"); }
};

class TimeTest : public testing_harness::EngineFixture {};

TEST_F(TimeTest, RepeatingCallEveryTenthOfASecondFiresFiftyTimesInFiveSeconds) {
    auto* t = Make("t")->AddComponent<Timed>();
    // Calls fall due at 0.1, 0.2 and so on up to 5.0 s, which makes 50. A schedule that slipped
    // one frame per call would take 7 frames instead of 6 and give only 42 in 300 frames.
    t->InvokeRepeating("Tick", 0.1f, 0.1f, [t] { ++t->ticks; });
    RunFor(5.0);
    EXPECT_EQ(t->ticks, 50);
    EXPECT_TRUE(t->IsInvoking("Tick"));
    t->CancelInvoke("Tick");
    EXPECT_FALSE(t->IsInvoking("Tick"));
    RunFor(1.0);
    EXPECT_EQ(t->ticks, 50);
}

TEST_F(TimeTest, TimeScaleZeroFreezesGameTimeButNotRealTime) {
    auto* game = Make("g")->AddComponent<Timed>();
    auto* real = Make("r")->AddComponent<Timed>();
    int invoked = 0;
    game->StartCoroutine(game->CountGameSeconds(3));
    real->StartCoroutine(real->CountRealSeconds(3));
    game->Invoke("Later", 1.0f, [&] { ++invoked; });
    // The scale drops to zero before any frame has run, which is why game time can be compared
    // with exactly 0 below.
    E().time().timeScale(0);
    RunFor(3.5);
    EXPECT_EQ(game->routineSteps, 0);
    EXPECT_EQ(invoked, 0);
    EXPECT_EQ(real->routineSteps, 3);
    EXPECT_FLOAT_EQ(E().time().time(), 0.0f);
    E().time().timeScale(1);
    RunFor(3.1);
    EXPECT_EQ(game->routineSteps, 3);
    EXPECT_EQ(invoked, 1);
}

TEST_F(TimeTest, GameWaitResumesOnTheFirstFrameAtOrPastItsTime) {
    auto* t = Make("t")->AddComponent<Timed>();
    t->StartCoroutine(t->CountGameSeconds(1));
    // 59 frames of 1/60 s come to about 0.983 s, just short of the wait; the 60th reaches it.
    Step(59);
    EXPECT_EQ(t->routineSteps, 0);
    Step(1);
    EXPECT_EQ(t->routineSteps, 1);
}

TEST_F(TimeTest, DeactivationStopsRoutinesButTimedCallsKeepTheirSchedule) {
    auto* go = Make("t");
    auto* t = go->AddComponent<Timed>();
    auto handle = t->StartCoroutine(t->CountGameSeconds(10));
    t->InvokeRepeating("Timer", 1.0f, 1.0f, [t] { ++t->ticks; });
    RunFor(1.01);
    EXPECT_EQ(t->routineSteps, 1);
    go->SetActive(false);
    EXPECT_FALSE(handle.IsRunning());
    RunFor(2.0);
    go->SetActive(true);
    RunFor(2.0);
    EXPECT_EQ(t->routineSteps, 1) << "a stopped routine does not come back";
    // Calls came at 1, 2, 3, 4 and 5 s of a 5.01 s run; those at 2 and 3 s fell due while the
    // object was inactive.
    EXPECT_EQ(t->ticks, 5);
}

TEST_F(TimeTest, DisablingTheComponentDoesNotStopItsRoutines) {
    auto* t = Make("t")->AddComponent<Timed>();
    t->StartCoroutine(t->CountGameSeconds(2));
    t->enabled(false);
    RunFor(2.05);
    EXPECT_EQ(t->routineSteps, 2);
}

TEST_F(TimeTest, StartingARoutineOnAnInactiveObjectWarnsAndDoesNothing) {
    auto* go = Make("sleeper");
    auto* t = go->AddComponent<Timed>();
    go->SetActive(false);
    auto h = t->StartCoroutine(t->CountGameSeconds(1));
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(log().ContainsSubstring("is inactive"));
}

TEST_F(TimeTest, NestedRoutineRunsInItsCallersPlace) {
    auto* t = Make("t")->AddComponent<Timed>();
    auto h = t->StartCoroutine(t->Outer());
    // StartCoroutine runs the routine at once up to its first suspension, here inside Inner,
    // before any frame.
    EXPECT_EQ(t->seen, (std::vector<std::string>{"outer-begin", "inner-begin"}));
    Step();
    EXPECT_EQ(t->seen, (std::vector<std::string>{"outer-begin", "inner-begin", "inner-end", "outer-end"}));
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(TimeTest, StoppingAnOuterRoutineDestroysItsNestedOne) {
    auto* t = Make("t")->AddComponent<Timed>();
    auto h = t->StartCoroutine(t->Outer());
    t->StopCoroutine(h);
    // Inner needs only one frame to finish, so a survivor would have added its end mark by now.
    Step(3);
    EXPECT_EQ(t->seen, (std::vector<std::string>{"outer-begin", "inner-begin"}));
}

TEST_F(TimeTest, AThrowingRoutineIsLoggedAndEnds) {
    auto* t = Make("t")->AddComponent<Timed>();
    auto h = t->StartCoroutine(t->Throws());
    Step(2);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(log().ContainsSubstring("boom"));
}

TEST_F(TimeTest, DestroyedComponentsTimedCallsAndRoutinesEnd) {
    auto* go = Make("t");
    auto* t = go->AddComponent<Timed>();
    int fired = 0;
    t->Invoke("Later", 0.5f, [&] { ++fired; });
    auto h = t->StartCoroutine(t->CountGameSeconds(5));
    E().Destroy(go);
    Step();
    EXPECT_FALSE(h.IsRunning());
    // This passes the 0.5 s at which the call was due.
    RunFor(1);
    EXPECT_EQ(fired, 0);
}

TEST_F(TimeTest, FrameRunsItsPhasesInTheDocumentedOrder) {
    std::vector<std::string> order;
    gOrder = &order;
    // A fixed step as long as the frame gives exactly one FixedUpdate per frame.
    E().time().fixedDeltaTime(0.02f);
    auto* t = Make("t")->AddComponent<Timed>();
    Step(1, 0.02);  // start frame
    t->StartCoroutine(t->Phases());
    // Drops the start frame's notes and the "routine-start" that StartCoroutine has just written.
    order.clear();
    Step(1, 0.02);
    gOrder = nullptr;
    EXPECT_EQ(order, (std::vector<std::string>{"fixed", "update", "routine-next-frame", "late",
                                               "routine-end-of-frame"}));
}

TEST_F(TimeTest, PhysicsStepsFollowGameTime) {
    std::vector<std::string> order;
    gOrder = &order;
    E().time().fixedDeltaTime(0.02f);
    Make("t")->AddComponent<Timed>();
    // 1.0 s holds 50 steps of 0.02 s but 60 frames, so some frames run no fixed step.
    RunFor(1.0);
    const auto fixed = std::count(order.begin(), order.end(), "fixed");
    EXPECT_EQ(fixed, 50);
    order.clear();
    E().time().timeScale(0);
    RunFor(1.0);
    gOrder = nullptr;
    EXPECT_EQ(std::count(order.begin(), order.end(), "fixed"), 0);
}

}  // namespace
