#pragma once
// The layer's two custom review dialogs, shown at the configured level in place of the store's flow:
// a five-star dialog whose good ratings lead on to the store's flow, and a one-button dialog. The
// orientation manager on the dialog object picks the layout.
#include <cstdint>
#include <vector>

#include "engine/component.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine

// Picks one of four layouts when the dialog object is shown: type 1 (five stars) when the review
// manager asks for it, otherwise type 2 (one button); portrait or landscape by the screen.
class RateUsOrientationManager : public engine::Component {
  public:
    engine::GameObject* LandscapeDialogType1 = nullptr;
    engine::GameObject* PortraitDialogType1 = nullptr;
    engine::GameObject* LandscapeDialogType2 = nullptr;
    engine::GameObject* PortraitDialogType2 = nullptr;

  protected:
    void OnEnable() override;
};

class RateUSManager : public engine::Component {
  public:
    static constexpr const char* kNotNow = "Not Now";
    static constexpr const char* kSubmit = "Submit";

    std::vector<engine::Image*> filledStars;
    engine::Text* NotNowButtonTxt = nullptr;
    engine::Button* NotNowBtn = nullptr;
    engine::Button* CloseBtn = nullptr;
    engine::GameObject* parentObj = nullptr;
    int32_t mIndex = 0;

    void onRateClicked(int index);

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Close();
    void SecondButton();
};

// One empty star of the five-star dialog; its number counts from 1.
class EmptyStarModel : public engine::Component {
  public:
    RateUSManager* manager = nullptr;
    int32_t currentIndex = 0;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    int listener_ = -1;
};

class RateUSManagerType2 : public engine::Component {
  public:
    std::vector<engine::Image*> filledStars;
    engine::Button* NotNowBtn = nullptr;
    engine::Button* ReviewButton = nullptr;
    engine::Button* CloseBtn = nullptr;
    engine::GameObject* parentObj = nullptr;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Close();
    void Review();
};
