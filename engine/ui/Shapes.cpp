#include "engine/ui/Shapes.h"

#include "engine/core/EngineContext.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace engine::ui {
namespace {

using Key = std::tuple<int, int, int, int, int>;   // width, height; radius, shade, feather in hundredths

std::map<Key, std::weak_ptr<Sprite>>& Cache() {
    static std::map<Key, std::weak_ptr<Sprite>> cache;
    return cache;
}

// The shapes asked for last are kept after their images go, so that a scene built again (every
// stage change reloads the main scene) finds them made. What is kept is compact: a rounded
// rectangle is the same in its four quarters and its grey depends on the row alone, so the coverage
// of its top-left quarter (a byte a pixel, a sixteenth of the picture) gives the whole picture back
// by copying. The least recently asked for go first beyond the budget.
constexpr std::size_t KEPT_BYTES = 6u << 20;   // some 96 MB of pictures

struct Kept {
    Key key;
    std::vector<std::uint8_t> quarter;   // (w + 1) / 2 x (h + 1) / 2 coverages, rows top first
};

struct KeptShapes {
    std::list<Kept> order;   // least recently asked for first
    std::map<Key, std::list<Kept>::iterator> byKey;
    std::size_t bytes = 0;
};

KeptShapes& KeptList() {
    static KeptShapes kept;
    return kept;
}

void Keep(const Key& key, const Sprite& sprite) {
    KeptShapes& k = KeptList();
    if (k.byKey.count(key)) return;
    const int w = sprite.width, h = sprite.height, qw = (w + 1) / 2, qh = (h + 1) / 2;
    Kept entry{key, std::vector<std::uint8_t>(static_cast<std::size_t>(qw) * qh)};
    for (int y = 0; y < qh; ++y)
        for (int x = 0; x < qw; ++x)
            entry.quarter[static_cast<std::size_t>(y) * qw + x] = sprite.rgba[(static_cast<std::size_t>(y) * w + x) * 4 + 3];
    k.bytes += entry.quarter.size();
    k.order.push_back(std::move(entry));
    k.byKey[key] = std::prev(k.order.end());
    while (k.bytes > KEPT_BYTES && k.order.size() > 1) {
        k.bytes -= k.order.front().quarter.size();
        k.byKey.erase(k.order.front().key);
        k.order.pop_front();
    }
}

void Touch(const Key& key) {
    KeptShapes& k = KeptList();
    if (auto found = k.byKey.find(key); found != k.byKey.end()) k.order.splice(k.order.end(), k.order, found->second);
}

// The grey of row y: the shade darkens towards the bottom.
std::uint8_t RowGrey(float shade, int y, int h) {
    const float level = 1.0f - shade * (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
    return static_cast<std::uint8_t>(std::lround(255.0f * level));
}

// The whole picture again from its kept quarter, or nullptr when it is not kept.
std::shared_ptr<Sprite> FromKept(const Key& key, int w, int h, float shade) {
    KeptShapes& k = KeptList();
    auto found = k.byKey.find(key);
    if (found == k.byKey.end()) return nullptr;
    k.order.splice(k.order.end(), k.order, found->second);   // asked for again: kept the longest
    const std::vector<std::uint8_t>& quarter = found->second->quarter;
    const int qw = (w + 1) / 2;
    auto sprite = std::make_shared<Sprite>("shape/round-" + std::to_string(w) + "x" + std::to_string(h), w, h);
    sprite->rgba.resize(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t grey = RowGrey(shade, y, h);
        const std::uint8_t* row = &quarter[static_cast<std::size_t>(std::min(y, h - 1 - y)) * qw];
        std::uint8_t* p = &sprite->rgba[static_cast<std::size_t>(y) * w * 4];
        for (int x = 0; x < w; ++x, p += 4) {
            p[0] = p[1] = p[2] = grey;
            p[3] = row[std::min(x, w - 1 - x)];
        }
    }
    return sprite;
}

// An engine that shows nothing (a headless sim) never reads a shape's pixels: it gets the shape's
// size alone, one picture per size kept for good (no pixels, a few bytes each), and the scene
// reloads of a long run never draw a rounded rectangle.
std::shared_ptr<Sprite> Unseen(const Key& key, int w, int h) {
    static std::map<Key, std::shared_ptr<Sprite>> unseen;
    std::shared_ptr<Sprite>& sprite = unseen[key];
    if (!sprite) sprite = std::make_shared<Sprite>("shape/round-" + std::to_string(w) + "x" + std::to_string(h), w, h);
    return sprite;
}

}  // namespace

std::shared_ptr<Sprite> RoundedRect(glm::ivec2 size, float radius, float shade, float feather) {
    const int w = std::clamp(size.x, 1, 2048), h = std::clamp(size.y, 1, 2048);
    const float r = std::clamp(radius, 0.0f, 0.5f * static_cast<float>(std::min(w, h)));
    const float s = std::clamp(shade, 0.0f, 1.0f);
    const float f = std::clamp(feather, 1.0f, 0.5f * static_cast<float>(std::min(w, h)));
    const Key key{w, h, static_cast<int>(std::lround(r * 100)), static_cast<int>(std::lround(s * 100)),
                  static_cast<int>(std::lround(f * 100))};
    if (const EngineContext* engine = EngineContext::current(); engine && !engine->present) return Unseen(key, w, h);
    std::weak_ptr<Sprite>& cached = Cache()[key];
    if (std::shared_ptr<Sprite> sprite = cached.lock()) {
        Touch(key);
        return sprite;
    }
    if (std::shared_ptr<Sprite> sprite = FromKept(key, w, h, s)) {
        cached = sprite;
        return sprite;
    }

    auto sprite = std::make_shared<Sprite>("shape/round-" + std::to_string(w) + "x" + std::to_string(h), w, h);
    sprite->rgba.resize(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        // Rows run top first.
        const std::uint8_t grey = RowGrey(s, y, h);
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
    Keep(key, *sprite);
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
