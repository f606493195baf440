/*
 * Makes an unset childTransform point to the object's own transform.
 */
#include "battle/TransformSoket.h"

#include "engine/core/GameObject.h"

void TransformSoket::Awake() {
    if (!childTransform) childTransform = &transform();
}
