/*
 * Turns resource paths into text or into shared asset objects, and keeps the objects it made so
 * that a second request returns the same one. All of it works on one process-wide state behind a
 * recursive mutex. Find uses a loader registered for the path if there is one, otherwise the
 * loader for the requested kind. Text comes from registered overrides first and then from files
 * below the root folder. Replacing a text or a loader drops the kept objects that came from it, so
 * the next Find builds them anew.
 */
#include "engine/assets/Resources.h"

#include "engine/assets/Sprite.h"

#include "engine/log/Log.h"

#include <cxxabi.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <tuple>
#include <unordered_map>

namespace engine {
namespace {

std::string TypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so it is released with free, which also
    // accepts the null of a failed call. In that case the raw type name is used.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : type.name();
    std::free(demangled);
    return name;
}

// Kept objects are keyed by path and by the kind they were made for; objects of a path's own
// loader are kept under the kind of `PathLoaded`.
struct PathLoaded {};

// Kind is part of the key because one path can be kept as several kinds at once, say as text and
// as a sprite.
struct Key {
    std::string path;
    std::type_index kind;
    bool operator<(const Key& other) const { return std::tie(path, kind) < std::tie(other.path, other.kind); }
};

struct State {
    // Recursive because Find holds it while a loader runs, and loaders come back for it on the
    // same thread, for example through FindText and Root.
    std::recursive_mutex mutex;
    std::filesystem::path root;
    std::unordered_map<std::string, std::string> texts;
    std::unordered_map<std::string, Resources::Loader> loaders;
    std::unordered_map<std::type_index, Resources::KindLoader<Asset>> kinds;
    std::unordered_map<std::type_index, Resources::KindLoader<Asset>> builtInKinds;  // survive Reset
    std::map<Key, std::shared_ptr<Asset>> kept;
    // std::less<> allows lookups with a string_view, without building a string first.
    std::set<std::string, std::less<>> pinned;

    // Runs while the static in S() is still being initialised, so AddBuiltInKinds must not call
    // S() itself. Its loaders do so only later, when they are invoked.
    State() { AddBuiltInKinds(); }

    void AddBuiltInKinds();

    // Drops the path under each kind. This releases just the share held here; callers that still
    // hold the asset keep it alive.
    void DropPath(std::string_view path) {
        for (auto it = kept.begin(); it != kept.end();) {
            if (it->first.path == path) it = kept.erase(it);
            else ++it;
        }
    }
};

State& S() {
    // Built on first use, and the language makes that initialisation safe across threads.
    static State state;
    return state;
}

std::optional<std::string> ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    // An empty file gives an empty string, while nullopt means the file could not be opened or
    // read.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return text;
}



// The text at a safe path, without logging.
std::optional<std::string> FindText(std::string_view path) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // An override matches by the exact path and hides any file. Without one, 'ui/menu' is tried as
    // ui/menu.json, ui/menu.txt and then ui/menu.
    if (auto it = s.texts.find(std::string(path)); it != s.texts.end()) return it->second;
    if (auto file = Resources::FindFile(path, {".json", ".txt", ""})) return ReadFile(*file);
    return std::nullopt;
}

void State::AddBuiltInKinds() {
    kinds[typeid(TextAsset)] = [](const std::string& path) -> std::unique_ptr<Asset> {
        auto text = FindText(path);
        // A null result leaves the logging to Find, which knows the requested kind.
        if (!text) return nullptr;
        auto asset = std::make_unique<TextAsset>();
        asset->text = std::move(*text);
        return asset;
    };
    // The order settles duplicates: a loader kept in builtInKinds replaces the text loader above,
    // while the Sprite entry is set last.
    for (const auto& [kind, loader] : builtInKinds) kinds[kind] = loader;
    kinds[typeid(Sprite)] = [](const std::string& path) { return detail::LoadSpriteFile(path); };
}

// A path as it may appear in a log line: control characters (a NUL, a line break) as \xNN.
std::string Printable(std::string_view path) {
    std::string out;
    for (char c : path) {
        // The cast matters where char is signed: bytes of 0x80 and up, as in UTF-8 text, would
        // otherwise be negative and be escaped too. A line break comes out as \x0a.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) out += fmt::format("\\x{:02x}", static_cast<unsigned char>(c));
        else out += c;
    }
    return out;
}

std::string_view LastSegment(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

void Resources::SetRoot(std::filesystem::path root) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.root = std::move(root);
}

std::filesystem::path Resources::Root() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.root;
}

bool Resources::IsSafePath(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    // Compares whole segments, so 'a..b' passes and 'a/../b' does not. For 'a/..' the segments are
    // 'a' and then '..' from index 2 to 4. After the last segment start is size + 1, which ends
    // the loop.
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        if (path.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::filesystem::path> Resources::FindFile(std::string_view path, std::initializer_list<std::string_view> extensions) {
    if (!IsSafePath(path)) return std::nullopt;
    const std::filesystem::path root = Root();
    if (root.empty()) return std::nullopt;
    for (std::string_view extension : extensions) {
        std::filesystem::path file = root / std::string(path);
        // += appends to the file name itself, where / would start a new path component.
        file += std::string(extension);
        // With an error_code a file that cannot be examined counts as absent instead of throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) return file;
    }
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
    if (!IsSafePath(path)) {
        Log::Error("Refused the resource path '{}': it must be relative, without '..', '\\' or NUL", Printable(path));
        return std::nullopt;
    }
    // FindText stays silent, so HasText can probe through it while a failed LoadText is logged
    // here.
    auto text = FindText(path);
    if (!text) {
        const std::filesystem::path root = Root();
        if (root.empty()) Log::Error("Resource '{}' not found (no resource folder is set)", path);
        else Log::Error("Resource '{}' not found in '{}' (tried .json, .txt and no extension)", path, root.string());
    }
    return text;
}

bool Resources::HasText(std::string_view path) { return IsSafePath(path) && FindText(path).has_value(); }

void Resources::RegisterText(std::string_view path, std::string text) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.texts[std::string(path)] = std::move(text);
    // Objects kept for this path may have been built from the former text.
    s.DropPath(path);
}

void Resources::ClearOverrides() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // The paths to drop are read from texts, so this has to come before the clear.
    for (const auto& [path, text] : s.texts) s.DropPath(path);
    s.texts.clear();
}

