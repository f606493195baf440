/*
 * Works out the shape an image covers. drawRect fits the sprite's aspect into the object's rect,
 * and FillPolygon appends the outline of the visible part: four corners for a whole image or a
 * straight fill, or a fan from the centre for a radial one, with its border points taken from
 * EdgePoint.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace engine {

Image::Image() : Graphic(GraphicKind::Image) {}

bool Image::SetSprite(std::string_view path) {
    // The old sprite is replaced even when Acquire returns null.
    sprite_ = Resources::Acquire<Sprite>(path);
    return sprite_ != nullptr;
}

Rect Image::drawRect() const {
    const RectTransform* rt = rectTransform();
    if (!rt) return {};
    Rect r = rt->GetWorldRect();
    if (!preserveAspect || !sprite_ || sprite_->width <= 0 || sprite_->height <= 0 || r.width <= 0.0f || r.height <= 0.0f)
        return r;
    const float aspect = static_cast<float>(sprite_->width) / static_cast<float>(sprite_->height);
    if (r.width / r.height > aspect) {
        const float w = r.height * aspect;
        r.x += (r.width - w) * 0.5f;
        r.width = w;
    } else {
        // A 200x100 sprite in a 100x100 rect has aspect 2, so the height becomes 50 and y grows by
        // 25 to centre it.
        const float h = r.width / aspect;
        r.y += (r.height - h) * 0.5f;
        r.height = h;
    }
    return r;
}

namespace {

// Where the ray from the centre at `angle` (radians, 0 = right, counter-clockwise) leaves the rect.
glm::vec2 EdgePoint(const Rect& r, float angle) {
    const glm::vec2 c = r.center();
    const float hw = r.width * 0.5f, hh = r.height * 0.5f;
    const float dx = std::cos(angle), dy = std::sin(angle);
    // A direction almost parallel to a pair of sides does not reach them, so that distance is set
    // to the maximum and the other one wins the min.
    const float tx = std::abs(dx) > 1e-7f ? hw / std::abs(dx) : std::numeric_limits<float>::max();
    const float ty = std::abs(dy) > 1e-7f ? hh / std::abs(dy) : std::numeric_limits<float>::max();
    const float t = std::min(tx, ty);
    return {c.x + dx * t, c.y + dy * t};
}

}  // namespace

void Image::FillPolygon(std::vector<glm::vec2>& out) const {
    const Rect r = drawRect();
    const float amount = type == ImageType::Filled ? fillAmount_ : 1.0f;
    if (amount <= 0.0f || r.width <= 0.0f || r.height <= 0.0f) return;
    // A radial fill at full amount takes this path too, which leaves the fan with less than a
    // whole turn.
    if (type == ImageType::Simple || amount >= 1.0f || fillMethod != FillMethod::Radial360) {
        Rect part = r;
        if (type == ImageType::Filled && fillMethod == FillMethod::Horizontal) {
            part.width = r.width * amount;
            if (fillOrigin == 1) part.x = r.xMax() - part.width;
        } else if (type == ImageType::Filled && fillMethod == FillMethod::Vertical) {
            part.height = r.height * amount;
            if (fillOrigin == 1) part.y = r.yMax() - part.height;
        }
        out.push_back({part.xMin(), part.yMin()});
        out.push_back({part.xMax(), part.yMin()});
        out.push_back({part.xMax(), part.yMax()});
        out.push_back({part.xMin(), part.yMax()});
        return;
    }
    // Radial: a fan from the centre, sweeping `amount` of a turn from the origin side.
    constexpr float kPi = std::numbers::pi_v<float>;
    static constexpr std::array<float, 4> kStart{-kPi / 2, 0.0f, kPi / 2, kPi};  // bottom, right, top, left
    const float start = kStart[static_cast<std::size_t>(std::clamp(fillOrigin, 0, 3))];
    const float sweep = amount * 2.0f * kPi * (fillClockwise ? -1.0f : 1.0f);
    const glm::vec2 c = r.center();
    const float cornerAngles[4] = {std::atan2(r.height * 0.5f, r.width * 0.5f), std::atan2(r.height * 0.5f, -r.width * 0.5f),
                                   std::atan2(-r.height * 0.5f, -r.width * 0.5f), std::atan2(-r.height * 0.5f, r.width * 0.5f)};
    out.push_back(c);
    out.push_back(EdgePoint(r, start));
    // Corners passed on the way, in sweep order.
    // Less than a full turn passes each corner at most once.
    std::array<float, 4> corners{};
    std::size_t n = 0;
    for (float a : cornerAngles) {
        // atan2 gives each corner one angle between -pi and pi, but the sweep can run beyond that
        // range, so whole turns are tried as well.
        for (int turn = -2; turn <= 2 && n < corners.size(); ++turn) {
            const float at = a + static_cast<float>(turn) * 2.0f * kPi;
            // Dividing by the signed sweep makes this grow from 0 to 1 in either direction, and
            // the strict bounds keep out corners that coincide with the end points. A quarter
            // clockwise from the bottom of a square starts at -90 degrees and sweeps -90; the
            // corner at -135 gives 0.5, so the outline is centre, bottom middle, bottom left
            // corner, left middle.
            const float along = (at - start) / sweep;  // 0..1 inside the sweep
            if (along > 0.0f && along < 1.0f) corners[n++] = along;
        }
    }
    for (std::size_t a = 1; a < n; ++a)  // at most four: insertion sort
        for (std::size_t b = a; b > 0 && corners[b - 1] > corners[b]; --b) std::swap(corners[b - 1], corners[b]);
    for (std::size_t k = 0; k < n; ++k) out.push_back(EdgePoint(r, start + corners[k] * sweep));
    out.push_back(EdgePoint(r, start + sweep));
}

}  // namespace engine
