#pragma once
// Up to two extra AdMob app-open ads chained behind the launch app-open ad, driven by OpenAdsManager on
// the same object. The chain moves on only when the ad before has ended (the launch ad, then ad 1), and
// an ad object is forgotten once it has been shown, so none is shown twice. Each ad loads once per run.
#include <memory>
#include <optional>
#include <string>

#include "engine/component.h"
#include "services/admob.h"

template <class Manager>
class NetworkEvents;

class MultipleOpenAds : public engine::Component {
  public:
    static MultipleOpenAds* Instance();

    std::string logTag = "MultipleOpenAds";
    std::shared_ptr<services::admob::AppOpenAd> appOpenAd1, appOpenAd2;
    bool showOpenAd1 = false;
    bool showOpenAd2 = false;

    virtual void startLoadingMultipleOpenAds();
    // The launch ad has ended: the chain starts with ad 1 (or ad 2 when ad 1 could not load).
    virtual void showMultipleOpenAds();
    // The warning "Vardenix: " + logTag + " : " + msg, whatever the layer's log switch says.
    void log(const std::string& msg);

  protected:
    void Awake() override;
    void Update() override;

  private:
    using Gate = NetworkEvents<MultipleOpenAds>;
    using Ad = services::admob::AppOpenAd;

    int Counter() const;
    void LoadAndShowOpenAds();
    void Load(int which, const std::string& adUnitId, bool firstOfTwo);
    void OnLoaded(int which, bool firstOfTwo, std::shared_ptr<Ad> ad,
                  const std::optional<services::admob::AdError>& error);
    void AttachHandlers(int which, const std::shared_ptr<Ad>& ad);
    void OnEnded(int which, bool closed, const std::optional<services::admob::AdError>& error);
    void OnPaid(const services::admob::AdValue& value);
    // Ad 1 is over (shown and ended, or never loaded): ad 2 is next when two are chained.
    void ChainToAd2();
    void ShowLoaded(std::shared_ptr<Ad>& ad);

    std::shared_ptr<Gate> gate_;
    bool chainStarted_ = false;  // the launch ad has ended
    bool ad1Unavailable_ = false;
    std::shared_ptr<Ad> onScreen_;
};
