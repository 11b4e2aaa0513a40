#pragma once
// One buffered ad event, waiting for analytics to be ready.
#include <optional>
#include <string>

#include "monetization/AdTypes.h"
#include "monetization/FirebaseManager.h"

struct AdData {
    FirebaseManager::AdStatus AdStatus = FirebaseManager::AdStatus::AdRequest;
    FirebaseManager::AdFormats AdFormat = FirebaseManager::AdFormats::Banner;
    VardenixPlaceholders PlaceholderName = VardenixPlaceholders::Default;
    std::string SubPlaceholder;
    std::string network;
    std::optional<AdmobPaidValue> AdmobData;
    std::optional<MaxAdInfo> MaxAdData;
    // MAX impression revenue held back while Firebase was not ready: the flush sends only its
    // "ad_impression" event (the paid report itself went out when it happened).
    bool MaxImpression = false;
    // A paid entry goes to Solar Engine and to the analytics reports (Firebase with its ByteBrew mirror)
    // apart, each as soon as that destination is ready.
    bool SentToSolarEngine = false;
    bool SentToAnalytics = false;

    AdData(FirebaseManager::AdStatus status, FirebaseManager::AdFormats format,
           VardenixPlaceholders placeholder, std::string sub, std::optional<AdmobPaidValue> admob,
           std::optional<MaxAdInfo> max)
        : AdStatus(status),
          AdFormat(format),
          PlaceholderName(placeholder),
          SubPlaceholder(std::move(sub)),
          AdmobData(std::move(admob)),
          MaxAdData(std::move(max)) {}
    AdData(FirebaseManager::AdStatus status, FirebaseManager::AdFormats format,
           VardenixPlaceholders placeholder, std::string sub, std::string networkName)
        : AdStatus(status),
          AdFormat(format),
          PlaceholderName(placeholder),
          SubPlaceholder(std::move(sub)),
          network(std::move(networkName)) {}
};
