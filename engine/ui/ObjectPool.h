// Object pools: instances of templates kept for reuse instead of being destroyed and made again
// (floating numbers, revealed gacha items: objects that come and go every few frames).
//
// A pool is a SpawnPool component placed in the scene; PoolManager finds it by name:
//   auto& pool = PoolManager::Create(scene, "EffectPool");           // or AddComponent<SpawnPool>()
//   GameObject& go = PoolManager::Pools("EffectPool")->Spawn(addMoneyPrefab, goldArea);
//   ...
//   PoolManager::Pools("EffectPool")->Despawn(go);                    // or Despawn(go, 1.5f)
//
// SpawnPool
//   poolName                 the name PoolManager finds it by (the object's name when empty)
//   Spawn(templ, parent)     a despawned instance of this template when one is kept (reparented
//                            under `parent`, last among its siblings, its transform back to how the
//                            template made it, then activated), else a new one from Instantiate.
//                            Instances of one template are told apart by the Template object's
//                            address: pass the same Template (a field) every time. No parent = under
//                            the pool's own object.
//   Spawn<T>(templ, parent)  the same, returning the T on the instance's root (nullptr if none)
//   AddPrefab(key, templ, preload = 0), Spawn(key, parent)   templates kept by the pool under a name
//                            ("DemageText"), with `preload` instances made at once
//   Despawn(obj)             deactivates it, moves it under the pool's object and keeps it; its
//                            routines stop (deactivation) and the tweens aimed at it or at anything
//                            under it are killed, so a reused instance starts clean. An object that
//                            this pool did not spawn is left alone (logged); despawning twice is
//                            harmless.
//   Despawn(obj, delay)      the same after `delay` seconds of game time (unless it was despawned and
//                            spawned again meanwhile)
//   DespawnAll(), IsSpawned(obj), spawnedCount(), despawnedCount(), createdCount()
// Spawning and despawning kept instances allocate nothing once the pool has seen its largest number
// of instances. Instances are ordinary scene objects: a scene load destroys them with the pool.
//
// PoolManager::Pools(name)   the pool of that name in the running engine's scenes (the newest
//                            first), or nullptr with a logged error
// PoolManager::Create(scene, name)   a new object with a SpawnPool of that name
#pragma once

#include "engine/core/Behaviour.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SpawnPool;

// Marks an instance made by a pool (added by the pool; not for game code).
class PoolItem final : public Component {
public:
    SpawnPool* pool = nullptr;
    int prefab = -1;
    bool spawned = false;
    std::uint32_t spawnSerial = 0;
    // The transform as the template made it.
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    bool rect = false;
    glm::vec2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f}, sizeDelta{0.0f}, anchoredPosition{0.0f};
};

class SpawnPool : public Behaviour {
public:
    SpawnPool();
    ~SpawnPool() override;

    std::string poolName;
    const std::string& effectiveName() const { return poolName.empty() ? gameObject().name() : poolName; }

    GameObject& Spawn(const Template& templ, Transform* parent = nullptr);
    template <class T>
    T* Spawn(const Template& templ, Transform* parent = nullptr) {
        return Spawn(templ, parent).GetComponent<T>();
    }
    void AddPrefab(std::string key, Template templ, int preload = 0);
    GameObject* Spawn(std::string_view key, Transform* parent = nullptr);

    void Despawn(GameObject& object);
    void Despawn(GameObject& object, float delaySeconds);
    void DespawnAll();
    bool IsSpawned(const GameObject& object) const;

    int spawnedCount() const;
    int despawnedCount() const;
    int createdCount() const { return created_; }

protected:
    void Update() override;

private:
    struct Prefab {
        const void* key = nullptr;  // the Template's address
        std::string name;           // for named prefabs
        Template templ;             // kept for named prefabs
        std::vector<Ref<GameObject>> free;
    };
    struct Delayed {
        Ref<GameObject> object;
        std::uint32_t serial;
        double due;
    };

    int PrefabFor(const Template& templ);
    GameObject& Make(int prefab, const Template& templ, Transform* parent);
    void Reset(GameObject& go, const PoolItem& item, Transform* parent);

    std::vector<std::unique_ptr<Prefab>> prefabs_;
    std::vector<Ref<GameObject>> instances_;
    std::vector<Delayed> delayed_;
    int created_ = 0;
    std::uint32_t serial_ = 0;
};

struct PoolManager {
    static SpawnPool* Pools(std::string_view name);
    static SpawnPool& Create(Scene& scene, std::string name);
};

}  // namespace engine
