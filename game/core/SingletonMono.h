// Base of the game's managers: one component of each manager class, reached from anywhere through
// the class's static instance().
//
//   T::instance()   never empty: the instance in the slot while it lives; else the first live T in
//                   the loaded scenes (the scene's manager object); else a new T on a new root object
//                   named "Singleton" that survives scene loads.
//   T::IsCreated()  the slot holds a T that is still alive.
//   T::Dispose()    destroys the instance's component (at the end of the frame, as every Destroy);
//                   its destruction step then empties the slot.
//
// The slot is a weak handle (engine::Ref): an instance freed in any way, also by the engine that
// owned it going away, is never handed out again. A subclass that adds work to OnDestroy calls
// SingletonMono<T>::OnDestroy() first.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"

template <class T>
class SingletonMono : public engine::Behaviour {
public:
    static T& instance() {
        if (T* current = _instance.get()) return *current;
        if (T* found = engine::Object::FindObjectOfType<T>()) {
            _instance = found;
            return *found;
        }
        engine::GameObject& host = engine::SceneManager::GetActiveScene().CreateGameObject("Singleton");
        engine::Object::DontDestroyOnLoad(host);
        T& made = host.AddComponent<T>();
        _instance = &made;
        return made;
    }

    static bool IsCreated() { return _instance.IsAlive(); }

    static void Dispose() {
        if (T* current = _instance.get()) engine::Object::Destroy(static_cast<engine::Component&>(*current));
    }

protected:
    SingletonMono() = default;

    // The destruction step: the slot is emptied when a manager of this class goes.
    void OnDestroy() override { _instance = nullptr; }

private:
    static inline engine::Ref<T> _instance;
};
