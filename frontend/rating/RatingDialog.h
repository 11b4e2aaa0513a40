#pragma once
// The game's own three-way rating dialog (rate now, later, no): it remembers the answer, counts the
// scene starts of this run and can compose a support mail.
#include <cstdint>
#include <string>

#include "engine/component.h"

namespace engine {
class GameObject;
}

class RatingDialog : public engine::Component {
  public:
    static constexpr const char* PREF_RATING_RESPONSE = "RATING_RESPONSE";
    static constexpr const char* PREF_NO_OF_TIMES_PLAYED = "NO_OF_TIMES_PLAYED";
    static constexpr int32_t RATING_RESPONSE_RATEUS = 1;
    static constexpr int32_t RATING_RESPONSE_LATER = 2;
    static constexpr int32_t RATING_RESPONSE_NO = 3;

    engine::GameObject* RateUsDilog = nullptr;
    // Where "yes" and the mail lead.
    std::string storePageUrl;
    std::string supportMailAddress;

    void eventHandler(const std::string& btnTag);
    void SendMail();

    // URL escaping for a mail body: a space (and a "+") as "%20", every other reserved byte as %XX.
    static std::string EscapeForMail(const std::string& text);

  protected:
    void Start() override;
};
