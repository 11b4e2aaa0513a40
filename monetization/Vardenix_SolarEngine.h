#pragma once
// The bridge to Solar Engine attribution: starts the client and posts every paid ad's revenue to it.
// It also subscribes to the Firebase Cloud Messaging token once Firebase is up. It survives scene loads.
#include <optional>
#include <string>

#include "engine/component.h"
#include "monetization/AdTypes.h"
#include "monetization/FirebaseManager.h"

namespace services::solar {
class Client;
}

class Vardenix_SolarEngine : public engine::Component {
  public:
    // The recorded bridge, else the first in the loaded scenes, else a new object "Vardenix_SolarEngine".
    static Vardenix_SolarEngine* Instance();
    static void ResetForNewProcess();
    // The bridge once it has been created, without creating one.
    static Vardenix_SolarEngine* Recorded();

    bool SolarInit_Sent = false;
    bool ObjAddedToScene = false;
    bool isSolarInitialized = false;
    // The client answered its initialisation with a failure code; it will not become ready in this run.
    bool solarInitFailed = false;

    void initSolarEngine();
    // Passes the consent the start-up has settled on to a client started before it was known.
    void updateConsent();
    void trackAdmobRevenue(const AdmobPaidValue& adValue, FirebaseManager::AdFormats format);
    void trackMaxRevenue(const MaxAdInfo& adInfo, FirebaseManager::AdFormats format);
    void setFirebaseMessagingToken();

    // Solar Engine's ad type for a format.
    static int SolarAdType(FirebaseManager::AdFormats format);
    // The AdMob ad-unit id the facade holds for a format ("" when none).
    static std::string AdmobUnitId(FirebaseManager::AdFormats format);

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    services::solar::Client* client() const;
    // Runs on the main thread with the initialisation answer.
    void InitCompleted(int code);

    int tokenSubscription_ = 0;
};
