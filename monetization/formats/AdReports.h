#pragma once
// What the full-screen format managers report, in one place: the Firebase ad events, the Solar Engine
// revenue post-back and the "ad_impression" event of MAX paid impressions. One per process; a test may
// put its own in place to watch the reports.
#include <memory>
#include <optional>
#include <string>

#include "monetization/AdTypes.h"
#include "monetization/FirebaseManager.h"
#include "services/admob.h"
#include "services/max.h"

class AdReports {
  public:
    virtual ~AdReports() = default;

    static AdReports& Current();
    // Null puts the default back.
    static void Set(std::shared_ptr<AdReports> reports);

    virtual void logAdmobData(FirebaseManager::AdStatus status, FirebaseManager::AdFormats format,
                              VardenixPlaceholders placeholder, const std::string& subPlaceholder,
                              const std::optional<AdmobPaidValue>& adValue, bool AdFailedToShowIsNull,
                              bool CanShowAdmobAd);
    virtual void logMaxAdData(FirebaseManager::AdStatus status, FirebaseManager::AdFormats format,
                              VardenixPlaceholders placeholder, const std::string& subPlaceholder,
                              const std::optional<MaxAdInfo>& adInfo);
    virtual void LogAdShowRequestedData(FirebaseManager::AdFormats format, VardenixPlaceholders placeholder,
                                        const std::string& subPlaceholder, const std::string& platform);
    virtual void trackAdmobRevenue(const AdmobPaidValue& adValue, FirebaseManager::AdFormats format);
    virtual void trackMaxRevenue(const MaxAdInfo& adInfo, FirebaseManager::AdFormats format);
    // Sends "ad_impression" for a MAX paid impression; false (nothing sent) while Firebase is not ready.
    virtual bool logMaxAdImpression(const MaxAdInfo& adInfo);
};

AdmobPaidValue ToPaidValue(const services::admob::AdValue& value);
MaxAdInfo ToAdInfo(const services::max::AdInfo& info);

// A network's failure message as kept in `Vardenix::AdFailedReason`: "N.A" without one, trimmed, line
// breaks and tabs flattened, at most 100 characters.
std::string CleanAdError(const std::optional<std::string>& message);
