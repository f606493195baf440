// The input phase of the player loop: the backend's events and the input made by code, handed to
// every input handler in order.
//
//   Add(handler) -> id      the handler gets every event of a frame, in order, in the input phase (a
//                           handler added while an event is handed out gets the events after it)
//   Remove(id)              it gets no more events (dropped from the list after the input phase)
//   Post(event)             input made by code (test drivers, autoplay policies), in window pixels
//                           like the backend's: it joins the next input phase, after the backend's
//                           events, in posting order
//   events()                the events of the current frame
//   RunInputPhase(backend)  the loop's input phase; a handler that throws is logged and the others
//                           go on
//
// The Engine owns one (Engine::AddInputHandler and friends forward to it); the parts below
// engine/runtime reach it through EngineContext::input.
#pragma once

#include "engine/platform/Backend.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {

class InputHandlers {
public:
    InputHandlers() = default;
    InputHandlers(const InputHandlers&) = delete;
    InputHandlers& operator=(const InputHandlers&) = delete;

    int Add(std::function<void(const InputEvent&)> handler);
    void Remove(int id);
    void Post(InputEvent event) { posted_.push_back(std::move(event)); }
    const std::vector<InputEvent>& events() const { return events_; }
    void RunInputPhase(Backend& backend);

private:
    std::vector<InputEvent> events_;
    struct Handler {
        int id;
        std::unique_ptr<std::function<void(const InputEvent&)>> fn;  // stays put while it runs
    };
    std::vector<Handler> handlers_;
    std::vector<InputEvent> posted_;
    int next_ = 1;
};

}  // namespace engine
