// The named-event bus: handlers registered under an event name are called, in the order of
// registration, every time that name is dispatched. Main thread only.
#pragma once

#include "core/EventArgs.h"
#include "core/EventHandler.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The handlers of one event name. The list itself never changes: adding or removing a handler
// replaces it with a new list, so a dispatch under way keeps calling exactly the list it took.
class EventListener {
public:
    using List = std::shared_ptr<const std::vector<EventHandler>>;

    List eventHandler;  // the current list; empty (null or no element) when nothing is registered

    // Appends the handler; the same handler added twice is called twice.
    void Add(const EventHandler& handler);
    // Removes the last handler equal to `handler`; without one the list stays as it is.
    void Remove(const EventHandler& handler);
    // Calls every handler of the current list, in order. A handler's exception reaches the caller and
    // the handlers after it are not called.
    void Invoke(const EventArgs& eventArgs) const;
    void Clear() { eventHandler.reset(); }
    bool IsEmpty() const { return !eventHandler || eventHandler->empty(); }
};

class EventDispatcher {
public:
    // Creates the entry of `eventType` when there is none, then appends the handler.
    void AddListener(std::string_view eventType, const EventHandler& eventHandler);
    // Removes the last equal handler of `eventType`. An unknown name is left alone (no entry is made);
    // an entry whose list becomes empty stays.
    void RemoveListener(std::string_view eventType, const EventHandler& eventHandler);
    // True when `eventType` has an entry, even one whose list is empty.
    bool HasListener(std::string_view eventType) const;
    // Calls the handlers of `eventType` with one EventArgs. A missing or empty `args` reaches them as
    // an absent payload; otherwise they see that very array. An unknown name does nothing.
    void DispatchEvent(std::string_view eventType, EventArgArray args = nullptr);
    // Empties every list and removes every entry.
    void Clear();

private:
    std::map<std::string, EventListener, std::less<>> dic;  // event names compared byte by byte
};
