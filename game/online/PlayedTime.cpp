/*
 * Accumulates frame time in memory and moves it in whole milliseconds to the preferences. Update
 * and OnDestroy both store through Flush, while TotalMs reaches the live count through `running`,
 * which Awake sets.
 */
#include "online/PlayedTime.h"

#include "engine/store/KeyValueStore.h"
#include "engine/time/Time.h"

#include <charconv>
#include <string>

namespace {

PlayedTime* running = nullptr;   // the main scene's counter (main thread only)

}  // namespace

long long PlayedTime::StoredMs() {
    const std::string text = engine::Prefs::GetString(KEY);
    long long ms = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), ms);
    // The whole text must be one non-negative number: "1500" gives 1500, while "12x", "-5", an
    // empty text or an overflowing value gives 0.
    if (ec != std::errc() || ptr != text.data() + text.size() || ms < 0) return 0;
    return ms;
}

long long PlayedTime::TotalMs() { return StoredMs() + (running ? static_cast<long long>(running->unsavedMs_) : 0); }

void PlayedTime::Restart() {
    if (running) {
        running->unsavedMs_ = 0;
        running->sinceFlush_ = 0;
    }
}

void PlayedTime::Awake() { running = this; }

void PlayedTime::Update() {
    const float dt = engine::Time::deltaTime();
    unsavedMs_ += static_cast<double>(dt) * 1000.0;
    sinceFlush_ += dt;
    if (sinceFlush_ >= FLUSH_SECONDS) Flush();
}

void PlayedTime::OnDestroy() {
    Flush();
    // Another counter may have taken over in its own Awake; its pointer must survive this one's
    // end.
    if (running == this) running = nullptr;
}

void PlayedTime::Flush() {
    sinceFlush_ = 0;
    const auto whole = static_cast<long long>(unsavedMs_);
    if (whole <= 0) return;
    // The fraction stays behind: 1234.6 stores 1234 and keeps 0.6. Subtracting only after a
    // successful write means a refused one loses nothing.
    if (engine::Prefs::SetString(KEY, std::to_string(StoredMs() + whole))) unsavedMs_ -= static_cast<double>(whole);
}
