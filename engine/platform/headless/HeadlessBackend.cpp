#include "engine/platform/headless/HeadlessBackend.h"

#include "engine/log/Log.h"

namespace engine {

void HeadlessBackend::PollEvents(std::vector<InputEvent>& out) {
    if (queued_.empty()) return;
    for (InputEvent& e : queued_) out.push_back(std::move(e));
    queued_.clear();
}

bool HeadlessBackend::SetResolution(int width, int height, bool fullscreen) {
    if (width <= 0 || height <= 0) {
        Log::Error("SetResolution: {}x{} is not a size; the screen stays {}x{}", width, height, size_.x, size_.y);
        return false;
    }
    size_ = {width, height};
    fullscreen_ = fullscreen;
    return true;
}

bool HeadlessBackend::OpenURL(const std::string& url) {
    // Nothing to open without a desktop; the request is kept for whoever drives the run.
    Log::Info("OpenURL (headless, not opened): {}", url);
    openedUrls_.push_back(url);
    return false;
}

}  // namespace engine
