/*
 * Reuses instances of templates instead of creating and destroying them. Spawn takes a free
 * instance of the template or makes one, restores its recorded transform and activates it; Despawn
 * deactivates it and returns it to its prefab's free list. A PoolItem on each instance ties it to
 * its pool and prefab and carries the spawn serial that Update checks before carrying out a
 * delayed despawn. Pools register themselves in the engine, where PoolManager finds them by name.
 */
#include "engine/ui/ObjectPool.h"

#include "engine/core/EngineContext.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"
#include "engine/time/Tween.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine {
namespace {

// The pools of one engine, in the order they were made (kept in the engine).
struct EnginePools {
    // Refs rather than plain pointers, so a destroyed pool can be recognised and skipped.
    std::vector<Ref<SpawnPool>> pools;
};

// Tweens aimed at the object, its components or anything under it.
void KillTweensUnder(GameObject& go) {
    Tween::KillAll(go);
    for (const auto& c : go.components()) Tween::KillAll(*c);
    for (Transform* child : go.transform().children()) KillTweensUnder(child->gameObject());
}

}  // namespace

// Drops dead entries before adding this one, so the list does not grow with pools long gone.
// Appending keeps the newest last, which PoolManager::Pools relies on.
SpawnPool::SpawnPool() {
    auto& pools = gameObject().scene().system().context().registries.Get<EnginePools>().pools;
    std::erase_if(pools, [](const Ref<SpawnPool>& p) { return !p.IsAlive(); });
    pools.emplace_back(this);
}

SpawnPool::~SpawnPool() = default;

// Templates are told apart by address, not content, so two equal ones get separate free lists.
// Instances store the returned index, so entries of prefabs_ must not be removed or reordered.
int SpawnPool::PrefabFor(const Template& templ) {
    for (std::size_t i = 0; i < prefabs_.size(); ++i)
        if (prefabs_[i]->key == &templ) return static_cast<int>(i);
    auto prefab = std::make_unique<Prefab>();
    prefab->key = &templ;
    prefabs_.push_back(std::move(prefab));
    return static_cast<int>(prefabs_.size()) - 1;
}

GameObject& SpawnPool::Make(int prefab, const Template& templ, Transform* parent) {
    GameObject& go = gameObject().scene().Instantiate(templ, parent ? parent : &transform());
    PoolItem& item = go.AddComponent<PoolItem>();
    item.pool = this;
    item.prefab = prefab;
    const Transform& t = go.transform();
    // Recorded before the caller can move the object; Reset returns to these values at each reuse.
    item.position = t.localPosition();
    item.rotation = t.localRotation();
    item.scale = t.localScale();
    if (const auto* rt = RectTransform::Cast(&t)) {
        item.rect = true;
        item.anchorMin = rt->anchorMin();
        item.anchorMax = rt->anchorMax();
        item.pivot = rt->pivot();
        item.sizeDelta = rt->sizeDelta();
        item.anchoredPosition = rt->anchoredPosition();
    }
    instances_.emplace_back(&go);
    ++created_;
    return go;
}

void SpawnPool::Reset(GameObject& go, const PoolItem& item, Transform* parent) {
    Transform& t = go.transform();
    // The parent changes without keeping the world position, since the local values are
    // overwritten next.
    t.SetParent(parent ? parent : &transform(), false);
    t.SetAsLastSibling();
    t.SetLocalPositionAndRotation(item.position, item.rotation);
    t.SetLocalScale(item.scale);
    if (auto* rt = RectTransform::Cast(&t); rt && item.rect) {
        rt->SetAnchors(item.anchorMin, item.anchorMax);
        rt->SetPivot(item.pivot);
        rt->SetSizeDelta(item.sizeDelta);
        rt->SetAnchoredPosition(item.anchoredPosition);
    }
}

GameObject& SpawnPool::Spawn(const Template& templ, Transform* parent) {
    const int index = PrefabFor(templ);
    Prefab& prefab = *prefabs_[static_cast<std::size_t>(index)];
    GameObject* go = nullptr;
    // Takes the most recently freed instance first and skips those destroyed while they waited.
    while (!go && !prefab.free.empty()) {
        go = prefab.free.back().get();
        prefab.free.pop_back();
    }
    PoolItem* item = nullptr;
    if (go) {
        item = go->GetComponent<PoolItem>();
        // Runs while the object is still inactive, so code run by activation sees the restored
        // transform.
        Reset(*go, *item, parent);
    } else {
        go = &Make(index, templ, parent);
        item = go->GetComponent<PoolItem>();
    }
    item->spawned = true;
    // A new number for each spawn makes a delayed despawn from an earlier use recognisable as
    // stale.
    item->spawnSerial = ++serial_;
    go->SetActive(true);
    return *go;
}

void SpawnPool::AddPrefab(std::string key, Template templ, int preload) {
    for (const auto& p : prefabs_) {
        if (!p->name.empty() && p->name == key) {
            Log::Warning("Pool \"{}\": a prefab named \"{}\" is there already; the first one stays", effectiveName(), key);
            return;
        }
    }
    auto prefab = std::make_unique<Prefab>();
    prefab->name = std::move(key);
    prefab->templ = std::move(templ);
    // Points at the pool's own copy, so Spawn by name reaches this entry through PrefabFor. The
    // Prefab is held by pointer, so the address survives growth of prefabs_.
    prefab->key = &prefab->templ;
    prefabs_.push_back(std::move(prefab));
    const int index = static_cast<int>(prefabs_.size()) - 1;
    for (int i = 0; i < preload; ++i) {
        Prefab& p = *prefabs_[static_cast<std::size_t>(index)];
        GameObject& go = Make(index, p.templ, nullptr);
        go.SetActive(false);
        p.free.emplace_back(&go);
    }
}

