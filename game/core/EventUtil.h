// The game's one event bus, reached from anywhere: the monster announces kills and gold on it, the
// stage flow and the open popups listen.
#pragma once

#include "core/EventDispatcher.h"

#include <string_view>

class EventUtil {
public:
    EventUtil() = delete;

    static void AddListener(std::string_view eventType, const EventHandler& eventHandler) {
        dispatcher().AddListener(eventType, eventHandler);
    }
    static void RemoveListener(std::string_view eventType, const EventHandler& eventHandler) {
        dispatcher().RemoveListener(eventType, eventHandler);
    }
    static bool HasListener(std::string_view eventType) { return dispatcher().HasListener(eventType); }
    static void DispatchEvent(std::string_view eventType, EventArgArray args = nullptr) {
        dispatcher().DispatchEvent(eventType, std::move(args));
    }
    static void Clear() { dispatcher().Clear(); }

private:
    // Made on first use and kept for the rest of the process (never destroyed, so objects torn down
    // at exit can still remove their handlers).
    static EventDispatcher& dispatcher();
};
