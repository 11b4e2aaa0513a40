#pragma once
// The no-internet dialog raised by the show gates: one of two layouts by screen orientation, retry,
// quit and a shortcut to the Wi-Fi settings.
#include "engine/component.h"

class NoInternetDialog : public engine::Component {
  public:
    engine::GameObject* landscape = nullptr;
    engine::GameObject* portrait = nullptr;

    // Without a network opens the Wi-Fi settings and stays; with one hands back to the facade.
    void retry();
    void quite();
    void OpenWifiSettings();

  protected:
    void OnEnable() override;

  private:
    engine::GameObject* shownLayout_ = nullptr;
};
