#include "frontend/rewards/CrossButtonTimer.h"

#include "engine/scenedata/registry.h"
#include "engine/tween/tween.h"
#include "engine/ui.h"

void CrossButtonTimer::OnEnable() {
    auto* image = GetComponent<engine::Image>();
    if (!image) return;
    image->type = engine::Image::Type::Filled;
    engine::tween::Fill(*image, 0, 0.01f);
    StartCoroutine(FillIn());
}

engine::Routine CrossButtonTimer::FillIn() {
    co_await engine::WaitForSecondsRealtime(delay);
    if (auto* image = GetComponent<engine::Image>()) engine::tween::Fill(*image, 1, 1);
}

IRONVALE_COMPONENT(CrossButtonTimer) {
    type.Field("delay", &CrossButtonTimer::delay);
}
