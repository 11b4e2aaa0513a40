// A run of the game survives a component that throws: the frame goes on, the store is saved.
#include "frontend/session/Session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/log.h"
#include "engine/process_statics.h"
#include "engine/store.h"
#include "tests/harness/captured_log.h"

namespace {

// Puts one failing component into a Session and checks that the frame loop, the other components
// and the save at the end all survive it. In each parameterized case a Thrower fails in the chosen
// hook, while a Witness counts its own calls and writes its count to the store. The test steps
// twelve frames, finishes the session, lets it go out of scope and only then reads the store back
// from the same temporary folder. A last test leaves the session's scope by an exception, with no
// Finish() at all.
enum class Hook { Start, FixedUpdate, Update, LateUpdate, TimedCall, RepeatingCall, Routine, Quit };

struct HookCase {
    const char* name;
    Hook hook;
    const char* logged;  // how the failing hook is named in the error
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in
// failure messages instead of the struct's raw bytes.
void PrintTo(const HookCase& c, std::ostream* os) {
    *os << c.name;
}

// Throws "boom" from one hook; counts the others it gets.
class Thrower : public engine::Component {
  public:
    Hook hook = Hook::Update;
    int updates = 0;

  protected:
    // The three delayed failures are only scheduled here. They throw later, when the engine makes
    // the call or resumes the routine, so Start itself succeeds in those cases.
    void Start() override {
        Fail(Hook::Start);
        if (hook == Hook::TimedCall) Invoke("Boom", 0.05f, [] { throw std::runtime_error("boom"); });
        // The repeat would fall due several times within the run, so the single error the test
        // expects also shows that a disabled component's repeating call stops.
        if (hook == Hook::RepeatingCall)
            InvokeRepeating("Boom", 0.05f, 0.05f, [] { throw std::runtime_error("boom"); });
        if (hook == Hook::Routine) StartCoroutine(FailLater());
    }
    void FixedUpdate() override { Fail(Hook::FixedUpdate); }
    void Update() override {
        // Counted before the throw, so a failing Update leaves 1 here, not 0.
        ++updates;
        Fail(Hook::Update);
    }
    void LateUpdate() override { Fail(Hook::LateUpdate); }
    void OnApplicationQuit() override { Fail(Hook::Quit); }

  private:
    void Fail(Hook h) {
        if (hook == h) throw std::runtime_error("boom");
    }
    engine::Routine FailLater() {
        // The wait puts the throw into a later resumption of the coroutine, outside the
        // StartCoroutine call.
        co_await engine::WaitForSeconds(0.05f);
        throw std::runtime_error("boom");
    }
};

// Runs every hook and writes the store as a component would, without saving it.
class Witness : public engine::Component {
  public:
    int fixed = 0, updates = 0, late = 0, quits = 0;

  protected:
    void FixedUpdate() override { ++fixed; }
    void Update() override {
        ++updates;
        // Overwritten each frame and never saved here: finding the last count on disk proves that
        // the session did the saving.
        engine().store().SetInt("witness", updates);
    }
    void LateUpdate() override { ++late; }
    void OnApplicationQuit() override { ++quits; }
};

class SessionTest : public testing_harness::CapturedLog<> {
  protected:
    void SetUp() override {
        CapturedLog::SetUp();
        // mkdtemp writes the final name over the X's, so it needs a writable array, not a pointer
        // to a literal.
        char tmpl[] = "/tmp/ironvale-session-XXXXXX";
        dir = mkdtemp(tmpl);
        options.contentDir = IRONVALE_CONTENT_DIR;
        options.dataDir = dir;
        options.consoleWarnings = false;
    }
    void TearDown() override {
        CapturedLog::TearDown();
        std::filesystem::remove_all(dir);
    }
    // Opens a second store on the folder, so call it once the Session is gone. The default of -1
    // tells a missing key from a stored count.
    int Stored(const std::string& key) {
        engine::KeyValueStore store(engine::KeyValueStore::PathInDir(dir));
        return store.GetInt(key, -1);
    }

    std::string dir;
    SessionOptions options;
};

class ThrowingHook : public SessionTest, public ::testing::WithParamInterface<HookCase> {};

TEST_P(ThrowingHook, IsLoggedItsComponentDisabledAndTheRunGoesOnToItsSave) {
    const HookCase& c = GetParam();
    // Declared outside the session's scope because the stored value is compared with it after the
    // session has ended.
    int frames = 0;
    {
        Session s(options);
        engine::GameObject* level = s.engine().CreateGameObject("Level");
        auto* bad = s.engine().CreateGameObject("Bad", level)->AddComponent<Thrower>();
        bad->hook = c.hook;
        auto* witness = s.engine().CreateGameObject("Witness")->AddComponent<Witness>();
        for (; frames < 12; ++frames) {
            s.Step();
            // A throw out of FixedUpdate must not leave the clock in its fixed-step state, or
            // later frames would read the wrong deltaTime.
            EXPECT_FALSE(s.engine().time().inFixedStep());
            EXPECT_NEAR(s.engine().time().deltaTime(), options.dt, 1e-6) << "variable steps after the frame";
        }
        EXPECT_EQ(witness->updates, frames);
        EXPECT_EQ(witness->late, frames);
        // Fixed steps need not match frames one to one, so only their presence is checked.
        EXPECT_GT(witness->fixed, 0);
        s.Finish();
        EXPECT_EQ(witness->quits, 1);
        EXPECT_EQ(
            log->Count(std::string(c.logged) +
                       " of (anonymous namespace)::Thrower on 'Level/Bad' threw: boom; the component is "
                       "disabled"),
            1u);
        EXPECT_FALSE(bad->enabled());
        // The Quit case throws after the frame loop, so its component has had all twelve updates
        // and is left out.
        if (c.hook != Hook::Quit) {
            EXPECT_LT(bad->updates, frames) << "a disabled component gets no more Update";
        }
    }
    EXPECT_EQ(Stored("witness"), frames);
}

INSTANTIATE_TEST_SUITE_P(Hooks, ThrowingHook,
                         ::testing::Values(HookCase{"Start", Hook::Start, "Start"},
                                           HookCase{"FixedUpdate", Hook::FixedUpdate, "FixedUpdate"},
                                           HookCase{"Update", Hook::Update, "Update"},
                                           HookCase{"LateUpdate", Hook::LateUpdate, "LateUpdate"},
                                           HookCase{"TimedCall", Hook::TimedCall, "The timed call 'Boom'"},
                                           HookCase{"RepeatingCall", Hook::RepeatingCall,
                                                    "The timed call 'Boom'"},
                                           HookCase{"Routine", Hook::Routine, "A routine"},
                                           HookCase{"Quit", Hook::Quit, "OnApplicationQuit"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionTest, AThrowThatEndsTheRunStillSavesTheStore) {
    // The throw destroys the session by stack unwinding, without Finish(), and the value must
    // still reach the disk.
    EXPECT_THROW(
        {
            Session s(options);
            s.engine().store().SetInt("coins", 250);
            s.Step();
            throw std::runtime_error("the command failed");
        },
        std::runtime_error);
    EXPECT_EQ(Stored("coins"), 250);
}

}  // namespace
