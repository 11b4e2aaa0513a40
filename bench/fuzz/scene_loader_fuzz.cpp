// libFuzzer target for content: a scene file, or a level file in its mode's shipped gameplay scene,
// loaded as the game loads it (against the shipped templates and assets) and, when the loader accepts
// it, woken and played for two seconds, a level as the level session starts it. Whatever the text, the
// loader refuses it with its errors or the content runs: nothing crashes, leaks or reaches undefined
// behaviour. Seeded with the shipped scenes and levels.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "core/GameManager.h"
#include "engine/engine.h"
#include "engine/scenedata/loader.h"

namespace {

// The loader reads a level from a file by name.
std::string LevelFile() {
    static const std::string path = "/tmp/ironvale-fuzz-level-" + std::to_string(getpid()) + ".json";
    return path;
}

nlohmann::json ReadScene(const char* file) {
    std::ifstream in(std::string(IRONVALE_CONTENT_DIR) + "/scenes/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str());
}

// The shipped gameplay scene of the level's mode, holding only this level.
nlohmann::json SceneFor(const nlohmann::json& level, GameManager::GameModes& mode) {
    static const nlohmann::json survival = ReadScene("4_gameplay.json"),
                                team = ReadScene("6_gameplayteam.json"),
                                sniper = ReadScene("7_gameplaysniper.json");
    const std::string name =
        level.value("mode", nlohmann::json()).is_string() ? level["mode"].get<std::string>() : "";
    mode = name == "Team"     ? GameManager::GameModes::Team
           : name == "Sniper" ? GameManager::GameModes::Sniper
                              : GameManager::GameModes::Survival;
    nlohmann::json scene = mode == GameManager::GameModes::Team     ? team
                           : mode == GameManager::GameModes::Sniper ? sniper
                                                                    : survival;
    scene["levels"] = {"levels/fuzz.json"};
    return scene;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nlohmann::json doc = nlohmann::json::parse(data, data + size, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return 0;
    const bool level = doc.value("format", nlohmann::json()) == "level/1";
    GameManager::GameModes mode = GameManager::GameModes::Survival;
    if (level) {
        std::ofstream(LevelFile(), std::ios::binary)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        doc = SceneFor(doc, mode);
    }

    engine::ProcessStatics::ResetAll();
    auto& gm = GameManager::Instance();
    gm.gameMode = mode;
    gm.CurrentLevel = 1;
    gm.SessionStatus = 1;
    engine::Engine engine;
    try {
        engine::ContentLibrary& lib = engine::ContentLibrary::Install(engine, IRONVALE_CONTENT_DIR);
        lib.Substitute("levels/fuzz.json", LevelFile());
        lib.BuildSceneDocument(doc, "fuzz.json");
    } catch (const engine::ContentError&) {
        return 0;
    }
    for (int frame = 0; frame < 60 && !engine.quitRequested(); ++frame) engine.FrameSeconds(1.0 / 30);
    return 0;
}
