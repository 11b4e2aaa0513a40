// The window's colours from content: the shipped file, the order an object's colour is looked up in,
// and the errors a broken file gives.
#include "render/Palette.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets.h"
#include "engine/renderer.h"
#include "tests/harness/harness.h"

namespace {

namespace fs = std::filesystem;

// Loads colour files through Palette::Load and checks both outcomes: a good file answers lookups
// for objects and sprites, a bad one throws a PaletteError. The lookup test adds a tag, a name and
// a material step by step, so that each new source has to win over the one before.
class PaletteTest : public testing_harness::EngineFixture {};

TEST_F(PaletteTest, AnObjectTakesItsMaterialThenTheFirstNameOrTagUpItsParents) {
    // Expected colours are read back from the loaded maps, so recolouring the shipped file keeps
    // the test valid, but removing a key such as "Enemy", "Ground" or "sand" makes at() throw.
    const render::Palette p = render::Palette::Load(IRONVALE_CONTENT_DIR);
    auto* enemy = Make("Gunman");
    enemy->tag("Enemy");
    auto* body = Make("Body", enemy);
    EXPECT_EQ(p.ObjectColor(*body), p.tags.at("Enemy"));  // from the parent's tag
    auto* ground = Make("Ground");
    ground->tag("Enemy");
    EXPECT_EQ(p.ObjectColor(*ground), p.names.at("Ground"));  // its name before its tag
    auto* mr = ground->AddComponent<engine::MeshRenderer>();
    mr->materials.push_back(std::make_shared<engine::Material>(engine::Material{"sand"}));
    EXPECT_EQ(p.ObjectColor(*ground), p.materials.at("sand"));  // its material first
    // Nothing matches a crate, so it gets the palette's general object colour.
    EXPECT_EQ(p.ObjectColor(*Make("Crate")), p.object);
    // A template's colour reaches its instances through their root's name.
    EXPECT_TRUE(p.names.count("Walker"));
    EXPECT_EQ(p.Sprite("crosshair").shape, render::SpriteLook::Shape::Cross);
    EXPECT_EQ(p.Sprite("no such sprite").color, engine::Color::white());
}

TEST_F(PaletteTest, ABrokenFileNamesItsPlaceAndFault) {
    struct Case {
        const char* name;
        const char* text;
        const char* message;
    };
    // Errors inside a section carry the dotted path to the key, as in sprites.x.shape; a missing
    // template is named by its file instead.
    const Case cases[] = {
        {"not JSON", "{", "invalid JSON"},
        {"wrong format", R"({"format": "colors/2"})", "format: expected \"colors/1\""},
        {"unknown key", R"({"format": "colors/1", "skies": "#ffffff"})", "skies: unknown key"},
        {"bad colour", R"({"format": "colors/1", "tags": {"Enemy": "red"}})",
         "tags.Enemy: expected a colour"},
        {"bad shape", R"({"format": "colors/1", "sprites": {"x": {"shape": "star"}}})",
         "sprites.x.shape: expected \"rect\", \"cross\" or \"circle\""},
        {"unknown ui key", R"({"format": "colors/1", "ui": {"knob": "#ffffff"}})", "ui.knob: unknown key"},
        {"missing template", R"({"format": "colors/1", "templates": {"nobody": "#ffffff"}})",
         "templates/nobody.json: cannot be read"},
    };
    // mkdtemp writes the generated name over the X's, so this has to be a writable array.
    char tmpl[] = "/tmp/ironvale-palette-XXXXXX";
    const fs::path dir = mkdtemp(tmpl);
    // An ofstream does not create missing folders.
    fs::create_directories(dir / "window");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // Load reads it, and each case truncates the one before.
        std::ofstream(dir / "window" / "colors.json") << c.text;
        try {
            render::Palette::Load(dir.string());
            // Records the failure without throwing, so the remaining cases still run.
            ADD_FAILURE() << "loaded";
        } catch (const render::PaletteError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    fs::remove_all(dir);
    EXPECT_THROW(render::Palette::Load("/nonexistent"), render::PaletteError);
}

}  // namespace
