#pragma once
// Local notifications on a channel, with the Android permission they need.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/wall_clock.h"

namespace services::notifications {

inline constexpr const char* kPostNotificationsPermission = "android.permission.POST_NOTIFICATIONS";

enum class Importance { None, Low, Default, High };
std::string ImportanceName(Importance importance);

struct Channel {
    std::string id;
    std::string name;
    std::string description;
    Importance importance = Importance::Default;
    std::string group;
    bool canShowBadge = true;
    bool enableLights = false;
    bool enableVibration = true;
    bool canBypassDnd = false;
};

struct Notification {
    std::string title;
    std::string text;
    engine::DateTime fireTime;                     // local time
    std::optional<int64_t> repeatIntervalSeconds;  // none: fires once
    std::string smallIcon;
    std::string largeIcon;
};

class Client {
  public:
    virtual ~Client() = default;
    virtual bool hasPermission(const std::string& permission) = 0;
    // Asks the user; the answer shows in later hasPermission calls.
    virtual void requestPermission(const std::string& permission) = 0;
    virtual void registerChannel(const Channel& channel) = 0;
    // May throw.
    virtual void cancelAllNotifications() = 0;
    // Schedules with an explicit id on a registered channel; the same id replaces the earlier one.
    virtual void sendNotification(const Notification& notification, const std::string& channelId, int id) = 0;
};

}  // namespace services::notifications
