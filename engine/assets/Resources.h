// Content by resource path, as the game's tables and code name it: "GameDataConfig",
// "Tables/monsterDB", "stage_thumb/1-1", "Monsters/Slime".
//
// Files live under a root folder (Resources::SetRoot; the application points it at its shipped
// content). A path is relative to the root, uses '/' between folders and names no extension: the
// lookup tries the extensions of the kind asked for, in order (text: ".json", ".txt", then the bare
// name). Paths come from data tables, so a path that could leave the root (absolute, with a ".."
// segment, a backslash or a NUL) is refused. A refused or missing path is always a logged error
// naming it; nothing falls back to a stand-in in silence.
//
// Typed assets:
//   - a loader registered for one path makes that path's object (data-asset singletons such as a
//     configuration record);
//   - a loader registered for a kind (a class derived from Asset) makes objects of that kind for any
//     path, usually from a file found with FindFile (text assets and PNG pictures, Sprite.h, are
//     built in; models and sounds are kinds added the same way).
// Load constructs an object once and keeps it; the pointer stays valid until the object is unloaded
// (Unload, UnloadUnusedAssets, Reset). Acquire hands out shared ownership instead: an acquired object
// outlives its unloading and is never dropped as unused while held.
//
// Main thread in the game; calls are serialised by a lock, and loaders may load other resources.
#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>

namespace engine {

// Base of every loadable object. `name` is the last segment of the path it was loaded by, unless
// its loader named it.
class Asset {
public:
    Asset() = default;
    explicit Asset(std::string assetName) : name(std::move(assetName)) {}
    virtual ~Asset() = default;
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;

    std::string name;
};

// A text file as an asset (a table's JSON text, for instance).
class TextAsset : public Asset {
public:
    std::string text;
};

class Resources {
public:
    using Loader = std::function<std::unique_ptr<Asset>()>;
    template <class T>
    using KindLoader = std::function<std::unique_ptr<T>(const std::string& path)>;

    // The folder the paths are relative to. Empty (the start) means no files, only what is registered.
    static void SetRoot(std::filesystem::path root);
    static std::filesystem::path Root();

    // Whether `path` is an acceptable resource path (relative, no "..", no '\', no NUL, not empty).
    static bool IsSafePath(std::string_view path);
    // The first existing file root/path + extension, trying the extensions in order ("" is the bare
    // name). Logs nothing: for kind loaders and for checks. Nothing for unsafe paths.
    static std::optional<std::filesystem::path> FindFile(std::string_view path, std::initializer_list<std::string_view> extensions);

    // The text at `path`: a registered text, else the file with ".json", ".txt" or no extension.
    // Nothing, with a logged error naming the path, when the path is unsafe or nothing is there.
    static std::optional<std::string> LoadText(std::string_view path);
    // Whether LoadText would find text at `path` (logs nothing).
    static bool HasText(std::string_view path);

    // Texts that take the place of files (tests, generated content). Registering replaces the cached
    // objects of that path, so the next Load sees the new text.
    static void RegisterText(std::string_view path, std::string text);
    static void ClearOverrides();

    // The loader of one path; replaces an earlier one and drops the object it made.
    static void RegisterLoader(std::string_view path, Loader loader);
    static void UnregisterLoader(std::string_view path);
    // The loader of a kind, for every path without a loader of its own. Returning nullptr means
    // "nothing there" (Load then logs the error).
    template <class T>
    static void RegisterKind(KindLoader<T> loader) {
        static_assert(std::is_base_of_v<Asset, T>, "resource kinds derive from engine::Asset");
        RegisterKindLoader(typeid(T), [loader = std::move(loader)](const std::string& path) -> std::unique_ptr<Asset> {
            return loader(path);
        });
    }

    // A kind the engine itself provides (sound recipes, say): the same as RegisterKind, and kept by
    // Reset, as the text kind is.
    template <class T>
    static void RegisterBuiltInKind(KindLoader<T> loader) {
        static_assert(std::is_base_of_v<Asset, T>, "resource kinds derive from engine::Asset");
        RegisterKindLoader(typeid(T), [loader = std::move(loader)](const std::string& path) -> std::unique_ptr<Asset> {
            return loader(path);
        }, true);
    }

    // The object at `path` as a T, constructed on first use and kept. nullptr (logged) when the path
    // is unsafe, has no loader, its loader makes nothing, or the object is not a T.
    template <class T>
    static T* Load(std::string_view path) {
        return Acquire<T>(path).get();
    }
    template <class T>
    static std::shared_ptr<T> Acquire(std::string_view path) {
        static_assert(std::is_base_of_v<Asset, T>, "resources are engine::Asset objects");
        std::shared_ptr<Asset> asset = Find(path, typeid(T));
        if (asset == nullptr) return nullptr;
        if (T* typed = dynamic_cast<T*>(asset.get())) return std::shared_ptr<T>(asset, typed);
        ReportMismatch(path, *asset, typeid(T));
        return nullptr;
    }

    // Keeps the objects of `path` through UnloadUnusedAssets (explicit Unload still frees them).
    static void Pin(std::string_view path);
    static void Unpin(std::string_view path);

    // Drops the kept objects of `path` (of every kind), so the next Load constructs again.
    // False when nothing was kept.
    static bool Unload(std::string_view path);
    static bool Unload(const Asset* asset);
    // Drops every kept object that is neither pinned nor acquired by anyone; returns how many.
    static int UnloadUnusedAssets();

    // Back to the start: no root, no registered texts or path loaders, nothing kept, nothing pinned,
    // the built-in kinds only (text, and those registered with RegisterBuiltInKind).
    static void Reset();

private:
    static void RegisterKindLoader(std::type_index kind, KindLoader<Asset> loader, bool builtIn = false);
    static std::shared_ptr<Asset> Find(std::string_view path, const std::type_info& kind);
    static void ReportMismatch(std::string_view path, const Asset& asset, const std::type_info& wanted);
};

}  // namespace engine
