/*
 * Runs the entry screen as two timed parts started together: a coroutine that shows the texts and
 * finally loads the menu, and a repeating tick that fills the bar. Both public starts set running_
 * before anything is scheduled, and the coroutine clears it just before asking for the menu.
 */
#include "frontend/boot/AssetsLoadingScript.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/scenedata/registry.h"
#include "engine/ui.h"
#include "frontend/boot/SceneMap.h"

namespace {
constexpr float kTick = 0.1f;
constexpr int kTicksPerText = 20;
}  // namespace

void AssetsLoadingScript::Start() {
    StartDisclaimer();
}

void AssetsLoadingScript::StartDisclaimer() {
    if (running_) return;
    running_ = true;
    StartCoroutine(Disclaimer());
}

engine::Routine AssetsLoadingScript::Disclaimer() {
    co_await engine::WaitForSeconds(kTick);
    // Calls BeginLoading because StartLoading would return at once: running_ is already set.
    BeginLoading();
}

void AssetsLoadingScript::StartLoading() {
    if (running_) return;
    running_ = true;
    BeginLoading();
}

void AssetsLoadingScript::BeginLoading() {
    if (FillBar) FillBar->value(0);
    // At least one text is assumed, so an empty list does not divide by zero. Two texts give 40
    // ticks of 1/40, 4 s to fill.
    const int texts = std::max<int>(1, static_cast<int>(Instructions.size()));
    incrementvalue = 1.0f / static_cast<float>(texts * kTicksPerText);
    i = 0;
    StartCoroutine(ShowInstructions());
    // A repeat left from an earlier run would tick alongside the new one and fill the bar twice as
    // fast.
    CancelInvoke("barset");
    InvokeRepeating("barset", kTick, kTick, [this] { barset(); });
}

void AssetsLoadingScript::barset() {
    // The slider clamps to its maximum, so ticks after it is full change nothing.
    if (FillBar) FillBar->value(FillBar->value() + incrementvalue);
}

engine::Routine AssetsLoadingScript::ShowInstructions() {
    while (i < static_cast<int32_t>(Instructions.size())) {
        if (ShowText) ShowText->text = Instructions[static_cast<size_t>(i)];
        ++i;
        co_await engine::WaitForSeconds(1.0f);
    }
    co_await engine::WaitForSeconds(2.0f);
    running_ = false;
    engine().scenes().LoadScene(scene_map::kMainMenuName);
}

IRONVALE_COMPONENT(AssetsLoadingScript) {
    type.Field("Instructions", &AssetsLoadingScript::Instructions)
        .Field("ShowText", &AssetsLoadingScript::ShowText)
        .Field("FillBar", &AssetsLoadingScript::FillBar);
    type.Operation("StartDisclaimer", &AssetsLoadingScript::StartDisclaimer)
        .Operation("StartLoading", &AssetsLoadingScript::StartLoading)
        .Operation("barset", &AssetsLoadingScript::barset);
}
