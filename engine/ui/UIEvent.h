// UIEvent<Args...>: the list of handlers of a control's event (a button's onClick, a toggle's
// onValueChanged), bound by the scene.
//
//   button.onClick = [] { ... };          // replaces every handler with this one
//   button.onClick += [this] { ... };     // adds one
//   int id = e.AddListener(fn);  e.RemoveListener(id);  e.RemoveAllListeners();
//   e.Invoke(args...);  e.listenerCount()
//
// Invoke calls the handlers in the order they were added. A handler may add or remove handlers
// while it runs: removed ones that have not run yet are skipped, added ones run from the next Invoke.
// An exception escaping a handler is logged and the other handlers still run.
#pragma once

#include "engine/log/Log.h"

#include <exception>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class UIEvent {
public:
    using Handler = std::function<void(Args...)>;

    int AddListener(Handler handler) {
        if (!handler) return 0;
        const int id = nextId_++;
        slots_.push_back({id, std::move(handler)});
        return id;
    }
    void RemoveListener(int id) {
        for (Slot& s : slots_)
            if (s.id == id) s.handler = nullptr;
        Compact();
    }
    void RemoveAllListeners() {
        for (Slot& s : slots_) s.handler = nullptr;
        Compact();
    }
    UIEvent& operator=(Handler handler) {
        RemoveAllListeners();
        AddListener(std::move(handler));
        return *this;
    }
    UIEvent& operator+=(Handler handler) {
        AddListener(std::move(handler));
        return *this;
    }

    int listenerCount() const {
        int n = 0;
        for (const Slot& s : slots_) n += s.handler ? 1 : 0;
        return n;
    }

    void Invoke(Args... args) {
        ++depth_;
        const std::size_t count = slots_.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (!slots_[i].handler) continue;
            try {
                // A copy, so that the handler may replace the list while it runs.
                Handler h = slots_[i].handler;
                h(args...);
            } catch (const std::exception& e) {
                Log::Error("An interface event handler failed: {}", e.what());
            } catch (...) {
                Log::Error("An interface event handler failed");
            }
        }
        --depth_;
        Compact();
    }

private:
    struct Slot {
        int id;
        Handler handler;
    };
    void Compact() {
        if (depth_ == 0) std::erase_if(slots_, [](const Slot& s) { return !s.handler; });
    }

    std::vector<Slot> slots_;
    int nextId_ = 1;
    int depth_ = 0;
};

}  // namespace engine
