/*
 * Checks the small components that turn trigger contacts, messages, button clicks and elapsed time
 * into event calls, stored preferences and scene loads. Each test builds its own objects through
 * the engine fixture, then drives the component by a direct call, a message or the clock. The
 * relays report through a recording event call that appends to a vector owned by the test, so the
 * size of the vector is the number of firings.
 */
#include "frontend/glue/Glue.h"

#include <gtest/gtest.h>

#include "engine/store.h"
#include "engine/ui.h"
#include "tests/harness/harness.h"

namespace {

using namespace engine;

// Records the "other" object of each event call.
class Counter : public EventCall {
  public:
    // Only a reference is kept, so the vector must outlive every call made through this object.
    explicit Counter(std::vector<std::string>& seen) : seen_(seen) {}
    // A call without an object is recorded as "-", so it still counts.
    void Invoke(GameObject* other) const override { seen_.push_back(other ? other->name() : "-"); }
    std::string MethodName() const override { return "Count"; }
    // A clone writes to the same vector, so its calls are counted too. The remap is ignored
    // because no scene object is held here.
    std::unique_ptr<EventCall> Clone(const ObjectRemap&) const override {
        return std::make_unique<Counter>(seen_);
    }

  private:
    std::vector<std::string>& seen_;
};

class GlueTest : public testing_harness::EngineFixture {
  protected:
    std::vector<std::string> seen;
};

TEST_F(GlueTest, TriggerRelayPassesMatchingObjectsOnly) {
    auto* relay = Make("Zone")->AddComponent<TriggerRelay>();
    relay->tags = {"Player", "Bike"};
    relay->onEnter.AddPersistentCall(std::make_unique<Counter>(seen));
    GameObject* player = Make("Hero");
    player->tag("Player");
    GameObject* enemy = Make("Grunt");
    enemy->tag("Enemy");
    // "Enemy" is not among the relay's tags, so only the two entries of Hero are recorded.
    relay->Enter(*enemy);
    relay->Enter(*player);
    relay->Enter(*player);
    EXPECT_EQ(seen, (std::vector<std::string>{"Hero", "Hero"}));
    // Set after two firings, yet the next entry is refused: the relay remembers having fired even
    // while once was off.
    relay->once = true;
    relay->Enter(*player);
    EXPECT_EQ(seen.size(), 2u) << "once: it already fired";
    relay->enabled(false);
    relay->Exit(*player);
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(GlueTest, DamageRelayTurnsMessagesIntoCalls) {
    GameObject* car = Make("Car");
    auto* relay = car->AddComponent<DamageRelay>();
    relay->threshold = 100;
    std::vector<std::string> damage, grenade, threshold;
    relay->onDamage.AddPersistentCall(std::make_unique<Counter>(damage));
    relay->grenadeEvents.AddPersistentCall(std::make_unique<Counter>(grenade));
    relay->onThreshold.AddPersistentCall(std::make_unique<Counter>(threshold));
    // Sent from the child, this reaches the relay on its parent and counts like the two hits sent
    // to the car itself.
    Make("Wheel", car)->SendMessageUpwards("Damage", 60.0f);
    car->SendMessage("HasPlayerFiredGrenade", false);
    car->SendMessage("HasPlayerFiredGrenade", true);
    // The running total goes 60, 120, 180. The second hit crosses 100 and fires onThreshold; the
    // third is already past it and must not fire it again.
    car->SendMessage("Damage", 60.0f);
    car->SendMessage("Damage", 60.0f);
    EXPECT_EQ(damage.size(), 3u);
    EXPECT_EQ(grenade.size(), 1u);
    EXPECT_EQ(threshold.size(), 1u) << "once, when 100 is reached";
    EXPECT_FLOAT_EQ(relay->damageTaken(), 180);
}

TEST_F(GlueTest, PrefToggleFlipsItsKeyFromTheButton) {
    GameObject* go = Make("AutoFire");
    auto* button = go->AddComponent<Button>();
    auto* toggle = go->AddComponent<PrefToggle>();
    toggle->key = "IsAutoFire";
    // The key starts unset, so the first click stores 1 and the second brings it back to 0. No
    // call is wired by hand: the toggle reacts to the button on its own object.
    button->Click();
    EXPECT_EQ(E().store().GetInt("IsAutoFire"), 1);
    EXPECT_TRUE(toggle->isOn());
    button->Click();
    EXPECT_EQ(E().store().GetInt("IsAutoFire"), 0);
}

TEST_F(GlueTest, LoadSceneAfterWaitsRealTime) {
    int loaded = -1;
    E().scenes().Register(0, "Start", [](Engine& e) {
        e.CreateGameObject("Go")->AddComponent<LoadSceneAfter>()->sceneName = "Next";
    });
    E().scenes().Register(1, "Next", [&](Engine&) { loaded = 1; });
    E().scenes().LoadImmediately(0);
    // Scaled time now stands still, so the load can only come from a real-time wait. The checks at
    // 0.9 and 1.1 seconds bracket the default delay.
    E().time().timeScale(0);
    RunFor(0.9);
    EXPECT_EQ(loaded, -1);
    RunFor(0.2);
    EXPECT_EQ(loaded, 1);
}

}  // namespace
