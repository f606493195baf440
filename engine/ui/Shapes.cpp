#include "engine/ui/Shapes.h"

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <string>
#include <tuple>

namespace engine::ui {
namespace {

using Key = std::tuple<int, int, int, int, int>;   // width, height; radius, shade, feather in hundredths

std::map<Key, std::weak_ptr<Sprite>>& Cache() {
    static std::map<Key, std::weak_ptr<Sprite>> cache;
    return cache;
}

// The shapes made last stay alive after their images go, up to a budget of pixels: a scene that is
// built again (every stage change reloads the main scene) finds its panels' shapes made already.
// The budget holds all the shapes of the main scene's panels (about 60 MB of pixels): below that,
// every reload made them all again (most of a long sim's time went into it).
constexpr std::size_t KEPT_BYTES = 128u << 20;

void Keep(std::shared_ptr<Sprite> sprite) {
    static std::deque<std::shared_ptr<Sprite>> kept;
    static std::size_t bytes = 0;
    bytes += sprite->rgba.size();
    kept.push_back(std::move(sprite));
    while (bytes > KEPT_BYTES && kept.size() > 1) {
        bytes -= kept.front()->rgba.size();
        kept.pop_front();
    }
}

}  // namespace

std::shared_ptr<Sprite> RoundedRect(glm::ivec2 size, float radius, float shade, float feather) {
    const int w = std::clamp(size.x, 1, 2048), h = std::clamp(size.y, 1, 2048);
    const float r = std::clamp(radius, 0.0f, 0.5f * static_cast<float>(std::min(w, h)));
    const float s = std::clamp(shade, 0.0f, 1.0f);
    const float f = std::clamp(feather, 1.0f, 0.5f * static_cast<float>(std::min(w, h)));
    const Key key{w, h, static_cast<int>(std::lround(r * 100)), static_cast<int>(std::lround(s * 100)),
                  static_cast<int>(std::lround(f * 100))};
    std::weak_ptr<Sprite>& cached = Cache()[key];
    if (std::shared_ptr<Sprite> sprite = cached.lock()) return sprite;

    auto sprite = std::make_shared<Sprite>("shape/round-" + std::to_string(w) + "x" + std::to_string(h), w, h);
    sprite->rgba.resize(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        // Rows run top first; the shade darkens towards the bottom.
        const float level = 1.0f - s * (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
        const auto grey = static_cast<std::uint8_t>(std::lround(255.0f * level));
        for (int x = 0; x < w; ++x) {
            // Distance from the pixel's centre to the rounded shape (negative inside).
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            const float qx = std::abs(px - 0.5f * w) - (0.5f * w - r);
            const float qy = std::abs(py - 0.5f * h) - (0.5f * h - r);
            const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
            const float outside = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
            // A crisp edge covers half a pixel either side of the outline; a feathered one fades
            // over `f` pixels inside it.
            const float coverage = f <= 1.0f ? std::clamp(0.5f - outside, 0.0f, 1.0f) : std::clamp(-outside / f, 0.0f, 1.0f);
            std::uint8_t* p = &sprite->rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = p[1] = p[2] = grey;
            p[3] = static_cast<std::uint8_t>(std::lround(255.0f * coverage));
        }
    }
    cached = sprite;
    Keep(sprite);
    return sprite;
}

std::shared_ptr<Sprite> Disc(int diameter) {
    return RoundedRect({diameter, diameter}, 0.5f * static_cast<float>(diameter));
}

void Round(Image& image, float radius, float shade) {
    const RectTransform* rect = image.rectTransform();
    if (!rect) return;
    const glm::vec2 size = rect->size();
    image.SetSprite(RoundedRect({static_cast<int>(std::lround(size.x)), static_cast<int>(std::lround(size.y))}, radius, shade));
}

}  // namespace engine::ui
