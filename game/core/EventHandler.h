// A callback of the event bus: a receiver object plus one of its member functions taking the
// dispatched EventArgs. Two callbacks are equal when they name the same receiver and the same member
// function, even when they were built separately, which is what removing a listener relies on:
//
//     EventUtil::AddListener(GameEvent::MONSTER_KILL, EventHandler::Of<&GameManager::KillMonster>(this));
//     EventUtil::RemoveListener(GameEvent::MONSTER_KILL, EventHandler::Of<&GameManager::KillMonster>(this));
//
// The handler does not keep its receiver alive: a receiver removes its handlers before it goes away.
#pragma once

#include "core/EventArgs.h"

#include <cassert>
#include <type_traits>

namespace event_detail {

template <typename M>
struct HandlerMethod {
    static_assert(!std::is_same_v<M, M>, "an event handler is a member function void(const EventArgs&)");
};
template <typename C>
struct HandlerMethod<void (C::*)(const EventArgs&)> { using Receiver = C; };
template <typename C>
struct HandlerMethod<void (C::*)(const EventArgs&) noexcept> { using Receiver = C; };
template <typename C>
struct HandlerMethod<void (C::*)(const EventArgs&) const> { using Receiver = const C; };
template <typename C>
struct HandlerMethod<void (C::*)(const EventArgs&) const noexcept> { using Receiver = const C; };

// One writable byte per member function: its address names the member function. Writable data is
// never folded by the linker, unlike identical code (two thunks with the same machine code may end up
// at one address), so distinct member functions always get distinct tags.
template <auto Method>
struct MethodTag {
    static inline char id = 0;
};

}  // namespace event_detail

class EventHandler {
public:
    template <auto Method>
    using ReceiverOf = typename event_detail::HandlerMethod<decltype(Method)>::Receiver;

    // `receiver` must not be null. A pointer to a derived object is taken as the member function's
    // own class, so Of<&Base::F>(derived) equals Of<&Base::F>(static_cast<Base*>(derived)).
    template <auto Method>
    static EventHandler Of(ReceiverOf<Method>* receiver) {
        assert(receiver != nullptr);
        return EventHandler(const_cast<void*>(static_cast<const void*>(receiver)), &Thunk<Method>,
                            &event_detail::MethodTag<Method>::id);
    }

    void operator()(const EventArgs& eventArgs) const { thunk_(receiver_, eventArgs); }

    friend bool operator==(const EventHandler& a, const EventHandler& b) {
        return a.receiver_ == b.receiver_ && a.method_ == b.method_;
    }

private:
    using Call = void (*)(void*, const EventArgs&);

    EventHandler(void* receiver, Call thunk, const void* method) : receiver_(receiver), thunk_(thunk), method_(method) {}

    template <auto Method>
    static void Thunk(void* receiver, const EventArgs& eventArgs) {
        (static_cast<ReceiverOf<Method>*>(receiver)->*Method)(eventArgs);
    }

    void* receiver_;
    Call thunk_;
    const void* method_;
};
