#include "frontend/rating/RateSystem.h"

#include "engine/application.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/scenedata/registry.h"
#include "engine/ui.h"

void RateSystem::starCliked(int index) {
    if (SubmitButton) SubmitButton->SetActive(true);
    starsRated = index;
    if (!Stars) return;
    for (int i = 0; i < 5; ++i) {
        engine::Transform* star = Stars->transform().GetChild(i);
        auto* image = star ? star->gameObject().GetComponent<engine::Image>() : nullptr;
        if (image) image->sprite = i < index ? ClickedStar : UnclickedStar;
    }
}

void RateSystem::RateUsSubmit(int index) {
    if (RateUsBox) RateUsBox->SetActive(false);
    if (index < 4) return;
    if (storePageUrl.empty()) {
        engine::Log::Warning("RateSystem: no address to open");
        return;
    }
    engine().application().OpenURL(storePageUrl);
}

IRONVALE_COMPONENT(RateSystem) {
    type.Field("ClickedStar", &RateSystem::ClickedStar)
        .Field("UnclickedStar", &RateSystem::UnclickedStar)
        .Field("contentText", &RateSystem::contentText)
        .Field("starsRated", &RateSystem::starsRated)
        .Field("Stars", &RateSystem::Stars)
        .Field("RateUsBox", &RateSystem::RateUsBox)
        .Field("ThanksBox", &RateSystem::ThanksBox)
        .Field("SubmitButton", &RateSystem::SubmitButton)
        .Field("storePageUrl", &RateSystem::storePageUrl);
    type.Operation("starCliked", &RateSystem::starCliked)
        .Operation("RateUsSubmit", &RateSystem::RateUsSubmit);
}
