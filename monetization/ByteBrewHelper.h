#pragma once
// The bridge to ByteBrew analytics: starts the client, fetches its remote values, and turns the layer's
// progression, ad, show-request and currency reports into custom events with text parameters carrying
// running totals kept in the key-value store. Its object stays inactive until the facade enables ByteBrew.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/component.h"
#include "engine/wall_clock.h"
#include "monetization/AdTypes.h"
#include "monetization/FirebaseManager.h"
#include "monetization/Vardenix.h"
#include "services/bytebrew.h"

class ByteBrewHelper : public engine::Component {
  public:
    using SuccessMethod = std::function<void()>;

    // The recorded helper, or the first active one in the loaded scenes.
    static ByteBrewHelper* Instance();
    static void ResetForNewProcess();

    int currentLevelNumber = -1;
    std::string currentLevelType = "Default";
    std::string currentLevelStatus = "Default";
    engine::DateTime LevelStartTime;
    int retryCounter = 0;
    static constexpr const char* LEVEL_COUNT_KEY = "m_LevelCount";
    SuccessMethod customRemoteValuesMethod;
    engine::RoutineHandle CR_retryConfig;

    bool isByteBrewInitialized();
    void setRemoteConfigOnSuccess(SuccessMethod method);
    void fetchByteBrewRemoteConfig();
    // Increments the stored level counter and answers the new value.
    int GetLevelCount();

    void logAutoLevelProgressionEvents(FirebaseManager::LevelStatus levelStatus, int LevelNumber,
                                       FirebaseManager::LevelType levelType, bool boosterUsed,
                                       const std::string& boosterName, int boosterUsedCount,
                                       int bootserBalance, int wrongMoveCount, int remainingHealth,
                                       int CurrencyBalance, const std::string& CurrencyName, int MoveCount,
                                       FirebaseManager::LevelFailReason levelFailReason);
    void logMaxAdData(FirebaseManager::AdStatus adStatus, FirebaseManager::AdFormats adFormat,
                      const std::string& placeholderName, const std::string& subplaceholder,
                      const std::optional<MaxAdInfo>& maxAdData);
    void logAdmobData(FirebaseManager::AdStatus adStatus, FirebaseManager::AdFormats adFormat,
                      const std::string& placeholderName, const std::string& subplaceholder,
                      const std::optional<AdmobPaidValue>& admobData, bool AdFailedToShowIsNull,
                      bool CanShowAdmobAd);
    void LogAdShowRequestedData(FirebaseManager::AdFormats adFormat, const std::string& placeholderName,
                                const std::string& subplaceholder, const std::string& AdPlatform);
    void LogCurrencySource(const std::string& currencyName, int currencyBalance, int amount,
                           Vardenix::CurrencySourceType sourceType, const std::string& source,
                           const std::string& offerId, Vardenix::OfferType offerType);
    void LogCurrencySink(const std::string& currencyName, int currencyBalance, int amount,
                         Vardenix::SinkType sink);
    void SendByteBrewEvent(const std::string& eventName,
                           const services::bytebrew::EventParameters& eventParams);

    // Counters: read the stored value, add one, store and save, answer the new value.
    int NextAdCount();
    int NextAdTypeCount(FirebaseManager::AdFormats format);
    int NextAdPlacementCount(const std::string& placeholderName);
    int NextOfferInteractionCount();
    int NextOfferTypeInteractionCount(Vardenix::OfferType offerType);
    int NextOfferIdInteractionCount(const std::string& offerId);
    int NextSinkInteractionCount(Vardenix::SinkType sink);

  protected:
    void Awake() override;
    void Start() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

  private:
    engine::Routine retryConfig();
    void logAutoAdEvents(FirebaseManager::AdStatus adStatus, FirebaseManager::AdFormats adFormat,
                         const std::string& placeholderName, const std::string& subplaceholder,
                         double revenue, const std::string& network);
    void LogProgression(FirebaseManager::LevelStatus status, int levelNumber,
                        const std::string& levelTypeName, bool boosterUsed, const std::string& boosterName,
                        int boosterUsedCount, int boosterBalance, int wrongMoveCount, int remainingHealth,
                        int currencyBalance, const std::string& currencyName, int moveCount,
                        FirebaseManager::LevelFailReason failReason);
    // Whether the layer has ByteBrew on; otherwise warns that `operation` is refused.
    bool EnabledFor(const std::string& operation) const;
    services::bytebrew::Client* client() const;
    int Increment(const std::string& key);
    int Stored(const std::string& key) const;

    // The facade whose remote-values hook points here.
    engine::Ref<Vardenix> hookOwner_;
};

const char* CurrencySourceTypeName(Vardenix::CurrencySourceType t);
const char* OfferTypeName(Vardenix::OfferType t);
const char* SinkTypeName(Vardenix::SinkType t);
