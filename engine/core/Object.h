// Objects and weak handles.
//
//   Object            base of everything that lives in a scene (GameObject, every Component).
//     name() / SetName(), instanceId() (unique for the whole process, never reused),
//     destroyRequested() (Destroy was called; the object still lives until the end of the frame).
//     Static helpers reachable unqualified from any component (defined in Scene.h):
//       Destroy(GameObject&), Destroy(Component&), Instantiate(template, parent),
//       DontDestroyOnLoad(GameObject&), FindObjectOfType<T>(), FindObjectsOfType<T>().
//   Ref<T>            weak handle to an Object-derived T. Built from T*, T& or nullptr.
//     get() is the object, or nullptr once the object has been destroyed. An object is destroyed
//     when the end-of-frame destruction step frees it (after its OnDisable and OnDestroy), so
//     IsAlive() turns false exactly then and not at the call to Destroy.
//     operator->, operator*, explicit operator bool, IsAlive(), ==, != (with Refs, pointers, nullptr).
//     A Ref to a destroyed object compares equal to nullptr. Copying a Ref is cheap and thread-safe;
//     reading the target is for the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class Object;
class GameObject;
class Component;
class Transform;
class Scene;

// Builds a template's objects under `parent` (which may be null) and returns the new root.
using Template = std::function<GameObject&(Scene&, Transform* parent)>;

namespace detail {

// Shared between an object and every Ref to it; outlives the object while Refs remain.
struct LifeToken {
    Object* target;
    std::atomic<std::uint32_t> refs;

    explicit LifeToken(Object* t) : target(t), refs(1) {}
    void AddRef() noexcept { refs.fetch_add(1, std::memory_order_relaxed); }
    void Release() noexcept {
        if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
};

enum class LifeState : std::uint8_t { Alive, DestroyRequested, Dying };

class SceneAccess;  // the scene system's key to the private state of objects

}  // namespace detail

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    virtual const std::string& name() const { return name_; }
    virtual void SetName(std::string name) { name_ = std::move(name); }
    std::uint64_t instanceId() const { return id_; }
    // Destroy was called on it; it is still alive until the end of the frame.
    bool destroyRequested() const { return life_ != detail::LifeState::Alive; }

    static void Destroy(GameObject& object);
    static void Destroy(Component& component);
    static GameObject& Instantiate(const Template& templ, Transform* parent = nullptr);
    static void DontDestroyOnLoad(GameObject& root);
    template <class T>
    static T* FindObjectOfType(bool includeInactive = false);
    template <class T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false);

    // The token shared with Refs (for code that tracks an object without a type, like tweens).
    detail::LifeToken* lifeToken() const { return token_; }

protected:
    explicit Object(std::string name = {});

private:
    friend class detail::SceneAccess;
    std::string name_;
    std::uint64_t id_;
    detail::LifeToken* token_;
    detail::LifeState life_ = detail::LifeState::Alive;
};

template <class T>
class Ref {
public:
    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}
    Ref(T* object) : token_(Acquire(object)) {}
    Ref(T& object) : token_(Acquire(&object)) {}
    template <class U>
        requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>)
    Ref(const Ref<U>& other) : token_(other.token_) {
        if (token_) token_->AddRef();
    }
    Ref(const Ref& other) noexcept : token_(other.token_) {
        if (token_) token_->AddRef();
    }
    Ref(Ref&& other) noexcept : token_(other.token_) { other.token_ = nullptr; }
    Ref& operator=(const Ref& other) noexcept {
        if (other.token_) other.token_->AddRef();
        Reset();
        token_ = other.token_;
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept {
        if (this != &other) {
            Reset();
            token_ = other.token_;
            other.token_ = nullptr;
        }
        return *this;
    }
    ~Ref() { Reset(); }

    T* get() const noexcept {
        return token_ && token_->target ? static_cast<T*>(token_->target) : nullptr;
    }
    bool IsAlive() const noexcept { return token_ && token_->target; }
    explicit operator bool() const noexcept { return IsAlive(); }
    T* operator->() const noexcept { return get(); }
    T& operator*() const noexcept { return *get(); }

    // Same object (two Refs to one destroyed object stay equal; a dead Ref equals nullptr).
    template <class U>
    bool operator==(const Ref<U>& other) const noexcept {
        return token_ == other.token_ || (!IsAlive() && !other.IsAlive());
    }
    bool operator==(std::nullptr_t) const noexcept { return !IsAlive(); }
    bool operator==(const T* object) const noexcept { return get() == object; }

private:
    template <class U>
    friend class Ref;

    static detail::LifeToken* Acquire(T* object) {
        if (!object) return nullptr;
        const Object* base = object;  // T must derive from Object
        detail::LifeToken* token = base->lifeToken();
        token->AddRef();
        return token;
    }
    void Reset() noexcept {
        if (token_) token_->Release();
        token_ = nullptr;
    }

    detail::LifeToken* token_ = nullptr;
};

}  // namespace engine
