/*
 * Keeps a handler list per event name and replaces lists rather than editing them. Add and Remove
 * build a fresh vector and swap the shared pointer. DispatchEvent finds the entry, wraps the
 * payload in one EventArgs and passes it to Invoke, which walks the list it holds.
 */
#include "core/EventDispatcher.h"

#include <algorithm>
#include <iterator>

void EventListener::Add(const EventHandler& handler) {
    auto next = std::make_shared<std::vector<EventHandler>>();
    if (eventHandler) {
        next->reserve(eventHandler->size() + 1);
        next->assign(eventHandler->begin(), eventHandler->end());
    }
    next->push_back(handler);
    eventHandler = std::move(next);
}

void EventListener::Remove(const EventHandler& handler) {
    if (!eventHandler) return;
    // The search runs from the back, so removing A from A, B, A leaves A, B.
    auto last = std::find(eventHandler->rbegin(), eventHandler->rend(), handler);
    if (last == eventHandler->rend()) return;
    // base() points one past the element found, hence the step back.
    auto removed = std::prev(last.base());
    auto next = std::make_shared<std::vector<EventHandler>>();
    // A match was found, so the size is at least 1 and the subtraction cannot wrap.
    next->reserve(eventHandler->size() - 1);
    next->insert(next->end(), eventHandler->begin(), removed);
    next->insert(next->end(), std::next(removed), eventHandler->end());
    eventHandler = std::move(next);
}

void EventListener::Invoke(const EventArgs& eventArgs) const {
    // Hold the list taken now: handlers may replace this listener's list, or clear the dispatcher
    // and with it this listener, while it is being called.
    const List list = eventHandler;
    if (!list) return;
    for (const EventHandler& handler : *list) handler(eventArgs);
}

void EventDispatcher::AddListener(std::string_view eventType, const EventHandler& eventHandler) {
    auto it = dic.find(eventType);
    // The lookup works on the view; a std::string key is built just for a new name.
    if (it == dic.end()) it = dic.emplace(std::string(eventType), EventListener{}).first;
    it->second.Add(eventHandler);
}

void EventDispatcher::RemoveListener(std::string_view eventType, const EventHandler& eventHandler) {
    auto it = dic.find(eventType);
    if (it == dic.end()) return;
    it->second.Remove(eventHandler);
}

bool EventDispatcher::HasListener(std::string_view eventType) const { return dic.find(eventType) != dic.end(); }

void EventDispatcher::DispatchEvent(std::string_view eventType, EventArgArray args) {
    auto it = dic.find(eventType);
    if (it == dic.end()) return;
    if (it->second.IsEmpty()) return;
    const EventArgs eventArgs = args && !args->empty() ? EventArgs(std::string(eventType), std::move(args))
                                                       : EventArgs(std::string(eventType));
    // A handler may call Clear, which destroys this entry, so `it` must not be used after this
    // call.
    it->second.Invoke(eventArgs);
}

void EventDispatcher::Clear() {
    for (auto& [name, listener] : dic) listener.Clear();
    dic.clear();
}
