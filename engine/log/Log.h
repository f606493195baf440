// The engine log: plain-text diagnostic lines at three levels, to the console and (once the data
// folder is known) to a file in it. The player never sees these lines. Tests read what was logged
// through a LogCapture.
#pragma once

#include <fmt/format.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string text;
};

namespace Log {
void Write(LogLevel level, std::string_view text);

inline void Info(std::string_view text) { Write(LogLevel::Info, text); }
inline void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
inline void Error(std::string_view text) { Write(LogLevel::Error, text); }

template <typename... Args>
void Info(fmt::format_string<Args...> f, Args&&... args) { Write(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...)); }
template <typename... Args>
void Warning(fmt::format_string<Args...> f, Args&&... args) { Write(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...)); }
template <typename... Args>
void Error(fmt::format_string<Args...> f, Args&&... args) { Write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...)); }

// Also write every line to this file (appending). A file that reaches FILE_BYTES moves to
// "myriad.1.log" for "myriad.log" (replacing the one there) and a new one starts: the log never holds more than twice
// that, however long the game runs. Returns false when the file cannot be opened.
inline constexpr std::size_t FILE_BYTES = 64 * 1024;
bool OpenFile(const std::string& path);
// Console output on or off (tests and the headless sim keep stderr for their own progress lines).
void SetConsole(bool on);
}  // namespace Log

// Records every line logged while it lives (captures nest; each sees the lines of its own lifetime).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& entries() const { return entries_; }
    // Number of lines at `level` whose text contains `part`.
    int Count(LogLevel level, std::string_view part = {}) const;
    bool Contains(LogLevel level, std::string_view part) const { return Count(level, part) > 0; }
    void Clear() { entries_.clear(); }

private:
    friend void Log::Write(LogLevel, std::string_view);
    std::vector<LogEntry> entries_;
};

}  // namespace engine
