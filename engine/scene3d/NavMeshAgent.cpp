/*
 * Walks an object straight towards a stored destination, ignoring height. SetDestination records
 * the goal and raises hasPath_; each Update then measures what is left, chooses a speed and writes
 * the position and velocity_. Arrival drops the path, so the agent rests until the next
 * SetDestination.
 */
#include "engine/scene3d/NavMeshAgent.h"

#include "engine/core/Transform.h"
#include "engine/time/Time.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
glm::vec3 Flat(const glm::vec3& v) { return {v.x, 0.0f, v.z}; }
}  // namespace

void NavMeshAgent::Awake() { destination_ = transform().position(); }

void NavMeshAgent::SetDestination(const glm::vec3& point) {
    destination_ = point;
    hasPath_ = true;
}

float NavMeshAgent::remainingDistance() const { return glm::length(Flat(destination_ - transform().position())); }

void NavMeshAgent::Update() {
    const float dt = Time::deltaTime();
    if (dt <= 0.0f) return;
    const glm::vec3 position = transform().position();
    const glm::vec3 toGo = Flat(destination_ - position);
    const float distance = glm::length(toGo);
    // The 1e-4 floor also keeps the division by distance below defined. With isStopped the path
    // survives, so the walk later resumes from zero speed.
    if (isStopped || !hasPath_ || distance <= std::max(stoppingDistance, 1e-4f)) {
        velocity_ = glm::vec3(0.0f);
        if (hasPath_ && distance <= std::max(stoppingDistance, 1e-4f)) hasPath_ = false;
        return;
    }
    // The speed that still stops in time (v^2 = 2 a d), at most `speed`, reached at `acceleration`.
    const float current = glm::length(velocity_);
    // With acceleration 8, 0.25 units left allow sqrt(2 * 8 * 0.25) = 2 units per second.
    const float braking = std::sqrt(2.0f * acceleration * std::max(distance - stoppingDistance, 0.0f));
    const float wanted = std::min(speed, braking);
    const float next = current < wanted ? std::min(wanted, current + acceleration * dt) : wanted;
    const glm::vec3 direction = toGo / distance;
    const float step = std::min(next * dt, distance);
    transform().SetPosition(position + direction * step);
    velocity_ = direction * (step / dt);
}

}  // namespace engine
