#include "frontend/rating/RatingDialog.h"

#include <cstdio>

#include "core/GameManager.h"
#include "engine/application.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/scenedata/registry.h"
#include "engine/store.h"

namespace {

void OpenPage(engine::Engine& e, const std::string& url, const char* what) {
    if (url.empty()) {
        engine::Log::Warning(std::string(what) + ": no address to open");
        return;
    }
    e.application().OpenURL(url);
}

}  // namespace

void RatingDialog::Start() {
    if (RateUsDilog) RateUsDilog->SetActive(false);
    auto& store = engine().store();
    auto& gm = GameManager::Instance();
    if (!gm.IsGameStart) {
        gm.IsGameStart = true;
        store.SetInt(PREF_NO_OF_TIMES_PLAYED, 0);
    }
    const int32_t count = store.GetInt(PREF_NO_OF_TIMES_PLAYED, 0) + 1;
    store.SetInt(PREF_NO_OF_TIMES_PLAYED, count);
    const int32_t response = store.GetInt(PREF_RATING_RESPONSE, RATING_RESPONSE_LATER);
    if ((count == 3 && response == RATING_RESPONSE_LATER) || (count == 6 && response == RATING_RESPONSE_NO) ||
        (count == 10 && response == RATING_RESPONSE_RATEUS))
        store.SetInt(PREF_NO_OF_TIMES_PLAYED, 0);
    store.Save();
}

void RatingDialog::eventHandler(const std::string& btnTag) {
    int32_t response = 0;
    if (btnTag == "no")
        response = RATING_RESPONSE_NO;
    else if (btnTag == "yes")
        response = RATING_RESPONSE_RATEUS;
    else if (btnTag == "later")
        response = RATING_RESPONSE_LATER;
    else
        return;
    engine().store().SetInt(PREF_RATING_RESPONSE, response);
    engine().store().Save();
    if (response == RATING_RESPONSE_RATEUS) OpenPage(engine(), storePageUrl, "RatingDialog");
    if (RateUsDilog) RateUsDilog->SetActive(false);
}

std::string RatingDialog::EscapeForMail(const std::string& text) {
    std::string out;
    for (const unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += "%20";
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

void RatingDialog::SendMail() {
    if (supportMailAddress.empty()) {
        engine::Log::Warning("RatingDialog: no support address to write to");
        return;
    }
    const std::string subject;
    const std::string body;
    engine().application().OpenURL("mailto:" + supportMailAddress + "?subject=" + EscapeForMail(subject) +
                                   "&body=" + EscapeForMail(body));
}

IRONVALE_COMPONENT(RatingDialog) {
    type.Field("RateUsDilog", &RatingDialog::RateUsDilog)
        .Field("storePageUrl", &RatingDialog::storePageUrl)
        .Field("supportMailAddress", &RatingDialog::supportMailAddress);
    type.Operation("eventHandler", &RatingDialog::eventHandler)
        .Operation("SendMail", &RatingDialog::SendMail);
}
