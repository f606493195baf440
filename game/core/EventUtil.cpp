/*
 * Keeps the bus behind a function-local static pointer, so exit runs no destructor on it.
 */
#include "core/EventUtil.h"

EventDispatcher& EventUtil::dispatcher() {
    static EventDispatcher* const instance = new EventDispatcher();
    return *instance;
}
