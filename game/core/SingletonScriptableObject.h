// Base of the game's data assets (GameDataConfig, WeaponDataScriptAble): an asset loaded once from
// the resource store under the simple name of its class and reached through T::instance().
//
//   T::instance()   the loaded asset, or nullptr when the store has nothing of type T under that
//                   name (logged by the store); a missing asset is looked up again on every access.
//   T::Dispose()    unloads the asset from the store and empties the slot.
//   SetInstance(a)  (for the asset classes) Dispose(), then `a` becomes the instance.
//
// The slot shares ownership with the store, so releasing unused assets (sleep mode) never pulls a
// configuration from under the game. Where the assets come from is registered at start (the
// game's content loading registers a loader for each name).
#pragma once

#include "engine/assets/Resources.h"

#include <memory>
#include <string>
#include <typeinfo>

namespace singletonname {
// "GameDataConfig" for class GameDataConfig: the class name without namespaces.
std::string SimpleClassName(const std::type_info& type);
}  // namespace singletonname

template <class T>
class SingletonScriptableObject : public engine::Asset {
public:
    static T* instance() {
        if (!_instance) _instance = engine::Resources::Acquire<T>(ResourceName());
        return _instance.get();
    }

    static void Dispose() {
        if (!_instance) return;
        engine::Resources::Unload(_instance.get());
        _instance.reset();
    }

    // The resource path the asset is loaded from: the simple class name.
    static const std::string& ResourceName() {
        static const std::string name = singletonname::SimpleClassName(typeid(T));
        return name;
    }

protected:
    SingletonScriptableObject() = default;

    static void SetInstance(std::shared_ptr<T> asset) {
        Dispose();
        _instance = std::move(asset);
    }

private:
    static inline std::shared_ptr<T> _instance;
};
