// The executable with a window: the same run with and without one writes the same events, a screenshot
// ends the run, and a machine without a display gets a plain error.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/harness/executable.h"

namespace {

namespace fs = std::filesystem;

using Result = testing_harness::ExecutableResult;
using WindowCliTest = testing_harness::ExecutableTest;

TEST_F(WindowCliTest, TheSameRunWithAndWithoutAWindowWritesTheSameEvents) {
    const std::string run =
        std::string("run --scene 4 --mode Survival --level 1 --seconds 14 --seed 7 --input '") +
        IRONVALE_CONTENT_DIR + "/input/walk_jump_shoot.json'";
    const Result headless =
        Ironvale(run + " --data-dir '" + Path("a") + "' --events '" + Path("a.jsonl") + "'");
    // The level is still being played when the run ends: neither won nor lost.
    ASSERT_EQ(headless.code, 4) << headless.err;
    const Result windowed =
        Ironvale(run + " --window --data-dir '" + Path("b") + "' --events '" + Path("b.jsonl") + "'");
    ASSERT_EQ(windowed.code, 4) << windowed.err;
    const std::string a = Read(Path("a.jsonl")), b = Read(Path("b.jsonl"));
    EXPECT_GT(a.size(), 1000u);
    EXPECT_EQ(a, b);
    EXPECT_EQ(headless.out, windowed.out);
}

TEST_F(WindowCliTest, AScreenshotIsTakenAtItsTimeAndEndsTheRun) {
    // Today's daily reward has been claimed, so that no dialog covers the menu.
    ASSERT_EQ(Ironvale("run --scene 1 --seconds 16 --input '" + std::string(IRONVALE_CONTENT_DIR) +
                       "/input/daily_reward.json' --data-dir '" + Path("d") + "'")
                  .code,
              0);
    const Result r = Ironvale("run --window --scene 1 --seconds 30 --screenshot '" + Path("menu.png") +
                              "' --at 10.8 --data-dir '" + Path("d") + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("run: scene 1 \"baked scene mainmenu\", no level, none, "), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("(the game quit)\n"), std::string::npos) << r.out;
    int w = 0, h = 0, comps = 0;
    unsigned char* png = stbi_load(Path("menu.png").c_str(), &w, &h, &comps, 3);
    ASSERT_TRUE(png);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    // The main menu's green Play button is on it.
    int green = 0;
    for (int i = 0; i < w * h; ++i)
        if (std::abs(png[i * 3] - 0x2f) <= 2 && std::abs(png[i * 3 + 1] - 0xa8) <= 2 &&
            std::abs(png[i * 3 + 2] - 0x4f) <= 2)
            ++green;
    stbi_image_free(png);
    EXPECT_GT(green, 10000);
}

TEST_F(WindowCliTest, AutoplayInTheWindowEndsAtItsScreenshot) {
    const Result r = Ironvale("autoplay --window --screenshot '" + Path("auto.png") +
                              "' --at 4 --data-dir '" + Path("e") + "'");
    // The run ends before the levels asked for were played: neither won nor lost.
    ASSERT_EQ(r.code, 4) << r.err;
    EXPECT_NE(r.out.find(" levels won, 4.0 s simulated in "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("(the game quit)\n"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(Path("auto.png")));
}

TEST_F(WindowCliTest, PlayOpensTheGameOnRealTime) {
    const Result r =
        Ironvale("play --screenshot '" + Path("play.png") + "' --at 0.5 --data-dir '" + Path("d") + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("\nplay: scene 0 \"Splash\", no level, none, "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" (the game quit)\n"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(Path("play.png")));
}

TEST_F(WindowCliTest, WithoutADisplayTheWindowSaysSo) {
    const Result r =
        Ironvale("autoplay --window --data-dir '" + Path("d") + "'", "env -u DISPLAY -u WAYLAND_DISPLAY");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("ironvale: cannot open a window"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(Path("d")));  // nothing ran
}

}  // namespace
