#include "frontend/offers/WatchVideoScript.h"

#include "engine/engine.h"
#include "engine/scenedata/registry.h"

void WatchVideoScript::OnCancel() {
    engine().time().timeScale(1);
    if (VideoDilog) VideoDilog->SetActive(false);
}

IRONVALE_COMPONENT(WatchVideoScript) {
    type.Field("VideoDilog", &WatchVideoScript::VideoDilog);
    type.Operation("OnCancel", &WatchVideoScript::OnCancel)
        .Operation("RewardedVideoComplete", &WatchVideoScript::RewardedVideoComplete)
        .Operation("ShowRewardedVideo", &WatchVideoScript::ShowRewardedVideo);
}
