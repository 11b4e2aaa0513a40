/*
 * Passes named events to listeners through one hub component found in the current engine.
 * Starting, stopping and triggering all go through Instance(), which reuses the cached hub while
 * its reference still resolves and searches again otherwise. Without a hub, StartListening returns
 * 0 and the other two do nothing. Listeners run at once, inside TriggerEvent, in the order they
 * were added.
 */
#include "core/EventManager.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/scenedata/registry.h"

namespace {
engine::Ref<EventManager> gCached;
// Starts at 1 because 0 means no hub was found. The count is shared by successive hubs, so an old
// id cannot match a newer listener.
int gNextId = 1;
}  // namespace

std::map<std::string, std::vector<std::pair<EventManager::ListenerId, EventManager::Listener>>>&
EventManager::Events() {
    dictionaryReady_ = true;
    return eventDictionary_;
}

EventManager* EventManager::Instance() {
    if (EventManager* e = gCached.get()) return e;
    EventManager* found = engine::Engine::Current().FindObjectOfType<EventManager>();
    if (!found) {
        engine::Log::Debug("No EventManager In The Scene");
        return nullptr;
    }
    gCached = found;
    found->Events();
    return found;
}

EventManager::ListenerId EventManager::StartListening(const std::string& eventName, Listener listener) {
    EventManager* hub = Instance();
    if (!hub) return 0;
    const ListenerId id = gNextId++;
    hub->Events()[eventName].emplace_back(id, std::move(listener));
    return id;
}

void EventManager::StopListening(const std::string& eventName, ListenerId listener) {
    EventManager* hub = Instance();
    if (!hub) return;
    auto& events = hub->Events();
    auto it = events.find(eventName);
    if (it == events.end()) return;
    std::erase_if(it->second, [listener](const auto& l) { return l.first == listener; });
}

void EventManager::TriggerEvent(const std::string& eventName) {
    EventManager* hub = Instance();
    if (!hub) return;
    auto& events = hub->Events();
    auto it = events.find(eventName);
    if (it == events.end()) return;
    auto listeners = it->second;  // a listener may stop listening
    // Running over the copy, a listener removed during the event is still called this time, and
    // one added waits for the next.
    for (auto& l : listeners) l.second();
}

IRONVALE_COMPONENT(EventManager) {
    // Content raises the events nothing in the game raises itself ("AmmoPick" from a pick-up).
    type.Static("TriggerEvent", [](std::string eventName) { EventManager::TriggerEvent(eventName); });
}
