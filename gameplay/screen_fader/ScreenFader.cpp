/*
 * Wraps another routine between a fade to full cover and a fade back. Around finds the fader in
 * the current engine and runs the body bare if there is none. Overlapping sequences share one
 * canvas group and a running count, which decides when the cover comes down.
 */
#include "gameplay/screen_fader/ScreenFader.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/scenedata/registry.h"
#include "engine/ui.h"

ScreenFader* ScreenFader::Instance() {
    if (!engine::Engine::HasCurrent()) return nullptr;
    return engine::Engine::Current().FindObjectOfType<ScreenFader>();
}

void ScreenFader::Awake() {
    if (!group) group = GetComponent<engine::CanvasGroup>();
}

bool ScreenFader::covering() const {
    return group && group->gameObject().activeInHierarchy() && group->alpha() > 0;
}

// Needs a group, which FadeAround checks first. Zero seconds skips the loop and jumps straight to
// the final alpha.
engine::Routine ScreenFader::Fade(float from, float to, float seconds) {
    float elapsed = 0;
    group->alpha(from);
    while (elapsed < seconds) {
        co_await engine::NextFrame();
        elapsed += engine().time().deltaTime();
        group->alpha(engine::Lerp(from, to, seconds > 0 ? elapsed / seconds : 1.0f));
    }
    // The last step rarely lands on the exact duration, so the end value is set outright.
    group->alpha(to);
}

namespace {
// Holds the cover up for one sequence; the last one to end (or to be stopped with its owner) takes it
// down, so a routine cut short never leaves the screen dark.
struct Cover {
    engine::Ref<engine::CanvasGroup> group;
    int& running;
    Cover(engine::CanvasGroup* g, int& r) : group(g), running(r) {
        ++running;
        g->gameObject().SetActive(true);
    }
    ~Cover() {
        // With two sequences overlapping, the first to end leaves a count of 1 and the cover stays
        // up.
        if (--running > 0) return;
        if (engine::CanvasGroup* g = group.get()) {
            g->alpha(0);
            g->gameObject().SetActive(false);
        }
    }
    Cover(const Cover&) = delete;
    Cover& operator=(const Cover&) = delete;
};
}  // namespace

engine::Routine ScreenFader::FadeAround(float fadeIn, engine::Routine body, float fadeOut) {
    if (!group) {
        co_await std::move(body);
        co_return;
    }
    // Lives in the routine's frame, so its destructor also runs when the routine is destroyed
    // midway.
    Cover cover(group, running_);
    // Starting from the current alpha avoids a flash when another sequence already covers the
    // screen.
    co_await Fade(group->alpha(), 1.0f, fadeIn);
    co_await std::move(body);
    co_await Fade(1.0f, 0.0f, fadeOut);
}

engine::Routine ScreenFader::Around(float fadeIn, engine::Routine body, float fadeOut) {
    if (ScreenFader* fader = Instance()) {
        co_await fader->FadeAround(fadeIn, std::move(body), fadeOut);
    } else {
        co_await std::move(body);
    }
}

IRONVALE_COMPONENT(ScreenFader) {
    type.Field("group", &ScreenFader::group);
}
