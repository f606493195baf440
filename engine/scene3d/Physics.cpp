/*
 * Answers ray and swept-sphere queries against oriented boxes. Each BoxCollider adds itself to its
 * engine's list on construction and leaves it on destruction; queries walk the current engine's
 * list. Raycast and SphereCast normalise the direction, skip colliders that are not live or not in
 * the mask, build each remaining world box afresh, and test it with RayBox or SphereBox. The best
 * distance so far becomes the limit for the next box, so the nearest hit wins.
 */
#include "engine/scene3d/Physics.h"

#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace engine {
namespace {

// The colliders of one engine, in the order they were made (kept in the engine).
struct EngineColliders {
    std::vector<BoxCollider*> colliders;
};

// Goes through the collider's own scene rather than the current engine, so that it is removed from
// the list it joined. The game object must already be reachable while the constructor runs.
std::vector<BoxCollider*>& CollidersOf(const BoxCollider& collider) {
    return collider.gameObject().scene().system().context().registries.Get<EngineColliders>().colliders;
}

// The running engine's colliders, or none.
const std::vector<BoxCollider*>& Colliders() {
    static const std::vector<BoxCollider*> none;
    EngineContext* engine = EngineContext::current();
    if (!engine) return none;
    const EngineColliders* found = engine->registries.Find<EngineColliders>();
    return found ? found->colliders : none;
}

bool Eligible(const BoxCollider& c, LayerMask mask) {
    return c.isLive() && mask.Contains(c.gameObject().layer());
}

// Ray against the box in its own frame (axes orthonormal). Returns entry distance, or nothing when
// the ray misses, starts inside, or enters beyond maxDistance.
bool RayBox(const WorldBox& box, const glm::vec3& origin, const glm::vec3& dir, float maxDistance, float& tHit,
            glm::vec3& normal) {
    const glm::vec3 rel = origin - box.center;
    float tEnter = -std::numeric_limits<float>::infinity();
    float tExit = std::numeric_limits<float>::infinity();
    int enterAxis = -1;
    float enterSign = 0.0f;
    bool inside = true;
    // Each axis bounds the ray between two parallel faces, and the box is hit where the three
    // intervals overlap. With h = 0.5, o = -2 and d = 1 the interval is 1.5 to 2.5, entered
    // through the -h face, so the normal is -axis, facing the ray.
    for (int i = 0; i < 3; ++i) {
        const float o = glm::dot(rel, box.axis[i]);
        const float d = glm::dot(dir, box.axis[i]);
        const float h = box.halfExtents[i];
        if (o < -h || o > h) inside = false;
        // A ray parallel to these faces either misses outright or is not limited by this axis;
        // dividing by d would be meaningless.
        if (std::abs(d) < 1e-12f) {
            if (o < -h || o > h) return false;
            continue;
        }
        float t1 = (-h - o) / d;
        float t2 = (h - o) / d;
        float sign = -1.0f;  // entering through the -h face
        if (t1 > t2) {
            std::swap(t1, t2);
            sign = 1.0f;
        }
        if (t1 > tEnter) {
            tEnter = t1;
            enterAxis = i;
            enterSign = sign;
        }
        tExit = std::min(tExit, t2);
        if (tEnter > tExit) return false;
    }
    // A negative entry here means that the box lies behind the origin.
    if (inside || enterAxis < 0 || tEnter < 0.0f || tEnter > maxDistance) return false;
    tHit = tEnter;
    normal = box.axis[enterAxis] * enterSign;
    return true;
}

// Clamping in the box's own frame returns a point inside the box unchanged, so Gap yields -radius
// there and stays negative throughout the overlap.
glm::vec3 ClosestPoint(const WorldBox& box, const glm::vec3& p) {
    const glm::vec3 rel = p - box.center;
    glm::vec3 out = box.center;
    for (int i = 0; i < 3; ++i) {
        const float o = std::clamp(glm::dot(rel, box.axis[i]), -box.halfExtents[i], box.halfExtents[i]);
        out += box.axis[i] * o;
    }
    return out;
}

float Gap(const WorldBox& box, const glm::vec3& p, float radius) {
    return glm::length(p - ClosestPoint(box, p)) - radius;
}

// The gap between the swept sphere and the box is a convex function of the distance travelled, so
// its first zero is found by locating the minimum, then bisecting between the start and the minimum.
bool SphereBox(const WorldBox& box, const glm::vec3& origin, float radius, const glm::vec3& dir, float maxDistance,
               float& tHit) {
    if (Gap(box, origin, radius) <= 0.0f) return false;  // already overlapping
    // Quick reject: the ray against the box grown by the radius.
    WorldBox grown = box;
    grown.halfExtents += glm::vec3(radius);
    float tGrown = 0.0f;
    glm::vec3 n;
    if (!RayBox(grown, origin, dir, maxDistance, tGrown, n)) return false;
    float lo = tGrown;
    float hi = maxDistance;
    // A positive gap at the entry means that the sphere has reached the grown box but not the real
    // one, whose edges and corners it must clear by a rounded distance.
    if (Gap(box, origin + dir * lo, radius) > 0.0f) {
        // Entered the grown box near an edge or a corner: find the closest approach after the entry.
        float a = lo;
        float b = hi;
        // Ternary search: convexity means that the third beyond the worse sample cannot hold the
        // minimum, so each pass keeps two thirds of the interval.
        for (int i = 0; i < 80; ++i) {
            const float m1 = a + (b - a) / 3.0f;
            const float m2 = b - (b - a) / 3.0f;
            if (Gap(box, origin + dir * m1, radius) <= Gap(box, origin + dir * m2, radius))
                b = m2;
            else
                a = m1;
        }
        const float tMin = 0.5f * (a + b);
        // The small tolerance lets a grazing touch count despite rounding.
        if (Gap(box, origin + dir * tMin, radius) > 1e-5f) return false;
        hi = tMin;
    } else {
        hi = lo;
    }
    // Throughout the bisection the gap is positive at lo, while hi is at or within tolerance of
    // contact, so hi is the answer. A sphere of radius 0.5 starting 2.5 from a face it meets
    // head-on settles at 2.
    lo = 0.0f;
    for (int i = 0; i < 60; ++i) {
        const float mid = 0.5f * (lo + hi);
        if (Gap(box, origin + dir * mid, radius) > 0.0f)
            lo = mid;
        else
            hi = mid;
    }
    if (hi > maxDistance) return false;
    tHit = hi;
    return true;
}

}  // namespace

