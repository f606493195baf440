// NavMeshAgent: walks its object to a destination over the ground. The battlefields are open ground
// without obstacles, so the path is the straight line on the ground plane (x and z; the object keeps
// its height); the agent speeds up and slows down at `acceleration` and stops within
// `stoppingDistance` of the destination.
//
//   agent.SetDestination(point)   destination(), hasPath() (a destination not yet reached)
//   velocity()                    units per second, on the ground plane (0 once stopped)
//   remainingDistance()           on the ground plane
//   speed (3.5), acceleration (8), stoppingDistance (0), isStopped (freezes it where it stands)
// It moves in Update by the frame's scaled time.
#pragma once

#include "engine/core/Behaviour.h"

#include <glm/vec3.hpp>

namespace engine {

class NavMeshAgent : public Behaviour {
public:
    float speed = 3.5f;
    float acceleration = 8.0f;
    float stoppingDistance = 0.0f;
    bool isStopped = false;

    void SetDestination(const glm::vec3& point);
    const glm::vec3& destination() const { return destination_; }
    bool hasPath() const { return hasPath_; }
    const glm::vec3& velocity() const { return velocity_; }
    float remainingDistance() const;

protected:
    void Awake() override;
    void Update() override;

private:
    glm::vec3 destination_{0.0f};
    glm::vec3 velocity_{0.0f};
    bool hasPath_ = false;
};

}  // namespace engine
