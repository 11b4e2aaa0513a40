#pragma once
// The shipped game shown in a real window on the virtual display: every frame of the session is drawn,
// screenshots are read back as pixels, and clicks and keys arrive as the window's own events.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "render/UiLayout.h"
#include "tests/render/session_fixture.h"
#include "window/GameWindow.h"

namespace window_test {

struct Pixel {
    int r = 0, g = 0, b = 0;
};

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    Pixel At(float x, float y) const {
        const int px = std::clamp(static_cast<int>(x), 0, width - 1),
                  py = std::clamp(static_cast<int>(y), 0, height - 1);
        const size_t i = (static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

inline Pixel Expected(const engine::Color& c) {
    return {static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f),
            static_cast<int>(c.b * 255 + 0.5f)};
}

// Within `tolerance` of `want` on every channel.
inline ::testing::AssertionResult Near(const Pixel& got, const Pixel& want, int tolerance = 3) {
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << got.r << ", " << got.g << ", " << got.b
                                         << ") is not (" << want.r << ", " << want.g << ", " << want.b << ")";
}

// `base` lit by some amount of light: every channel the same share of it.
inline ::testing::AssertionResult Shaded(const Pixel& got, const engine::Color& base, int tolerance = 6) {
    const float light = static_cast<float>(got.r + got.g + got.b) / (255 * (base.r + base.g + base.b));
    const Pixel want{static_cast<int>(base.r * light * 255), static_cast<int>(base.g * light * 255),
                     static_cast<int>(base.b * light * 255)};
    auto near = Near(got, want, tolerance);
    if (!near || light < 0.3f || light > 1.05f) return near << " (a shade " << light << " of the colour)";
    return ::testing::AssertionSuccess();
}

class WindowFixture : public render_test::SessionFixture {
  protected:
    void SetUp() override {
        render_test::SessionFixture::SetUp();
        char tmpl[] = "/tmp/ironvale-window-XXXXXX";
        dir_ = mkdtemp(tmpl);
        window::WindowOptions wo;
        wo.contentDir = IRONVALE_CONTENT_DIR;
        window = std::make_unique<window::GameWindow>(wo);
        // The display's pointer starts in the middle of the screen, over the window: out of the way.
        SDL_WarpMouseInWindow(SDL_GL_GetCurrentWindow(), 1, 1);
    }
    void TearDown() override {
        window.reset();
        render_test::SessionFixture::TearDown();
        std::filesystem::remove_all(dir_);
    }
    void OnFrame() override {
        if (window) window->Frame(E(), &sims());
    }

    // Draws the game as it is now and reads the window back. With IRONVALE_KEEP_SCREENSHOTS set to a
    // folder, a copy stays there under `name`.
    Image Shot(const std::string& name) {
        const std::string path = dir_ + "/" + name + ".png";
        window->Frame(E(), &sims(), path);
        if (const char* keep = std::getenv("IRONVALE_KEEP_SCREENSHOTS"))
            std::filesystem::copy_file(path, std::string(keep) + "/" + name + ".png",
                                       std::filesystem::copy_options::overwrite_existing);
        Image img;
        int comps = 0;
        unsigned char* data = stbi_load(path.c_str(), &img.width, &img.height, &comps, 3);
        EXPECT_TRUE(data) << "no screenshot at " << path;
        if (data)
            img.rgb.assign(data, data + static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 3);
        stbi_image_free(data);
        return img;
    }

    // A left click at window pixels (x, y): pressed in one frame, released in the next.
    void Click(float x, float y) {
        Mouse(SDL_MOUSEBUTTONDOWN, x, y);
        window->Frame(E(), &sims());
        Mouse(SDL_MOUSEBUTTONUP, x, y);
        window->Frame(E(), &sims());
    }
    void Key(SDL_Keycode key, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        SDL_PushEvent(&e);
    }

    const render::UiElement* Element(const std::string& name, render::UiElement::Kind kind) const {
        for (const auto& e : window->ui().elements)
            if (e.object->name() == name && e.kind == kind) return &e;
        return nullptr;
    }
    // The boot to the main menu, and the launch ad out of the way.

    std::unique_ptr<window::GameWindow> window;

  private:
    void Mouse(Uint32 type, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<int>(x);
        e.button.y = static_cast<int>(y);
        SDL_PushEvent(&e);
    }
    std::string dir_;
};

}  // namespace window_test
