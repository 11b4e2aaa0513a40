// Input files: what they were written for, the names they may use, and clicks that found nothing.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/ui.h"
#include "frontend/session/InputScript.h"
#include "tests/harness/harness.h"

namespace {

class InputScriptTest : public testing_harness::EngineFixture {};

TEST_F(InputScriptTest, AFileMayNameItsSceneModeAndLevel) {
    // The object form carries the names beside its events; the bare array further down holds
    // entries only.
    const InputScript named = InputScript::FromJson(
        R"({"scene": "GamePlayTeam", "mode": "Team", "level": 3, "events": [{"t": 0, "hold": "Fire1"}]})",
        "f");
    EXPECT_EQ(named.scene(), "GamePlayTeam");
    EXPECT_EQ(named.mode(), "Team");
    EXPECT_EQ(named.level(), 3);
    // A build index is kept as text, so scene() has one type for both forms.
    EXPECT_EQ(InputScript::FromJson(R"({"scene": 4, "events": []})", "f").scene(), "4");

    const InputScript plain = InputScript::FromJson(R"([{"t": 0, "hold": "Fire1"}])", "f");
    EXPECT_EQ(plain.scene(), "");
    // 0 means that no level was given; it cannot clash with a real one, since levels start at 1.
    EXPECT_EQ(plain.level(), 0);
    // The parsed script is const, so a copy is played.
    InputScript script = named;
    script.Apply(E(), 0);
    Step();
    EXPECT_TRUE(E().input().GetButton("Fire1"));
}

TEST_F(InputScriptTest, BadFilesAreRefusedWithWhatIsExpected) {
    // Each pair holds a bad text and the whole message expected for it. Entries are counted from
    // zero, so "entry 1" is the second one. The lists of known names are compared too, so a new
    // button or axis has to be added here as well.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"scene": -1, "events": []})", "f: \"scene\" is a build index or a scene name"},
        {R"({"mode": "Solo", "events": []})", "f: \"mode\" is one of Survival, Team, Sniper, CityMode"},
        {R"({"level": 0, "events": []})", "f: \"level\" is a level number from 1"},
        {R"({"scene": 4, "input": []})", "f: unknown key 'input' (scene, mode, level, events)"},
        {R"({"scene": 4})", "f: expected \"events\": [entries]"},
        {R"([{"t": -1}])", "f: entry 0: expected {\"t\": seconds, ...}"},
        {R"([{"t": 0}, {"t": 1, "hold": ["Fire1", "Fire3"]}])",
         "f: entry 1: hold: unknown button 'Fire3' (known: Fire1, Fire2, Jump, Aim, Crouch, Inventory, "
         "Melee, "
         "Reload, ThrowGrenade, key:Escape, key:F1)"},
        {R"([{"t": 0, "axis": {"Mouse Z": 1}}])",
         "f: entry 0: unknown axis 'Mouse Z' (known: Horizontal, Vertical, Mouse X, Mouse Y, Fire1, Joystick "
         "Move X, Joystick Move Y)"},
    };
    for (const auto& [text, message] : cases) {
        try {
            InputScript::FromJson(text, "f");
            // Reached only when the parser accepts the text, which is a failure in itself.
            ADD_FAILURE() << text;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), message) << text;
        }
    }
}

TEST_F(InputScriptTest, AClickThatFindsNoButtonIsReportedWithItsEntry) {
    Make("PlayBtn")->AddComponent<engine::Button>();
    InputScript script = InputScript::FromJson(
        R"([{"t": 0.5, "click": "PlayBtn"}, {"t": 1.25, "click": "Hidden"}])", "menu.json");
    // At 1.0 only the click at 0.5 is due, and it finds its button. The one at 1.25 has not run
    // yet, so nothing is missed until the call at 2.0.
    script.Apply(E(), 1.0);
    EXPECT_TRUE(script.TakeMissedClicks().empty());
    script.Apply(E(), 2.0);
    const auto missed = script.TakeMissedClicks();
    ASSERT_EQ(missed.size(), 1u);
    // The scene is -1 because this test loads none.
    EXPECT_EQ(missed[0], "menu.json: entry 1 (t 1.25): no clickable button 'Hidden' in scene -1");
    EXPECT_TRUE(script.TakeMissedClicks().empty()) << "each is reported once";
    EXPECT_TRUE(log().Contains("input: no clickable button 'Hidden'"));
}

}  // namespace
