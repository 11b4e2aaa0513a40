// Keyboard and mouse onto the input layer through the shipped key map, and the errors a broken map gives.
#include "window/KeyMap.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/input.h"
#include "engine/ui.h"
#include "tests/harness/harness.h"

namespace {

using window::HeldInput;
using window::KeyMap;
using window::MouseButton;

// Loads the shipped map anew for each test, so an edit to that file can fail these checks. The
// input object is the fixture's own, separate from the engine's.
class KeyMapTest : public testing_harness::EngineFixture {
  protected:
    KeyMap map = KeyMap::Load(IRONVALE_CONTENT_DIR);
    engine::Input in;
    // One call stands for one frame: Latch makes the applied state visible to the queries, and the
    // Down and Up queries compare it with the call before.
    void Apply(const HeldInput& held) {
        map.Apply(held, in);
        in.Latch();
    }
};

TEST_F(KeyMapTest, HeldKeysMoveRunJumpAndLook) {
    // The fields are the held keys, the held mouse buttons and the pointer's motion in x and y.
    Apply({{SDLK_w, SDLK_a, SDLK_LSHIFT, SDLK_SPACE}, {}, 0, 0});
    EXPECT_EQ(in.GetAxis("Vertical"), 1);
    EXPECT_EQ(in.GetAxis("Horizontal"), -1);
    EXPECT_EQ(in.GetAxis("Joystick Move Y"), 1);  // the sky-dive steers with the same keys
    EXPECT_TRUE(in.GetButton("Fire2"));
    EXPECT_TRUE(in.GetButtonDown("Jump"));
    // Opposite keys cancel; a key held twice over stays within the axis.
    Apply({{SDLK_w, SDLK_s}, {}, 0, 0});
    EXPECT_EQ(in.GetAxis("Vertical"), 0);
    // Shift was held in the previous call and is absent from this one, which gives the release
    // edge.
    EXPECT_TRUE(in.GetButtonUp("Fire2"));
    // Looking: arrow keys, plus the pointer's motion.
    Apply({{SDLK_LEFT}, {}, 10, -4});
    // The arrow key gives -2 and ten pixels at 0.15 each give 1.5, so the sum is -0.5: the two
    // sources add up rather than replace each other.
    EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), -2 + 10 * 0.15f);
    EXPECT_FLOAT_EQ(in.GetAxis("Mouse Y"), -4 * 0.15f);
    // The mouse buttons fire and aim; Escape is the engine's back key.
    Apply({{SDLK_ESCAPE}, {MouseButton::Left, MouseButton::Right}, 0, 0});
    EXPECT_TRUE(in.GetButton("Fire1"));
    EXPECT_TRUE(in.GetButton("Aim"));
    EXPECT_TRUE(in.GetKeyDown("Escape"));
    // Lets go of what the last Apply held, here Fire1, Aim and Escape; the queries see it only
    // after the Latch.
    map.Release(in);
    in.Latch();
    for (const char* b : {"Fire1", "Aim", "Fire2", "Jump"}) EXPECT_FALSE(in.GetButton(b)) << b;
    EXPECT_FALSE(in.GetKey("Escape"));
    EXPECT_EQ(in.GetAxis("Mouse X"), 0);
    EXPECT_FALSE(map.help().empty());
    EXPECT_EQ(map.lookToggleKey(), SDLK_m);
}

TEST_F(KeyMapTest, AClickKeyPressesTheFirstOfItsButtonsThatCanBePressed) {
    int open = 0;
    auto* para = Make("ParaOpenBtn")->AddComponent<engine::Button>();
    para->onClick.AddListener([&] { ++open; });
    para->interactable = false;
    // The only button in this scene cannot be pressed, so the key finds nothing to click and
    // reports false.
    EXPECT_FALSE(map.Click(SDLK_f, E()));
    para->interactable = true;
    EXPECT_TRUE(map.Click(SDLK_f, E()));
    // One call in total: the refused click did not reach the listener, and the accepted one
    // reached it once.
    EXPECT_EQ(open, 1);
    EXPECT_FALSE(map.Click(SDLK_z, E()));  // a key with no click binding
}

// Each text has a single fault, and the expected message starts with the path to it, counting
// bindings from zero. Parsing needs no engine, so this is a plain test without the fixture.
TEST(KeyMapParseTest, ABrokenMapNamesItsEntryAndFault) {
    struct Case {
        const char* name;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"wrong format", R"({"format": "keymap/2", "bindings": []})", "format: expected \"keymap/1\""},
        {"no bindings", R"({"format": "keymap/1"})", "bindings: expected a list"},
        {"unknown key name", R"({"format": "keymap/1", "bindings": [{"key": "Hyper", "button": "Jump"}]})",
         "bindings[0].key: expected a key name"},
        {"two actions",
         R"({"format": "keymap/1", "bindings": [{"key": "W", "button": "Jump", "axis": "V", "value": 1}]})",
         "bindings[0]: needs exactly one of"},
        {"axis without value", R"({"format": "keymap/1", "bindings": [{"key": "W", "axis": "Vertical"}]})",
         "bindings[0]: an axis binding needs a \"value\""},
        {"key and mouse",
         R"({"format": "keymap/1", "bindings": [{"key": "W", "mouse": "Left", "button": "Fire1"}]})",
         "bindings[0]: needs exactly one of \"key\" and \"mouse\""},
        {"mouse clicking", R"({"format": "keymap/1", "bindings": [{"mouse": "Left", "click": "PlayBtn"}]})",
         "bindings[0]: a mouse button cannot click"},
        {"unknown field",
         R"({"format": "keymap/1", "bindings": [{"key": "W", "button": "Jump", "hold": true}]})",
         "bindings[0].hold: unknown key"},
        {"bad look", R"({"format": "keymap/1", "bindings": [], "look": {"perPixel": "fast"}})",
         "look.perPixel: expected a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            KeyMap::Parse(c.text, "map.json");
            // Reached only when Parse accepts the text. It records a failure without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << "parsed";
        } catch (const window::KeyMapError& e) {
            // Looks for a substring, so a case may give just the start of a message. The source
            // name passed to Parse must come directly before it, as in "map.json:
            // bindings[0].hold: unknown key".
            EXPECT_NE(std::string(e.what()).find(std::string("map.json: ") + c.message), std::string::npos)
                << e.what();
        }
    }
}

}  // namespace
