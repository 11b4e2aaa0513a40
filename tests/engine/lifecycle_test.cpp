/*
 * Pins down the order in which the engine calls component hooks, and the rules for activation,
 * destruction, scene loading, lookups, messages and transforms. Probes append each hook to one
 * shared trace, which a test compares with the exact list it expects. Take() empties the trace, so
 * each comparison covers only what happened since the last one. The second group of tests sets no
 * trace, and its probes record nothing.
 */
#include <string>
#include <vector>

#include "engine/process_statics.h"
#include "engine/single_instance.h"
#include "engine/template.h"
#include "tests/harness/harness.h"

using namespace engine;

namespace {

// Points at the running fixture's trace and is null outside the Lifecycle tests, where Rec() drops
// the hook.
std::vector<std::string>* gTrace = nullptr;

// Records every hook it receives as "<object>.<hook>".
class Probe : public Component {
  public:
    // Optional actions a test plugs in. Each runs after its hook has been recorded, so whatever it
    // sets off appears later in the trace.
    std::function<void(Probe&)> onAwake, onStart, onUpdate;

  protected:
    void Rec(const char* hook) {
        if (gTrace) gTrace->push_back(name() + "." + hook);
    }
    void Awake() override {
        Rec("Awake");
        if (onAwake) onAwake(*this);
    }
    void OnEnable() override { Rec("OnEnable"); }
    void Start() override {
        Rec("Start");
        if (onStart) onStart(*this);
    }
    void Update() override {
        Rec("Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { Rec("LateUpdate"); }
    void OnDisable() override { Rec("OnDisable"); }
    void OnDestroy() override { Rec("OnDestroy"); }
};

class Lifecycle : public testing_harness::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        gTrace = &trace;
    }
    void TearDown() override {
        // The base class goes first, so hooks called while the engine is taken down still find a
        // live trace. The pointer is cleared before the vector it points to is destroyed.
        EngineFixture::TearDown();
        gTrace = nullptr;
    }
    std::vector<std::string> Take() {
        auto t = trace;
        trace.clear();
        return t;
    }
    std::vector<std::string> trace;
};

using V = std::vector<std::string>;

TEST_F(Lifecycle, AddingToActiveObjectWakesAtOnceAndStartsBeforeFirstUpdate) {
    auto* go = Make("a");
    go->AddComponent<Probe>();
    // The wake happens inside AddComponent, with no step in between, while Start waits for the
    // first frame.
    EXPECT_EQ(Take(), (V{"a.Awake", "a.OnEnable"}));
    Step();
    EXPECT_EQ(Take(), (V{"a.Start", "a.Update", "a.LateUpdate"}));
    Step();
    EXPECT_EQ(Take(), (V{"a.Update", "a.LateUpdate"}));
}

TEST_F(Lifecycle, InactiveObjectsDoNotWakeUntilActivatedAndWakeInsideTheActivation) {
    auto* level = Make("level");
    level->SetActive(false);
    auto* child = Make("enemy", level);
    level->AddComponent<Probe>();
    child->AddComponent<Probe>();
    // Three frames pass to show that time alone does not wake a component on an inactive object,
    // nor one below an inactive parent.
    Step(3);
    EXPECT_TRUE(Take().empty());
    level->SetActive(true);
    // Both wakes have run by the time SetActive returns; the child is already active in them.
    EXPECT_EQ(Take(), (V{"level.Awake", "level.OnEnable", "enemy.Awake", "enemy.OnEnable"}));
    Step();
    // The hooks run phase by phase across all objects, not object by object: every Start precedes
    // the first Update, and every Update the first LateUpdate.
    EXPECT_EQ(Take(), (V{"level.Start", "enemy.Start", "level.Update", "enemy.Update", "level.LateUpdate",
                         "enemy.LateUpdate"}));
}

TEST_F(Lifecycle, ParentSeesChildrenActiveDuringItsAwake) {
    auto* parent = Make("p");
    parent->SetActive(false);
    auto* child = Make("c", parent);
    child->AddComponent<Probe>();
    auto* probe = parent->AddComponent<Probe>();
    bool childActive = false;
    // The parent wakes before its child, yet already sees it active, so the active state must
    // reach the whole subtree before the first hook runs. The action can be set in time only
    // because the parent is still inactive when the probe is added.
    probe->onAwake = [&](Probe&) { childActive = child->activeInHierarchy(); };
    parent->SetActive(true);
    EXPECT_TRUE(childActive);
}

TEST_F(Lifecycle, BatchWakesEverythingBeforeAnyStart) {
    E().BeginBatch();
    auto* a = Make("a");
    auto* b = Make("b");
    auto* pa = a->AddComponent<Probe>();
    auto* pb = b->AddComponent<Probe>();
    EXPECT_TRUE(Take().empty()) << "no wake inside a batch";
    bool woke = false, bAwoken = false;
    // Setting this after AddComponent works only inside the batch. Outside it the object would
    // already have woken and the action would come too late.
    pb->onAwake = [&](Probe&) { woke = true; };
    // Object a starts first, so seeing b awake here proves that waking is finished for both before
    // any Start.
    pa->onStart = [&](Probe&) { bAwoken = woke; };
    E().EndBatch();
    EXPECT_EQ(Take(), (V{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    Step();
    EXPECT_TRUE(bAwoken);
}

TEST_F(Lifecycle, EnableAndDisableHooksFollowEveryActivationChange) {
    auto* root = Make("root");
    auto* mid = Make("mid", root);
    mid->AddComponent<Probe>();
    // Discards the hooks of the first wake, so that only activation changes are compared.
    Take();
    root->SetActive(false);
    mid->SetActive(false);  // already inactive in hierarchy: no hook
    root->SetActive(true);  // mid stays inactive
    mid->SetActive(true);
    // Four calls give two hooks: mid goes dark with its root and comes back only with its own
    // activation, because its own flag was off when the root returned.
    EXPECT_EQ(Take(), (V{"mid.OnDisable", "mid.OnEnable"}));
    auto* p = mid->GetComponent<Probe>();
    p->enabled(false);
    // Repeating the same value must not call OnDisable a second time.
    p->enabled(false);
    p->enabled(true);
    EXPECT_EQ(Take(), (V{"mid.OnDisable", "mid.OnEnable"}));
}

TEST_F(Lifecycle, DisabledComponentAwakesButStartsOnlyOnceEnabled) {
    auto* go = Make("a");
    go->SetActive(false);
    auto* p = go->AddComponent<Probe>();
    p->enabled(false);
    go->SetActive(true);
    Step();
    // Awake follows the object and ignores the component's own flag. OnEnable and Start wait until
    // the component is enabled.
    EXPECT_EQ(Take(), (V{"a.Awake"}));
    p->enabled(true);
    Step();
    EXPECT_EQ(Take(), (V{"a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(Lifecycle, DestroyIsDeferredToEndOfFrameAndRefsReadNullAfter) {
    auto* go = Make("a");
    auto* p = go->AddComponent<Probe>();
    Ref<GameObject> goRef(go);
    Ref<Probe> pRef(p);
    Step();
    Take();
    p->onUpdate = [&](Probe& self) {
        // Destroying only marks the object. It still gets its LateUpdate in this frame, and
        // OnDisable and OnDestroy follow at the end, after which both references read null.
        self.engine().Destroy(&self.gameObject());
        EXPECT_TRUE(goRef) << "still alive for the rest of the frame";
    };
    Step();
    EXPECT_EQ(Take(), (V{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
    EXPECT_FALSE(goRef);
    EXPECT_FALSE(pRef);
    EXPECT_EQ(E().FindObjectOfType<Probe>(), nullptr);
}

TEST_F(Lifecycle, DelayedDestroyUsesGameTime) {
    auto* go = Make("a");
    Ref<GameObject> ref(go);
    E().Destroy(go, 1.0f);
    // With the time scale at 0 game time stands still, so three seconds of frames use up none of
    // the one-second delay.
    E().time().timeScale(0);
    RunFor(3);
    EXPECT_TRUE(ref);
    E().time().timeScale(1);
    RunFor(0.95);
    EXPECT_TRUE(ref);
    // The run now totals 1.05 s of game time, just past the delay, where 0.95 s was just short of
    // it.
    RunFor(0.1);
    EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, GuardedActionNeverRunsOnDestroyedComponent) {
    auto* go = Make("a");
    auto* p = go->AddComponent<Probe>();
    int calls = 0;
    // The wrapped action checks at call time whether its component is still alive. The first call
    // counts, and the one after the destruction does nothing, so a callback may safely outlast its
    // component.
    auto action = p->Guard(p, [&](Probe&) { ++calls; });
    action();
    E().Destroy(go);
    Step();
    action();
    EXPECT_EQ(calls, 1);
}

TEST_F(Lifecycle, SceneLoadKeepsPersistentObjectsAndLookupsSeeThem) {
    int loads = 0;
    E().scenes().Register(0, "A", [](Engine& e) { e.CreateGameObject("fromA")->AddComponent<Probe>(); });
    E().scenes().Register(1, "B", [](Engine& e) { e.CreateGameObject("fromB"); });
    E().scenes().LoadImmediately(0);
    auto* keeper = Make("keeper");
    keeper->AddComponent<Probe>();
    E().DontDestroyOnLoad(keeper);
    // Held as a reference because it reads null once the old scene is gone, where a plain pointer
    // would dangle.
    Ref<GameObject> fromA(E().Find("fromA"));
    // Subscribed after scene A was loaded, so the count and the name check concern only the load
    // of B.
    E().scenes().SubscribeSceneLoaded([&](const Scene& s) {
        ++loads;
        EXPECT_EQ(s.name, "B");
    });
    E().scenes().LoadScene("B");
    EXPECT_TRUE(fromA) << "load happens at the end of the frame";
    Step();
    EXPECT_FALSE(fromA);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(E().scenes().GetActiveScene().buildIndex, 1);
    ASSERT_NE(E().FindObjectOfType<Probe>(), nullptr);
    // Both scene A's object and the keeper carried a probe, so finding the keeper's shows that the
    // other is gone from lookups too.
    EXPECT_EQ(E().FindObjectOfType<Probe>()->name(), "keeper");
    EXPECT_NE(E().Find("fromB"), nullptr);
}

TEST_F(Lifecycle, ReloadingTheSameSceneGivesAFreshScene) {
    int built = 0;
    E().scenes().Register(4, "GamePlay", [&](Engine& e) {
        ++built;
        e.CreateGameObject("level");
    });
    E().scenes().LoadImmediately(4);
    Ref<GameObject> first(E().Find("level"));
    E().scenes().LoadScene(4);
    Step();
    // Loading the scene that is already active is not skipped: the builder runs a second time and
    // the old level object is destroyed.
    EXPECT_EQ(built, 2);
    EXPECT_FALSE(first);
    EXPECT_NE(E().Find("level"), nullptr);
}

TEST_F(Lifecycle, BackgroundLoadHoldsAtNinetyPercentUntilAllowed) {
    E().scenes().Register(0, "Splash", [](Engine&) {});
    E().scenes().Register(1, "baked scene mainmenu", [](Engine& e) { e.CreateGameObject("menu"); });
    E().scenes().LoadImmediately(0);
    E().scenes().backgroundLoadSeconds(0.5);
    auto op = E().scenes().LoadSceneAsync("baked scene mainmenu");
    ASSERT_TRUE(op);
    // Set before any frame runs, so the load cannot finish and switch scenes on its own.
    op->allowSceneActivation(false);
    // Half of the 0.5 s load, so the progress must be under way but still short of its holding
    // point.
    RunFor(0.25);
    EXPECT_GT(op->progress(), 0.3f);
    EXPECT_LT(op->progress(), 0.9f);
    // Ten times the load time shows that the hold ends by permission and not by waiting.
    RunFor(5);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(E().scenes().GetActiveScene().name, "Splash");
    op->allowSceneActivation(true);
    Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(E().scenes().GetActiveScene().buildIndex, 1);
}

TEST_F(Lifecycle, ChildrenLookupsIncludeInactiveOnlyWhenAskedInSceneOrder) {
    auto* root = Make("root");
    auto* a = Make("a", root);
    auto* b = Make("b", root);
    auto* a1 = Make("a1", a);
    a->SetActive(false);
    a1->AddComponent<Probe>();
    b->AddComponent<Probe>();
    // Object a is inactive and hides a1 below it, so the plain lookup passes on to b.
    EXPECT_EQ(root->GetComponentInChildren<Probe>()->name(), "b");
    // With inactive objects included, a1 comes before b, because the whole branch of a is searched
    // before its sibling.
    EXPECT_EQ(root->GetComponentInChildren<Probe>(true)->name(), "a1");
    auto all = root->GetComponentsInChildren<Probe>(true);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->name(), "a1");
    // The search upwards begins at the object itself, so a1 finds its own probe.
    EXPECT_EQ(a1->GetComponentInParent<Probe>(), a1->GetComponent<Probe>());
}

class Receiver : public Component {
  public:
    std::vector<std::string> got;
    // The handlers are registered in the constructor, so the component can receive messages as
    // soon as it exists, without waiting for Awake.
    Receiver() {
        OnMessage("Damage", [this](const MessageArg& a) {
            // The number is written with six decimals, so 12.5 is recorded as "12.500000".
            got.push_back("Damage " + std::to_string(MessageFloat(a)));
        });
        OnMessage("doRetract", [this](const MessageArg&) { got.push_back("doRetract"); });
    }
};

TEST_F(Lifecycle, MessagesReachObjectParentsOrChildrenWithoutRequiringReceivers) {
    auto* root = Make("root");
    auto* mid = Make("mid", root);
    auto* leaf = Make("leaf", mid);
    auto* r = root->AddComponent<Receiver>();
    auto* l = leaf->AddComponent<Receiver>();
    // Both the leaf and the root record this: the message does not stop at the first receiver, and
    // the empty object between them does not break the chain.
    leaf->SendMessageUpwards("Damage", 12.5f);
    mid->SendMessage("Damage", 1.0f);  // no receiver on mid: nothing happens
    // A broadcast includes the object it starts from, so the root hears it as well as the leaf.
    root->BroadcastMessage("doRetract");
    leaf->SendMessage("Unknown", true);
    EXPECT_EQ(r->got, (V{"Damage 12.500000", "doRetract"}));
    EXPECT_EQ(l->got, (V{"Damage 12.500000", "doRetract"}));
}

TEST_F(Lifecycle, TransformHierarchyKeepsWorldPoseOnReparent) {
    auto* parent = Make("parent");
    parent->transform().position({10, 0, 0});
    parent->transform().rotation(Euler(0, 90, 0));
    auto* child = Make("child");
    child->transform().position({10, 0, 5});
    // The world pose is kept and the local one recomputed. The child lies 5 along world +Z from
    // its parent, and a parent turned by 90 degrees sees that as 5 along its own -X, hence a local
    // x of -5.
    child->transform().SetParent(&parent->transform());
    EXPECT_NEAR(child->transform().position().x, 10, 1e-4);
    EXPECT_NEAR(child->transform().position().z, 5, 1e-4);
    // World +Z is the parent's local -X after a 90 degree yaw.
    EXPECT_NEAR(child->transform().localPosition().x, -5, 1e-4);
    EXPECT_NEAR(parent->transform().forward().x, 1, 1e-5);
    EXPECT_EQ(parent->transform().Find("child"), &child->transform());
    EXPECT_EQ(child->transform().GetSiblingIndex(), 0);
}

TEST_F(Lifecycle, EulerAnglesRoundTrip) {
    const Vector3 cases[] = {{0, 0, 0}, {30, 45, 60}, {350, 10, 0}, {0, 270, 15}, {80, 200, 300}};
    for (const auto& c : cases) {
        const Vector3 back = EulerAngles(Euler(c));
        // The rotations are compared rather than the angles, because different angle triples can
        // describe the same orientation.
        EXPECT_LT(Angle(Euler(back), Euler(c)), 0.01f) << c.x << "," << c.y << "," << c.z;
    }
    EXPECT_NEAR(EulerAngles(Euler(0, 90, 0)).y, 90, 1e-3);
}

TEST_F(Lifecycle, ProcessStaticsResetOnNewProcess) {
    static int record = 0;
    static bool registered = false;
    // The flag keeps the reset from being registered again when the test is repeated in one run.
    // Both variables are static, so the lambda needs no capture and never refers to a dead local.
    if (!registered) {
        ProcessStatics::Register([] { record = 0; });
        registered = true;
    }
    record = 5;
    NewProcess();
    EXPECT_EQ(record, 0);
}

}  // namespace

namespace {

// A separate fixture without a trace: these tests check results and counts, not the order of
// hooks.
class LifecycleExtras : public testing_harness::EngineFixture {};

TEST_F(LifecycleExtras, AThrowingTemplateLeavesLaterObjectsWaking) {
    engine::FunctionTemplate bad([](engine::Engine& e, engine::GameObject*) -> engine::GameObject* {
        e.CreateGameObject("half");
        throw std::runtime_error("bad template");
    });
    EXPECT_THROW(E().Instantiate(bad), std::runtime_error);
    // The failed Instantiate must close its batch on the way out. If it stayed open, objects made
    // later would wait for a wake that never comes.
    EXPECT_FALSE(E().InBatch());
    auto* later = Make("later");
    EXPECT_TRUE(later->activeInHierarchy());
}

TEST_F(LifecycleExtras, SingleInstanceIsTheRecordedOneOrTheFirstFoundAndForgetsADestroyedOne) {
    SingleInstance<Probe> instance;
    EXPECT_EQ(instance.Get(), nullptr);
    auto* hidden = Make("hidden");
    hidden->SetActive(false);
    hidden->AddComponent<Probe>();
    auto* first = Make("first")->AddComponent<Probe>();
    auto* second = Make("second")->AddComponent<Probe>();
    // The hidden object was made first but is passed over as inactive.
    EXPECT_EQ(instance.Get(), first) << "none recorded: the first active one, which is then recorded";
    instance.Record(second);
    EXPECT_EQ(instance.Get(), second);
    instance.Forget(first);
    EXPECT_EQ(instance.recorded(), second) << "only the recorded one is forgotten";
    E().Destroy(&second->gameObject());
    // The destruction takes effect at the end of the frame, so the step is needed before the
    // instance reads as none.
    Step();
    EXPECT_EQ(instance.recorded(), nullptr) << "a destroyed instance reads as none";
    // With nothing recorded the search runs again and finds the first active probe left.
    EXPECT_EQ(instance.Get(), first);
    EXPECT_EQ(SingleInstance<Probe>::Find(true), hidden->GetComponent<Probe>()) << "inactive ones on request";
}

TEST_F(LifecycleExtras, AFrameHookMayRemoveAnotherWithoutSkippingTheRest) {
    int a = 0, b = 0, c = 0;
    int idB = 0;
    E().AddFrameHook([&] {
        ++a;
        // The variable is captured by reference and filled in two statements below. That is early
        // enough, because hooks run only during a step.
        E().RemoveFrameHook(idB);
    });
    idB = E().AddFrameHook([&] { ++b; });
    E().AddFrameHook([&] { ++c; });
    Step(2);
    EXPECT_EQ(a, 2);
    // The second hook is removed before its turn in the first frame, so it never runs, while the
    // third still runs in both. In the second frame the same removal finds nothing and does no
    // harm.
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 2);
}

}  // namespace