BoxCollider::BoxCollider() { CollidersOf(*this).push_back(this); }

BoxCollider::~BoxCollider() {
    auto& all = CollidersOf(*this);
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

bool BoxCollider::isLive() const { return enabled && gameObject().activeInHierarchy(); }

WorldBox BoxCollider::worldBox() const {
    const glm::mat4& m = transform().localToWorldMatrix();
    WorldBox box;
    box.center = glm::vec3(m * glm::vec4(center, 1.0f));
    // Each matrix column is a local axis scaled into the world, so its length is the scale: size 2
    // under scale 3 gives a half extent of 3. A column of almost no length cannot be normalised,
    // so a world axis stands in and the extent stays near zero.
    for (int i = 0; i < 3; ++i) {
        glm::vec3 column(m[i]);
        const float length = glm::length(column);
        box.axis[i] = length > 1e-12f ? column / length : glm::vec3(i == 0, i == 1, i == 2);
        box.halfExtents[i] = std::abs(size[i]) * 0.5f * length;
    }
    return box;
}

bool Physics::Raycast(const Ray& ray, float maxDistance, LayerMask layerMask, RaycastHit& hit) {
    // Written as a negation so that NaN fails too.
    if (!(maxDistance >= 0.0f)) return false;
    const float dirLength = glm::length(ray.direction);
    if (!(dirLength > 1e-12f) || !std::isfinite(dirLength)) return false;
    const glm::vec3 dir = ray.direction / dirLength;
    bool found = false;
    float best = maxDistance;
    for (BoxCollider* c : Colliders()) {
        if (!Eligible(*c, layerMask)) continue;
        float t = 0.0f;
        glm::vec3 normal;
        // The !found test admits a hit at exactly maxDistance; after that the strict comparison
        // leaves ties with the collider made earlier. The caller's hit is written on success and
        // otherwise left untouched.
        if (RayBox(c->worldBox(), ray.origin, dir, best, t, normal) && (!found || t < best)) {
            found = true;
            best = t;
            hit.collider = c;
            hit.distance = t;
            hit.point = ray.origin + dir * t;
            hit.normal = normal;
        }
    }
    return found;
}

bool Physics::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, float maxDistance,
                         LayerMask layerMask, RaycastHit& hit) {
    if (!(maxDistance >= 0.0f) || !(radius >= 0.0f)) return false;
    const float dirLength = glm::length(direction);
    if (!(dirLength > 1e-12f) || !std::isfinite(dirLength)) return false;
    const glm::vec3 dir = direction / dirLength;
    bool found = false;
    float best = maxDistance;
    for (BoxCollider* c : Colliders()) {
        if (!Eligible(*c, layerMask)) continue;
        const WorldBox box = c->worldBox();
        float t = 0.0f;
        if (SphereBox(box, origin, radius, dir, best, t) && (!found || t < best)) {
            found = true;
            best = t;
            const glm::vec3 centre = origin + dir * t;
            const glm::vec3 touch = ClosestPoint(box, centre);
            glm::vec3 normal = centre - touch;
            const float nl = glm::length(normal);
            hit.collider = c;
            hit.distance = t;
            hit.point = touch;
            // When the centre lies on the box, as with a zero radius, there is no offset to
            // normalise, so the normal points back along the sweep.
            hit.normal = nl > 1e-6f ? normal / nl : -dir;
        }
    }
    return found;
}

}  // namespace engine