void Resources::RegisterLoader(std::string_view path, Loader loader) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.loaders[std::string(path)] = std::move(loader);
    // Only the object made by the path's former loader goes. Objects kept by kind stay, and Find
    // passes them over while a path loader is registered.
    s.kept.erase(Key{std::string(path), typeid(PathLoaded)});
}

void Resources::UnregisterLoader(std::string_view path) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.loaders.erase(std::string(path));
    s.kept.erase(Key{std::string(path), typeid(PathLoaded)});
}

void Resources::RegisterKindLoader(std::type_index kind, KindLoader<Asset> loader, bool builtIn) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // Copied here first, because the next statement moves the loader away.
    if (builtIn) s.builtInKinds[kind] = loader;
    s.kinds[kind] = std::move(loader);
    for (auto it = s.kept.begin(); it != s.kept.end();) {
        if (it->first.kind == kind) it = s.kept.erase(it);
        else ++it;
    }
}

std::shared_ptr<Asset> Resources::Find(std::string_view path, const std::type_info& kind) {
    if (!IsSafePath(path)) {
        Log::Error("Refused the resource path '{}': it must be relative, without '..', '\\' or NUL", Printable(path));
        return nullptr;
    }
    State& s = S();
    // Held until the asset is stored, so two threads asking for the same path get one object and
    // the loader runs once.
    std::lock_guard lock(s.mutex);
    const std::string key(path);

    std::function<std::unique_ptr<Asset>()> make;
    // The loader is chosen before the kept objects are searched, since it decides the key they are
    // kept under.
    std::type_index keptAs = typeid(PathLoaded);
    if (auto loader = s.loaders.find(key); loader != s.loaders.end()) {
        make = loader->second;  // a copy: the loader may register or unregister loaders itself
    } else if (auto kindLoader = s.kinds.find(kind); kindLoader != s.kinds.end()) {
        keptAs = std::type_index(kind);
        // key is captured by reference, which holds because make is called before this function
        // returns. The loader itself is copied, so it may be replaced while it runs.
        make = [load = kindLoader->second, &key] { return load(key); };
    } else {
        Log::Error("Resource '{}': nothing can load it as a {} (no loader for the path or the kind)", path, TypeName(kind));
        return nullptr;
    }
    if (auto it = s.kept.find(Key{key, keptAs}); it != s.kept.end()) return it->second;

    std::unique_ptr<Asset> made = make();
    // A failure is not kept, so the next Find tries the loader again.
    if (made == nullptr) {
        if (keptAs == typeid(PathLoaded)) Log::Error("Resource '{}': its loader made nothing", path);
        else Log::Error("Resource '{}' not found as a {} (resource folder '{}')", path, TypeName(kind), s.root.string());
        return nullptr;
    }
    // A name set by the loader wins; otherwise 'ui/icons/star' is named 'star'.
    if (made->name.empty()) made->name = std::string(LastSegment(path));
    std::shared_ptr<Asset> asset(std::move(made));
    s.kept[Key{key, keptAs}] = asset;
    return asset;
}

void Resources::ReportMismatch(std::string_view path, const Asset& asset, const std::type_info& wanted) {
    Log::Error("Resource '{}' is a {}, not a {}", path, TypeName(typeid(asset)), TypeName(wanted));
}

void Resources::Pin(std::string_view path) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // The path need not be loaded yet. A pin holds back UnloadUnusedAssets only; both forms of
    // Unload ignore it.
    s.pinned.emplace(path);
}

void Resources::Unpin(std::string_view path) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (auto it = s.pinned.find(path); it != s.pinned.end()) s.pinned.erase(it);
}

bool Resources::Unload(std::string_view path) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    const size_t before = s.kept.size();
    s.DropPath(path);
    return s.kept.size() != before;
}

bool Resources::Unload(const Asset* asset) {
    if (asset == nullptr) return false;
    State& s = S();
    std::lock_guard lock(s.mutex);
    for (auto it = s.kept.begin(); it != s.kept.end(); ++it) {
        if (it->second.get() == asset) {
            s.kept.erase(it);
            return true;
        }
    }
    return false;
}

int Resources::UnloadUnusedAssets() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    int dropped = 0;
    for (auto it = s.kept.begin(); it != s.kept.end();) {
        // A count of 1 means that only the map holds the asset. This is a single pass: an asset
        // freed from its last outside holder by a later erase stays until the next call.
        const bool held = it->second.use_count() > 1;
        if (!held && s.pinned.find(it->first.path) == s.pinned.end()) {
            it = s.kept.erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    return dropped;
}

void Resources::Reset() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.kept.clear();
    s.root.clear();
    s.texts.clear();
    s.loaders.clear();
    s.kinds.clear();
    s.pinned.clear();
    // Must follow the clearing of kinds, as it puts back the text and sprite loaders and those
    // registered as built-in.
    s.AddBuiltInKinds();
}

}  // namespace engine
