/*
 * Loads and stores the window's size and full-screen flag as a small TOML file. Reading goes
 * through engine::Settings and checks types, then the range, before a WindowState is filled in, so
 * a caller gets a whole state or none. Writing produces the same three keys as plain text that the
 * reader looks up.
 */
#include "app/WindowState.h"

#include "engine/config/Settings.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace {

// The sizes the --width and --height flags accept.
constexpr long long MIN_WIDTH = 640, MIN_HEIGHT = 360, MAX_SIDE = 16384;

}  // namespace

std::filesystem::path WindowStateFile(const std::filesystem::path& dataDir) { return dataDir / "window.toml"; }

std::optional<WindowState> ReadWindowState(const std::filesystem::path& file, std::string& problem) {
    problem.clear();
    std::error_code ec;
    // A lookup that itself fails also counts as a missing file: nothing is returned and problem
    // stays empty.
    if (!std::filesystem::exists(file, ec)) return std::nullopt;
    engine::Settings settings;
    if (auto error = settings.Load(file)) {
        problem = *error;
        return std::nullopt;
    }
    using Want = engine::Settings::Want;
    for (auto [key, want] : {std::pair{"width", Want::Int}, {"height", Want::Int}, {"fullscreen", Want::Bool}}) {
        if (auto wrong = settings.WrongType(key, want)) {
            problem = *wrong;
            return std::nullopt;
        }
    }
    WindowState state;
    const long long width = settings.GetInt("width", state.width);
    const long long height = settings.GetInt("height", state.height);
    // The limits are inclusive and one bad side rejects the whole file: 640x360 passes, while
    // 639x360 returns nothing, fullscreen included.
    if (width < MIN_WIDTH || width > MAX_SIDE || height < MIN_HEIGHT || height > MAX_SIDE) {
        problem = fmt::format("'{}': the window size {}x{} is outside {}x{} to {}x{}", file.string(), width, height,
                              MIN_WIDTH, MIN_HEIGHT, MAX_SIDE, MAX_SIDE);
        return std::nullopt;
    }
    // Both values are at most 16384 here, so neither cast can lose digits.
    state.width = static_cast<int>(width);
    state.height = static_cast<int>(height);
    state.fullscreen = settings.GetBool("fullscreen", false);
    return state;
}

bool WriteWindowState(const std::filesystem::path& file, const WindowState& state, std::string& problem) {
    // Written aside and renamed, so a crash leaves the old file or the new one, never half of one.
    std::filesystem::path temporary = file;
    // Appends to the full name, giving window.toml.new in the same folder, so the rename stays
    // within one file system.
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            problem = fmt::format("cannot write '{}': {}", temporary.string(), std::strerror(errno));
            return false;
        }
        out << "# The game window as myriad play last left it (written by the game).\n"
            << fmt::format("width = {}\nheight = {}\nfullscreen = {}\n", state.width, state.height, state.fullscreen);
        // Closing flushes the buffered text, so a full disk shows up in the check below, before
        // the old file is replaced.
        out.close();
        if (!out) {
            problem = fmt::format("cannot write '{}'", temporary.string());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        problem = fmt::format("cannot replace '{}': {}", file.string(), ec.message());
        // The message is built first because remove overwrites ec.
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}