// Entries made from a bare Template have no name and are skipped, so an empty key does not match
// them.
GameObject* SpawnPool::Spawn(std::string_view key, Transform* parent) {
    for (const auto& p : prefabs_)
        if (!p->name.empty() && p->name == key) return &Spawn(p->templ, parent);
    Log::Error("Pool \"{}\" has no prefab named \"{}\"", effectiveName(), key);
    return nullptr;
}

void SpawnPool::Despawn(GameObject& object) {
    PoolItem* item = object.GetComponent<PoolItem>();
    if (!item || item->pool != this) {
        Log::Error("Pool \"{}\": \"{}\" was not spawned by this pool; it is left as it is", effectiveName(), object.name());
        return;
    }
    // Without this, a second call would put the object in the free list twice and two later spawns
    // would share it.
    if (!item->spawned) return;
    // Cleared before deactivation, so a Despawn made from a disable callback stops at the check
    // above. The object joins the free list last, so a Spawn from such a callback cannot pick it
    // up half put away.
    item->spawned = false;
    KillTweensUnder(object);
    object.SetActive(false);
    object.transform().SetParent(&transform(), false);
    prefabs_[static_cast<std::size_t>(item->prefab)]->free.emplace_back(&object);
}

void SpawnPool::Despawn(GameObject& object, float delaySeconds) {
    const PoolItem* item = object.GetComponent<PoolItem>();
    if (!item || item->pool != this) {
        Log::Error("Pool \"{}\": \"{}\" was not spawned by this pool; it is left as it is", effectiveName(), object.name());
        return;
    }
    if (!item->spawned) return;
    // Zero, negative and NaN delays despawn at once.
    if (!(delaySeconds > 0.0f)) {
        Despawn(object);
        return;
    }
    delayed_.push_back({Ref<GameObject>(&object), item->spawnSerial, Time::timeAsDouble() + delaySeconds});
}

void SpawnPool::DespawnAll() {
    // Goes by index and rereads the size, because callbacks run by Despawn may spawn and grow
    // instances_. Instances already free are passed over by Despawn.
    for (std::size_t i = 0; i < instances_.size(); ++i)
        if (GameObject* go = instances_[i].get()) Despawn(*go);
}

bool SpawnPool::IsSpawned(const GameObject& object) const {
    const PoolItem* item = object.GetComponent<PoolItem>();
    return item && item->pool == this && item->spawned;
}

int SpawnPool::spawnedCount() const {
    int n = 0;
    for (const auto& ref : instances_)
        if (const GameObject* go = ref.get()) n += IsSpawned(*go) ? 1 : 0;
    return n;
}

// Counts living instances that are not in use, including preloaded ones never spawned.
int SpawnPool::despawnedCount() const {
    int n = 0;
    for (const auto& ref : instances_)
        if (const GameObject* go = ref.get()) n += IsSpawned(*go) ? 0 : 1;
    return n;
}

void SpawnPool::Update() {
    if (delayed_.empty()) return;
    const double now = Time::timeAsDouble();
    for (std::size_t i = 0; i < delayed_.size();) {
        // The small tolerance keeps rounding from delaying an entry that is due now by another
        // frame.
        if (delayed_[i].due > now + 1e-9) {
            ++i;
            continue;
        }
        Ref<GameObject> object = std::move(delayed_[i].object);
        const std::uint32_t serial = delayed_[i].serial;
        // Fills the gap with the last entry, so i stays put to examine it next. The entry is
        // removed before Despawn runs, since callbacks may add to delayed_.
        delayed_[i] = std::move(delayed_.back());
        delayed_.pop_back();
        GameObject* go = object.get();
        if (!go) continue;
        const PoolItem* item = go->GetComponent<PoolItem>();
        // If an object spawned as 7 was despawned early and spawned again as 9, the entry holding
        // 7 is ignored.
        if (item && item->spawned && item->spawnSerial == serial) Despawn(*go);
    }
}

SpawnPool* PoolManager::Pools(std::string_view name) {
    EngineContext* engine = EngineContext::current();
    if (const EnginePools* kept = engine ? engine->registries.Find<EnginePools>() : nullptr) {
        const auto& pools = kept->pools;
        // Searches from the newest, so of two pools with one name the later wins. Pools already
        // asked to be destroyed are passed over.
        for (std::size_t i = pools.size(); i-- > 0;) {
            SpawnPool* pool = pools[i].get();
            if (!pool || pool->destroyRequested()) continue;
            if (pool->effectiveName() == name) return pool;
        }
    }
    Log::Error("No object pool named \"{}\" in the scene", name);
    return nullptr;
}

SpawnPool& PoolManager::Create(Scene& scene, std::string name) {
    GameObject& go = scene.CreateGameObject(name);
    SpawnPool& pool = go.AddComponent<SpawnPool>();
    // Moved only now, because the game object's creation above still needed the name.
    pool.poolName = std::move(name);
    return pool;
}

}  // namespace engine
