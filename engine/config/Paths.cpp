/*
 * Works out where files live by trying an override first, then an XDG variable, then the home
 * folder. The two overrides are the shared state, guarded by one mutex; the environment is read
 * again on each lookup that has no override. The store, log and lock paths are built on DataDir,
 * so SetDataDir moves them together, but a path handed out earlier does not change.
 */
#include "engine/config/Paths.h"

#include "engine/log/Log.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace engine::Paths {
namespace {

struct State {
    std::mutex mutex;
    std::filesystem::path dataDir;
    std::filesystem::path configFile;
};

// Built on first use, so the setters also work from another file's static initialisers.
State& S() {
    static State state;
    return state;
}

// An XDG base folder from the environment, when set to an absolute path.
std::filesystem::path FromXdg(const char* variable) {
    const char* value = std::getenv(variable);
    // An empty path tells the caller to fall back to the home folder.
    if (value == nullptr || *value == '\0') return {};
    std::filesystem::path dir(value);
    if (!dir.is_absolute()) return {};
    return dir;
}

std::filesystem::path Home() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    // No HOME: the account's home folder.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A zero result with a null `found` means that the user id has no account entry, so both are
    // checked. The strings of `entry` lie in `buffer`; the returned path copies the text before
    // the buffer goes.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && *found->pw_dir != '\0') {
        return found->pw_dir;
    }
    static std::once_flag warned;
    // Home can run on every lookup, so the warning is given once per process.
    std::call_once(warned, [] { Log::Warning("No home folder is known (HOME is not set); files go below the current folder"); });
    return std::filesystem::current_path();
}

}  // namespace

std::filesystem::path DataDir() {
    {
        // The block ends the lock once the override is copied, so the mutex is not held while Home
        // runs and perhaps logs.
        State& s = S();
        std::lock_guard lock(s.mutex);
        if (!s.dataDir.empty()) return s.dataDir;
    }
    if (auto xdg = FromXdg("XDG_DATA_HOME"); !xdg.empty()) return xdg / "myriad";
    return Home() / ".local" / "share" / "myriad";
}

void SetDataDir(std::filesystem::path dir) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.dataDir = std::move(dir);
}

std::filesystem::path ConfigFile() {
    {
        State& s = S();
        std::lock_guard lock(s.mutex);
        if (!s.configFile.empty()) return s.configFile;
    }
    if (auto xdg = FromXdg("XDG_CONFIG_HOME"); !xdg.empty()) return xdg / "myriad" / "myriad.toml";
    return Home() / ".config" / "myriad" / "myriad.toml";
}

void SetConfigFile(std::filesystem::path file) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.configFile = std::move(file);
}

std::filesystem::path PrefsFile() { return DataDir() / "prefs.sqlite3"; }

std::filesystem::path LogFile() { return DataDir() / "myriad.log"; }

std::filesystem::path LockFile() { return DataDir() / "myriad.lock"; }

}  // namespace engine::Paths
