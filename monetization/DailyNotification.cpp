/*
 * Books local reminders on Android and rebooks them each time the app is paused. The first
 * component that starts with a notification client available asks for the permission, registers
 * the channel and schedules the set. Later pauses go through Reschedule, which cancels what is
 * pending and counts the delays again from the current local time. The static isOnceDone ties the
 * two together: it stops a second setup, and no pause has an effect until it is set.
 */
#include "monetization/DailyNotification.h"

#include <exception>

#include "engine/application.h"
#include "engine/engine.h"
#include "engine/process_statics.h"
#include "engine/scenedata/registry.h"
#include "monetization/Vardenix.h"
#include "monetization/VardenixLog.h"
#include "services/services.h"

namespace {
constexpr const char* kPlace = "DailyNotification";
// The initialiser runs for its side effect, and the bool only gives it a place to run. The
// registered callback clears isOnceDone; while that flag stays true, Start returns at once.
const bool kRegistered = [] {
    engine::ProcessStatics::Register([] { DailyNotification::isOnceDone = false; });
    return true;
}();

// Null stands for both cases, no services on the facade and no notification client among them, so
// callers need one test.
services::notifications::Client* Notifications() {
    services::Services* s = Vardenix::GetServices();
    return s ? s->notifications.get() : nullptr;
}
}  // namespace

bool DailyNotification::isOnceDone = false;

void DailyNotification::Start() {
    if (isOnceDone || engine().application().platform() != engine::RuntimePlatform::Android) return;
    services::notifications::Client* client = Notifications();
    // Returning before the flag is set lets another component's Start try again.
    if (!client) {
        VardenixLog::logWarning(kPlace, "No notification service; no daily reminders.");
        return;
    }
    isOnceDone = true;
    const char* permission = services::notifications::kPostNotificationsPermission;
    // The answer is not awaited; the channel and the reminders are set up whether or not the
    // player agrees.
    if (!client->hasPermission(permission)) client->requestPermission(permission);
    services::notifications::Channel channel;
    channel.id = channelID;
    channel.name = channelName;
    channel.description = "Daily reminders";
    channel.importance = services::notifications::Importance::High;
    channel.canShowBadge = false;
    channel.enableLights = false;
    channel.enableVibration = false;
    channel.canBypassDnd = false;
    // The channel has to exist before Reschedule sends to its id, because Android 8 and later drop
    // notifications posted to an unknown channel.
    client->registerChannel(channel);
    Reschedule();
}

void DailyNotification::OnApplicationPause(bool paused) {
    // From the last time the player left.
    if (paused && isOnceDone) Reschedule();
}

void DailyNotification::Reschedule() {
    services::notifications::Client* client = Notifications();
    if (!client) return;
    // A failed cancellation is only logged, and the new reminders are still booked.
    try {
        client->cancelAllNotifications();
        VardenixLog::log(kPlace, "Notification: Daily Notifications canceled.");
    } catch (const std::exception& e) {
        VardenixLog::log(kPlace,
                         std::string("Notification: Exception canceling notifications... ") + e.what());
    }
    // The first-day reminder has no switch; the other two depend on their flags.
    Schedule(D1NotificationText, 24, Day1NotificationID);
    if (EnableD3Notification) Schedule(D3NotificationText, 72, Day3NotificationID);
    if (EnableD7Notification) Schedule(D7NotificationText, 168, Day7NotificationID);
}

void DailyNotification::Schedule(const std::string& text, int hours, int id) {
    services::notifications::Notification n;
    n.title = NotificationTitle.empty() ? engine().application().productName() : NotificationTitle;
    n.text = text;
    // The delay keeps the time of day: leaving at 21:15 with 72 hours adds 259200 seconds and
    // gives 21:15 three days later, barring a clock change.
    n.fireTime = engine().wallClock().LocalNow().AddSeconds(hours * 3600.0);
    // The client is used untested because Reschedule has already returned when there is none, so
    // call this only from there.
    Notifications()->sendNotification(n, channelID, id);
    VardenixLog::log(kPlace, "Notifications Scheduled for Android with Text " + text + " and Delay " +
                                 std::to_string(hours) + "Hours");
}

IRONVALE_COMPONENT(DailyNotification) {
    type.Field("EnableD3Notification", &DailyNotification::EnableD3Notification)
        .Field("EnableD7Notification", &DailyNotification::EnableD7Notification)
        .Field("NotificationTitle", &DailyNotification::NotificationTitle)
        .Field("D1NotificationText", &DailyNotification::D1NotificationText)
        .Field("D3NotificationText", &DailyNotification::D3NotificationText)
        .Field("D7NotificationText", &DailyNotification::D7NotificationText);
}
