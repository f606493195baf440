/*
 * Gathers a frame's input, the backend's events first and then the posted ones, and hands each
 * event to the handlers in the order they were added. Handlers may add, remove or post while they
 * run: removal only marks an entry, and posts wait for the next phase.
 */
#include "engine/platform/InputHandlers.h"

#include "engine/log/Log.h"

#include <exception>

namespace engine {

int InputHandlers::Add(std::function<void(const InputEvent&)> handler) {
    const int id = next_++;
    handlers_.push_back({id, std::make_unique<std::function<void(const InputEvent&)>>(std::move(handler))});
    return id;
}

void InputHandlers::Remove(int id) {
    for (auto& entry : handlers_)
        if (entry.id == id) entry.id = 0;  // dropped from the list after the input phase
}

void InputHandlers::RunInputPhase(Backend& backend) {
    events_.clear();
    backend.PollEvents(events_);
    if (!posted_.empty()) {
        for (InputEvent& e : posted_) events_.push_back(std::move(e));
        posted_.clear();
    }
    if (!events_.empty()) {
        for (const InputEvent& event : events_) {
            const std::size_t count = handlers_.size();  // ones added now get the next event
            for (std::size_t i = 0; i < count; ++i) {
                if (handlers_[i].id == 0) continue;
                std::function<void(const InputEvent&)>& fn = *handlers_[i].fn;
                try {
                    fn(event);
                } catch (const std::exception& e) {
                    Log::Error("An input handler failed: {}", e.what());
                }
            }
        }
    }
    // Erasing waits until here because the loops above index handlers_; ids start at 1, so 0 is
    // free as the mark.
    std::erase_if(handlers_, [](const Handler& entry) { return entry.id == 0; });
}

}  // namespace engine
