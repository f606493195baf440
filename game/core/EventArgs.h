// What one dispatch of a named event hands to each of its handlers.
#pragma once

#include <any>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// The payload of an event: boxed values read by position. Shared, so every handler of a dispatch sees
// the very array the sender built.
using EventArgArray = std::shared_ptr<const std::vector<std::any>>;

class EventArgs {
public:
    explicit EventArgs(std::string type) : type(std::move(type)) {}
    // Keeps the array given, not a copy.
    EventArgs(std::string type, EventArgArray args) : type(std::move(type)), args(std::move(args)) {}

    const std::string type;   // the event name that was dispatched
    const EventArgArray args; // the payload, or empty when the event carries none

    // Boxes the values, in order, into a new payload array: Pack(isBoss, gold, grade).
    template <typename... T>
    static EventArgArray Pack(T&&... values) {
        auto array = std::make_shared<std::vector<std::any>>();
        array->reserve(sizeof...(values));
        (array->emplace_back(std::forward<T>(values)), ...);
        return array;
    }

    // The value at `index` unboxed as T. A missing payload or index throws std::out_of_range, another
    // type throws std::bad_any_cast; in a handler either reaches the caller of the dispatch.
    template <typename T>
    const T& Get(size_t index) const {
        if (!args || index >= args->size()) {
            throw std::out_of_range("event \"" + type + "\" has no argument " + std::to_string(index));
        }
        return std::any_cast<const T&>((*args)[index]);
    }
};
