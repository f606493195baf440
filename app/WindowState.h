// The game window's size and full-screen state, kept between runs of `myriad play` in the data
// folder (window.toml): the size is the last windowed size (a window closed in full screen keeps
// the size it had before), so the next run opens as the last one was left. A missing or unreadable
// file is the default window; flags given on the command line win over it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

struct WindowState {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    friend bool operator==(const WindowState&, const WindowState&) = default;
};

// The file in a data folder.
std::filesystem::path WindowStateFile(const std::filesystem::path& dataDir);
// Nothing when the file is missing; a file that cannot be used (not TOML, a size out of range)
// gives nothing too, with the reason in `problem`.
std::optional<WindowState> ReadWindowState(const std::filesystem::path& file, std::string& problem);
// False, with the reason, when the file cannot be written.
bool WriteWindowState(const std::filesystem::path& file, const WindowState& state, std::string& problem);
