/*
 * Sends each log line to one process-wide spdlog logger and copies it into every live LogCapture.
 * Writing, adding the file, switching the console and registering captures all take the same mutex
 * in LogState, so the sink and capture lists do not change while a line goes out. The mutex is not
 * recursive: nothing that runs under it may log through Log::Write.
 */
#include "engine/log/Log.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::shared_ptr<spdlog::logger> logger;
    std::shared_ptr<spdlog::sinks::sink> console;
    std::vector<LogCapture*> captures;
    bool consoleOn = true;

    LogState() {
        console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        logger = std::make_shared<spdlog::logger>("myriad", console);
        // Reaches only the sinks attached by now, which is why OpenFile gives its file sink a
        // pattern itself.
        logger->set_pattern("[%H:%M:%S.%e] [%l] %v");
        logger->set_level(spdlog::level::info);
        logger->flush_on(spdlog::level::warn);
    }
};

LogState& State() {
    static LogState state;
    return state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return spdlog::level::info;
        case LogLevel::Warning: return spdlog::level::warn;
        case LogLevel::Error: return spdlog::level::err;
    }
    return spdlog::level::info;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // The text goes in as an argument, so braces in it are not read as format fields.
    s.logger->log(ToSpd(level), "{}", text);
    for (LogCapture* c : s.captures) c->entries_.push_back({level, std::string(text)});
}

bool Log::OpenFile(const std::string& path) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    try {
        auto file = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(path, FILE_BYTES, 1, false);
        file->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
        s.logger->sinks().push_back(std::move(file));
        return true;
    } catch (const spdlog::spdlog_ex&) {
        return false;
    }
}

void Log::SetConsole(bool on) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Without this check a repeated SetConsole(true) would insert the console sink twice and print
    // each line twice.
    if (on == s.consoleOn) return;
    s.consoleOn = on;
    auto& sinks = s.logger->sinks();
    if (on) {
        sinks.insert(sinks.begin(), s.console);
    } else {
        sinks.erase(std::remove(sinks.begin(), sinks.end(), s.console), sinks.end());
    }
}

LogCapture::LogCapture() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.captures.push_back(this);
}

LogCapture::~LogCapture() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), this), s.captures.end());
}

// An empty part is found at position 0 of any text, so it counts every line of the level.
int LogCapture::Count(LogLevel level, std::string_view part) const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
        return e.level == level && e.text.find(part) != std::string::npos;
    }));
}

}  // namespace engine
