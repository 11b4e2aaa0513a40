#pragma once
// Every outside service the layer talks to, set once at start-up and handed to the layer. A null entry
// is a service the app runs without.
#include <memory>

#include "services/admob.h"
#include "services/bytebrew.h"
#include "services/consent.h"
#include "services/firebase.h"
#include "services/max.h"
#include "services/notifications.h"
#include "services/review.h"
#include "services/solar_engine.h"
#include "services/tracking.h"

namespace services {

struct Services {
    std::shared_ptr<admob::Client> admob;
    std::shared_ptr<max::Client> max;
    std::shared_ptr<firebase::App> firebaseApp;
    std::shared_ptr<firebase::Analytics> firebaseAnalytics;
    std::shared_ptr<firebase::RemoteConfig> firebaseRemoteConfig;
    std::shared_ptr<firebase::Crashlytics> firebaseCrashlytics;
    std::shared_ptr<firebase::Messaging> firebaseMessaging;
    std::shared_ptr<bytebrew::Client> byteBrew;
    std::shared_ptr<solar::Client> solarEngine;
    std::shared_ptr<ump::Client> consent;
    std::shared_ptr<att::Client> tracking;
    std::shared_ptr<review::Client> review;
    std::shared_ptr<notifications::Client> notifications;
};

}  // namespace services
