// An attachment point of the character (weapon, wings, pet): what is attached goes under
// childTransform, which is the point's own transform unless the scene names another.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

class TransformSoket : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> childTransform;   // set in the scene, or the own transform at creation

protected:
    void Awake() override;
};
