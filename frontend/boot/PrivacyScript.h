#pragma once
// A privacy-policy link; the scene may leave the address empty for the built-in one.
#include <string>

#include "engine/component.h"

class PrivacyScript : public engine::Component {
  public:
    static constexpr const char* kDefaultPrivacyPolicyLink = "https://ironvale.example/privacy-policy";

    std::string PrivacyPolicyLink;

    // Opens the page in the system browser.
    void PrivacyPolicy();

  protected:
    void Start() override;
};
