/*
 * Decides which engine's context is current: the one set by a running scope, else the newest
 * registered. The list holds plain pointers, so a context must be removed before it is destroyed.
 */
#include "engine/core/EngineContext.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace engine {
namespace {

// Contexts of the engines alive, oldest first.
std::vector<EngineContext*>& Alive() {
    static std::vector<EngineContext*> alive;
    return alive;
}
EngineContext* g_running = nullptr;

}  // namespace

EngineRegistries::~EngineRegistries() {
    // Slot numbers follow the first use of a type in the process, not in this engine, so made_
    // supplies the order to undo.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) slots_[*it].reset();
}

std::size_t EngineRegistries::NextSlot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

EngineContext* EngineContext::current() {
    if (g_running) return g_running;
    const auto& alive = Alive();
    return alive.empty() ? nullptr : alive.back();
}

EngineContext* EngineContext::Of(const Engine& engine) {
    for (EngineContext* context : Alive())
        if (context->engine == &engine) return context;
    return nullptr;
}

void detail::AddEngineContext(EngineContext& context) { Alive().push_back(&context); }

void detail::RemoveEngineContext(EngineContext& context) { std::erase(Alive(), &context); }

detail::RunningContextScope::RunningContextScope(EngineContext* context) : outer_(std::exchange(g_running, context)) {}

// Restoring the saved pointer, not null, lets scopes nest.
detail::RunningContextScope::~RunningContextScope() { g_running = outer_; }

}  // namespace engine
