/*
 * Gives every object an id and a life token, whose target is cleared at destruction so surviving
 * handles read null.
 */
#include "engine/core/Object.h"

namespace engine {
namespace {
std::atomic<std::uint64_t> g_nextInstanceId{1};
}  // namespace

Object::Object(std::string name)
    : name_(std::move(name)),
      id_(g_nextInstanceId.fetch_add(1, std::memory_order_relaxed)),
      token_(new detail::LifeToken(this)) {}

Object::~Object() {
    token_->target = nullptr;
    token_->Release();
}

}  // namespace engine
