#include "frontend/rewards/CutSceneRewardPanel.h"

#include "engine/scenedata/registry.h"
#include "frontend/glue/RewardedChain.h"
#include "gameplay/level/LevelManager.h"
#include "monetization/Vardenix.h"

namespace {
void Skip() {
    if (LevelManager* level = LevelManager::Instance()) level->skipcutscene();
}
}  // namespace

void CutSceneRewardPanel::ShowRewardedVideo() {
    if (videoRequested_) return;
    videoRequested_ = true;
    ShowRewardedWithFallback(Vardenix::Placeholders::Reward, "cutscene",
                             Guard(this,
                                   [](CutSceneRewardPanel& p) {
                                       p.videoRequested_ = false;
                                       p.IsRewardedVideoCompelte = true;
                                       if (p.gameObject().activeInHierarchy())
                                           p.StartCoroutine(p.SkipAfterReward());
                                       else
                                           Skip();
                                   }),
                             Guard(this, [](CutSceneRewardPanel& p) { p.videoRequested_ = false; }));
}

engine::Routine CutSceneRewardPanel::SkipAfterReward() {
    co_await engine::WaitForSecondsRealtime(0.3f);
    if (!IsRewardedVideoCompelte) co_return;
    IsRewardedVideoCompelte = false;
    Skip();
}

IRONVALE_COMPONENT(CutSceneRewardPanel) {
    type.Operation("ShowRewardedVideo", &CutSceneRewardPanel::ShowRewardedVideo);
}
