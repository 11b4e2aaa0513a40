#pragma once
// A per-scene hub of named events with parameterless listeners.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/component.h"

class EventManager : public engine::Component {
  public:
    using Listener = std::function<void()>;
    // Identifies a listener for StopListening (std::function cannot be compared).
    using ListenerId = int;

    static EventManager* Instance();
    static ListenerId StartListening(const std::string& eventName, Listener listener);
    static void StopListening(const std::string& eventName, ListenerId listener);
    static void TriggerEvent(const std::string& eventName);

  private:
    std::map<std::string, std::vector<std::pair<ListenerId, Listener>>>& Events();
    std::map<std::string, std::vector<std::pair<ListenerId, Listener>>> eventDictionary_;
    bool dictionaryReady_ = false;
};
