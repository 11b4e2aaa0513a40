/*
 * Remembers display and cursor settings as plain values: the setters store what they are given and
 * the getters hand it back. Nothing here calls a window system or checks a range, so a new value
 * changes only what later reads return.
 */
#pragma once
// The screen the game draws on: resolution, full-screen, orientation, density, sleep timeout and the
// cursor. Part of the engine's Device.
#include <string>

namespace engine {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };
enum class CursorLockMode { None, Locked, Confined };

struct Resolution {
    int width = 1920;
    int height = 1080;
    // Width and height must both match, so 1920x1080 and 1080x1920 are different resolutions.
    bool operator==(const Resolution&) const = default;
};

class Screen {
  public:
    int screenWidth() const { return resolution_.width; }
    int screenHeight() const { return resolution_.height; }
    Resolution currentResolution() const { return resolution_; }
    // Replaces size and full-screen flag together; fullScreen(bool) changes the flag and leaves
    // the size alone.
    void SetResolution(int width, int height, bool fullScreen) {
        resolution_ = {width, height};
        fullScreen_ = fullScreen;
    }
    bool fullScreen() const { return fullScreen_; }
    void fullScreen(bool f) { fullScreen_ = f; }
    // -1 never sleeps.
    int sleepTimeout() const { return sleepTimeout_; }
    void sleepTimeout(int t) { sleepTimeout_ = t; }
    ScreenOrientation orientation() const { return orientation_; }
    void orientation(ScreenOrientation o) { orientation_ = o; }
    // There is no setter, so this reads as the initial 400.
    float dpi() const { return dpi_; }

    CursorLockMode cursorLock() const { return cursorLock_; }
    void cursorLock(CursorLockMode m) { cursorLock_ = m; }
    bool cursorVisible() const { return cursorVisible_; }
    void cursorVisible(bool v) { cursorVisible_ = v; }

  private:
    Resolution resolution_;
    bool fullScreen_ = true;
    int sleepTimeout_ = -2;
    ScreenOrientation orientation_ = ScreenOrientation::LandscapeLeft;
    float dpi_ = 400;
    CursorLockMode cursorLock_ = CursorLockMode::None;
    bool cursorVisible_ = true;
};

}  // namespace engine
