#pragma once
// The dialog that asks whether to quit. Each time it opens it shows a random cross-promotion entry, whose
// image opens that game's page.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/component.h"

namespace engine {
class Image;
}

// One cross-promotion entry.
struct Ads {
    std::shared_ptr<engine::Sprite> _image;
    std::string _url;
    std::string BundleId;
};

class ExitDialog : public engine::Component {
  public:
    engine::Image* _adsImage = nullptr;
    std::vector<Ads> adsArray;

    void OnAdsButtonClick();

  protected:
    void OnEnable() override;

  private:
    int32_t random = 0;
};
