// The autopilot is a player: it may read what the engine shows and act through the input layer, the
// buttons on screen and an ad's close button, nothing more. The build links it against the engine
// alone (autopilot_link_check); this reads its sources for what a link cannot see: headers of the
// game, and the engine's writers used outside the one file that holds the hands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Source {
    std::string name;
    std::string text;
};

std::vector<Source> AutopilotSources() {
    std::vector<Source> out;
    for (const auto& entry : fs::directory_iterator(fs::path(IRONVALE_CONTENT_DIR) / ".." / "autopilot")) {
        std::ifstream in(entry.path());
        std::stringstream s;
        s << in.rdbuf();
        out.push_back({entry.path().filename().string(), s.str()});
    }
    return out;
}

TEST(AutopilotBoundary, IncludesOnlyTheEngineAndItsOwnHeaders) {
    const std::vector<Source> sources = AutopilotSources();
    ASSERT_FALSE(sources.empty());
    for (const Source& src : sources) {
        std::istringstream lines(src.text);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("#include \"", 0) != 0) continue;
            const std::string header = line.substr(10, line.find('"', 10) - 10);
            const bool allowed = header.rfind("autopilot/", 0) == 0 || header.rfind("engine/", 0) == 0;
            EXPECT_TRUE(allowed) << src.name << " includes " << header;
            // The registry can also set fields and call operations: only the eyes read it.
            if (header == "engine/scenedata/registry.h") {
                EXPECT_EQ(src.name, "world.cpp");
            }
        }
    }
}

// The first writer in `text`, or empty.
std::string FirstWriter(const std::string& text) {
    // What would change the game: the input layer, clicks, objects switched on or off or destroyed,
    // the registry's writers, messages, scene loads, the clock and the store.
    for (const char* w : {".input()", "Click()", "SetActive(", "Destroy(", "Instantiate(", "SetField(",
                          "invoke", "->set(", "enabled(true", "enabled(false", "SendMessage",
                          "BroadcastMessage", "LoadScene", "store()", "chrono", "RealTimeClock", "WallClock"})
        if (text.find(w) != std::string::npos) return w;
    // Setters of the time scale and of transforms take an argument, their getters none.
    for (const char* s : {"timeScale(", "position(", "rotation(", "localScale(", "eulerAngles("})
        for (size_t at = text.find(s); at != std::string::npos; at = text.find(s, at + 1))
            if (text[at + std::string(s).size()] != ')') return s;
    return {};
}

TEST(AutopilotBoundary, WritesThroughTheHandsAlone) {
    for (const Source& src : AutopilotSources()) {
        if (src.name == "hands.cpp") continue;
        EXPECT_EQ(FirstWriter(src.text), "") << src.name;
    }
}

}  // namespace
