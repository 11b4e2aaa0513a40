#pragma once
// The daily reminders: up to three local notifications one, three and seven days after the player last
// left the app. Every departure replaces the earlier ones.
#include <string>

#include "engine/component.h"

class DailyNotification : public engine::Component {
  public:
    bool EnableD3Notification = true;
    bool EnableD7Notification = true;
    std::string NotificationTitle;
    std::string D1NotificationText;
    std::string D3NotificationText;
    std::string D7NotificationText;
    const std::string channelID = "DailyNotification";
    const std::string channelName = "DailyNotificationCH";
    static constexpr int Day1NotificationID = 1234;
    static constexpr int Day3NotificationID = 4567;
    static constexpr int Day7NotificationID = 8910;
    // The channel is set up once in a run, by the first reminder component that starts.
    static bool isOnceDone;

    void Reschedule();

  protected:
    void Start() override;
    void OnApplicationPause(bool paused) override;

  private:
    void Schedule(const std::string& text, int hours, int id);
};
