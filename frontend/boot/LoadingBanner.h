#pragma once
// Shows the big banner while its screen (a loading overlay) is up and hides it when the screen goes.
#include <cstdint>

#include "engine/component.h"

class LoadingBanner : public engine::Component {
  public:
    enum class BigBannerType : int32_t { Loading = 0, LevelComplete = 1 };
    BigBannerType bannerType = BigBannerType::Loading;

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

// Hides the big banner whenever its screen comes up.
class SetBigBanner : public engine::Component {
  protected:
    void OnEnable() override;
};

// An empty marker on loading screens.
class Loading : public engine::Component {};
