#pragma once
// The store's in-app review flow: a review info is requested when the layer is initialised and serves
// one launch. One manager per app, below the facade in the splash scene.
#include <cstdint>
#include <memory>

#include "engine/component.h"
#include "services/review.h"

class GooglePlayReviewManager : public engine::Component {
  public:
    // The recorded manager, or the first one in the loaded scenes.
    static GooglePlayReviewManager* Instance();

    // From the global settings (SDKEnableInAppReview, ReviewDialogType).
    bool EnableInAppReview = false;
    int32_t ReviewDialogType = 2;

    void loadData();
    bool ShowRateUsDialog();

    bool hasReviewInfo() const { return _playReviewInfo != nullptr; }

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    void LaunchReviewFlow();
    void OnLaunched(services::review::ReviewErrorCode code);

    std::shared_ptr<services::review::Client> _reviewManager;
    std::shared_ptr<const services::review::PlayReviewInfo> _playReviewInfo;
};
