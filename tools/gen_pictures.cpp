// gen_pictures: draws every picture of the game and writes it as PNG under an assets folder.
//
//   build/tools/gen_pictures assets
//
// writes (all paths relative to the folder given):
//   Icons/{sword,armor,accessory,wing}_00..14.png   item icons, 128x128, one per grade
//   Icons/artifact_wing_01..04.png                  feather, fairy, demon and phoenix wings, 128x128
//   Icons/artifact_pet_01..04.png                   slime, wolf, golem and dragon, 128x128
//   Icons/buff_{fever,atk,speed,gold}.png           the buff badges, 128x128
//   Icons/ability_{atk,cri,crirate}.png             the ability badges of the upgrade list, 128x128
//   Icons/menu_{upgrade,gacha,myinfo,stage,option,mission,rank}.png  the HUD's menu buttons, 128x128
//   stage_thumb/{area}-{n}.png                      the 80 stage thumbnails, 256x144
//
// Nothing is random and no font is used: the same build writes the same bytes every time, and a test
// compares the shipped pictures with a fresh run. Change the pictures here, never the PNGs by hand.
//
// How the pictures are drawn
// --------------------------
// A tiny rasteriser of our own. Every shape is a signed distance function (negative inside, in pixels);
// a pixel's coverage is clamp(0.5 - d, 0, 1), which anti-aliases every edge over one pixel. Shapes
// combine by min (union), max (intersection) and max(a, -b) (cut-out); a stroke is |d| - width / 2.
// Paints are solid colours or linear / radial gradients with colour stops. A glow or a soft shadow is
// the same shape's distance turned into a falloff ((1 - d / radius)^2 outside the shape). Colours are
// composited "over" in premultiplied floats and written as straight-alpha 8-bit RGBA (RGB when
// the picture has no transparency, as the stage thumbnails).
//
// Grade palette (frame colour of the item icons, index = ItemDB.grade)
// ---------------------------------------------------------------------
//   0 "-"  #7b8088 dull grey, flat          8 RS  #34d17a green, glow
//   1 D    #a9b4c2 pale steel               9 L   #11b886 jade, glow, gold trim, 2 sparkles
//   2 C    #c07a3e bronze                  10 U   #22cfee cyan, glow, 3 sparkles
//   3 B    #4f8fe0 blue                    11 UR  #5aa8ff azure to violet, glow, 4 sparkles
//   4 A    #9a5ce0 purple                  12 LS  #ff3b3b red, rays behind the item, 5 sparkles
//   5 S    #f5c23d gold, gradient          13 UL  #ff2d8f magenta to violet, rays, 6 sparkles
//   6 SS   #ff9a1f orange, gradient, glow  14 X   prismatic rim on a black-gold panel, rays, 8 sparkles
//   7 R    #ff5a36 flame red, gradient, glow
// The tiers follow the gacha's reveal colours (white up to A, warm S..R, green RS..L, cyan U..UR,
// red LS and above). Every grade from S up has a two-colour gradient frame; from SS up an outer glow.
//
// Drawing rules of an item icon: a 128x128 canvas, a rounded square frame (radius 22) inset 8 px so the
// glow fits, a dark panel tinted by the grade, a soft shadow under the item, the item's silhouette in
// the middle. The silhouette gets fancier with the grade: plain wood and iron at the bottom, steel,
// then gold trim (from A), a gem (from S), glowing edges in the grade colour (from RS) and extra
// ornament (wider guards, spikes, more feathers) near the top.
//
// Stage thumbnails: each area of ten stages has its own place and palette, chosen for its monsters:
//   1 meadow (Slime, Mushroom)       5 swamp (Orc, Treant)
//   2 night forest (Bat, Wolf)       6 snowfield (Yeti, Golem)
//   3 cave (Goblin, Spider)          7 volcano (Minotaur, Demon)
//   4 desert (Skeleton, Scorpion)    8 sky castle (Lich, Dragon)
// Within an area the scenery shifts and the light moves towards dusk with the stage; the stage's
// monster stands in the middle as a dark silhouette with a rim of the area's light, growing with the
// stage, and the stage's number within the area (1..10) is drawn large in the top-left corner with
// our own stroked vector digits.
#include "tools/ToolArgs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <stb_image_write.h>

namespace {

constexpr float PI = 3.14159265358979f;

// ---------------------------------------------------------------- geometry and colour

struct V2 {
    // Positions are in pixels from the top-left corner, x to the right and y downwards, so "up" on
    // a picture means a smaller y.
    float x = 0, y = 0;
};
V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
V2 operator*(V2 a, float s) { return {a.x * s, a.y * s}; }
float Dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
float Len(V2 a) { return std::sqrt(Dot(a, a)); }
// The angle is in radians. Because y points down, a positive angle turns clockwise on the picture:
// {1, 0} turned by PI / 2 becomes {0, 1}, which is straight down.
V2 Rot(V2 p, float a) { return {p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a)}; }
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Mix(float a, float b, float t) { return a + (b - a) * t; }

struct Col {
    float r = 0, g = 0, b = 0, a = 1;
};
// Takes 0xRRGGBB and the opacity apart from it: Hex(0xff8000, 0.5f) gives about {1, 0.502, 0,
// 0.5}. The colour is not premultiplied; Canvas::Cover does that while it paints.
Col Hex(unsigned rgb, float a = 1) {
    return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, a};
}
// Mixes the opacity too, so a gradient between two opacities of one colour fades it in or out. `t`
// is not clamped here; AtStops keeps it within 0 and 1.
Col Mix(Col a, Col b, float t) { return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), Mix(a.a, b.a, t)}; }
Col WithA(Col c, float a) { return {c.r, c.g, c.b, a}; }
// White is given the alpha of `c`, so lightening, like darkening below, changes the colour and
// leaves its opacity alone.
Col Lighter(Col c, float t) { return Mix(c, Col{1, 1, 1, c.a}, t); }
Col Darker(Col c, float t) { return Mix(c, Col{0, 0, 0, c.a}, t); }
// The hue is counted in turns, not degrees, and wraps: -0.25 becomes 0.75, which lies in sector 4
// with f = 0.5 and at full saturation and value gives {0.5, 0, 1}, a violet. ItemFrame relies on
// this, as atan2 gives it negative angles.
Col Hsv(float h, float s, float v) {
    h = h - std::floor(h);
    const float i = std::floor(h * 6), f = h * 6 - i;
    const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    // For a hue a hair below zero the float subtraction above can round to exactly 1, which makes
    // i equal to 6; the remainder brings that back to sector 0.
    switch (static_cast<int>(i) % 6) {
        case 0: return {v, t, p};
        case 1: return {q, v, p};
        case 2: return {p, v, t};
        case 3: return {p, q, v};
        case 4: return {t, p, v};
        default: return {v, p, q};
    }
}

// ---------------------------------------------------------------- shapes (signed distances)

using Sdf = std::function<float(V2)>;

// Shapes capture their inputs by value, including other shapes, so a shape may be returned or
// stored after the variables it was built from are gone. Building one computes next to nothing;
// the work is done for each point that is asked for.
Sdf Circle(V2 c, float r) {
    return [=](V2 p) { return Len(p - c) - r; };
}
Sdf Ellipse(V2 c, float rx, float ry, float angle = 0) {
    // An approximate distance, good enough for one-pixel anti-aliasing.
    return [=](V2 p) {
        V2 q = Rot(p - c, -angle);
        const float k = Len({q.x / rx, q.y / ry});
        // At the very centre k2 would be 0 and the division below undefined. The smaller radius is
        // the true depth there.
        if (k < 1e-6f) return -std::min(rx, ry);
        const float k2 = Len({q.x / (rx * rx), q.y / (ry * ry)});
        // k is 1 on the outline, less than 1 inside and more outside. For a circle of radius r
        // this comes to exactly length - r; the flatter the ellipse, the rougher it gets away from
        // the edge.
        return k * (k - 1) / k2;
    };
}
// `half` is half the size, corners included: r rounds inwards and does not make the box larger.
// With half {56, 56} and r 22, a point 60 to the right of the centre gives d = {26, -34} and so 26
// - 22 = 4 pixels outside.
Sdf RoundRect(V2 c, V2 half, float r, float angle = 0) {
    return [=](V2 p) {
        V2 q = Rot(p - c, -angle);
        V2 d{std::fabs(q.x) - half.x + r, std::fabs(q.y) - half.y + r};
        V2 o{std::max(d.x, 0.0f), std::max(d.y, 0.0f)};
        return Len(o) + std::min(std::max(d.x, d.y), 0.0f) - r;
    };
}
// The clamp holds the foot of the perpendicular on the segment, so points beyond an end measure to
// that end, which is what rounds the caps. The tiny minimum keeps a segment of length zero from
// dividing by 0; it then acts as a point.
float SegDist(V2 p, V2 a, V2 b) {
    V2 pa = p - a, ba = b - a;
    const float h = Clamp01(Dot(pa, ba) / std::max(Dot(ba, ba), 1e-9f));
    return Len(pa - ba * h);
}
Sdf Capsule(V2 a, V2 b, float r) {
    return [=](V2 p) { return SegDist(p, a, b) - r; };
}
// A capsule whose radius runs from ra at a to rb at b (feathers, horns, petals).
Sdf Taper(V2 a, V2 b, float ra, float rb) {
    return [=](V2 p) {
        V2 pa = p - a, ba = b - a;
        const float h = Clamp01(Dot(pa, ba) / std::max(Dot(ba, ba), 1e-9f));
        // The radius is read at the foot of the perpendicular: halfway along a taper from 2.6 to
        // 1.2 it is 1.9.
        return Len(pa - ba * h) - Mix(ra, rb, h);
    };
}
// Each segment is a capsule, so joints come out round without extra work. With fewer than two
// points there is no segment, the distance stays huge and nothing is painted.
Sdf Polyline(std::vector<V2> pts, float r) {
    return [=](V2 p) {
        float d = 1e9f;
        for (size_t i = 0; i + 1 < pts.size(); ++i) d = std::min(d, SegDist(p, pts[i], pts[i + 1]));
        return d - r;
    };
}
// Needs at least one vertex, since v[0] is read at once. The last vertex joins back to the first;
// concave outlines work, and so does either winding.
Sdf Polygon(std::vector<V2> v) {
    return [=](V2 p) {
        // `d` is kept squared through the loop and rooted once at the end, which spares a root for
        // each edge.
        float d = Dot(p - v[0], p - v[0]);
        float s = 1;
        for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
            V2 e = v[j] - v[i], w = p - v[i];
            V2 b = w - e * Clamp01(Dot(w, e) / std::max(Dot(e, e), 1e-9f));
            d = std::min(d, Dot(b, b));
            const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
            // The sign flips whenever the edge crosses the horizontal line through p on one chosen
            // side of it. An odd number of crossings leaves it negative, which means inside.
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
        }
        return s * std::sqrt(d);
    };
}
// A regular star or polygon: n points, outer radius ro, inner radius ri.
Sdf Star(V2 c, int n, float ro, float ri, float angle = -PI / 2) {
    std::vector<V2> v;
    // 2n corners alternate between the two radii, PI / n apart: for 5 points that is 36 degrees.
    // The default angle of -PI / 2 puts the first point at the top, because y grows downwards.
    for (int i = 0; i < 2 * n; ++i) {
        const float a = angle + PI * i / n;
        const float r = i % 2 ? ri : ro;
        v.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return Polygon(v);
}
// The first corner is at the top by default, so n = 4 stands on its tip like a diamond, as the
// pommels of the better swords do. Gem passes angle 0 instead, which puts a corner at the right.
Sdf RegularPoly(V2 c, int n, float r, float angle = -PI / 2) {
    std::vector<V2> v;
    for (int i = 0; i < n; ++i) v.push_back({c.x + r * std::cos(angle + 2 * PI * i / n), c.y + r * std::sin(angle + 2 * PI * i / n)});
    return Polygon(v);
}
// The region below the curve y = f(x) (hills, dunes, ground): not an exact distance, but the edge
// stays sharp for gentle slopes.
Sdf Below(std::function<float(float)> f) {
    return [=](V2 p) {
        const float h = 0.5f;
        // The slope is measured over one pixel around p. Dividing the vertical gap by the root of
        // 1 + slope squared turns it into the distance across the slope: 10 pixels above a 45
        // degree slope count as about 7. Points lower on the picture than the curve come out
        // negative, thus inside.
        const float slope = (f(p.x + h) - f(p.x - h)) / (2 * h);
        return (f(p.x) - p.y) / std::sqrt(1 + slope * slope);
    };
}
Sdf Union(Sdf a, Sdf b) {
    return [=](V2 p) { return std::min(a(p), b(p)); };
}
Sdf Union(std::vector<Sdf> s) {
    return [=](V2 p) {
        // The start value is what an empty list returns: far outside everywhere, so nothing is
        // painted.
        float d = 1e9f;
        for (const auto& f : s) d = std::min(d, f(p));
        return d;
    };
}
Sdf Inter(Sdf a, Sdf b) {
    return [=](V2 p) { return std::max(a(p), b(p)); };
}
Sdf Cut(Sdf a, Sdf b) {
    return [=](V2 p) { return std::max(a(p), -b(p)); };
}
// Moves the outline outwards by r, or inwards for a negative r. Most figures use it for their dark
// rim: Grow(all, 1.6f) is filled first and the parts are filled over it, which leaves 1.6 pixels
// showing around them.
Sdf Grow(Sdf a, float r) {
    return [=](V2 p) { return a(p) - r; };
}
// The band is centred on the edge of the shape, half its width inside and half outside. A trim
// that must stay within the shape is therefore stroked on a shrunken copy, as DrawArmor does.
Sdf Stroke(Sdf a, float w) {
    return [=](V2 p) { return std::fabs(a(p)) - w / 2; };
}
Sdf Transform(Sdf a, V2 c, float angle, float scale = 1) {
    // The shape a, drawn around c, turned by angle and scaled.
    return [=](V2 p) { return a(Rot(p - c, -angle) * (1 / scale) + c) * scale; };
}
Sdf Move(Sdf a, V2 d) {
    return [=](V2 p) { return a(p - d); };
}

// ---------------------------------------------------------------- paints

using Paint = std::function<Col(V2)>;
struct Stop {
    // The position along the gradient, from 0 at its start to 1 at its end. Two stops close
    // together make a hard edge: the blades change from light to dark between 0.5 and 0.52, which
    // draws their ridge.
    float t;
    Col c;
};
// The list must hold at least one stop, in ascending order of t. Before the first and after the
// last stop the colour stays that of the end stop. The small minimum in the division covers two
// stops at the same t.
Col AtStops(const std::vector<Stop>& s, float t) {
    if (t <= s.front().t) return s.front().c;
    for (size_t i = 1; i < s.size(); ++i)
        if (t <= s[i].t) return Mix(s[i - 1].c, s[i].c, (t - s[i - 1].t) / std::max(s[i].t - s[i - 1].t, 1e-6f));
    return s.back().c;
}
Paint Solid(Col c) {
    return [=](V2) { return c; };
}
// Projects p on the line from a to b: 0 at a, 1 at b, and the same colour all along a line across
// it. The two points must differ, as the squared length between them is the divisor.
Paint Linear(V2 a, V2 b, std::vector<Stop> s) {
    return [=](V2 p) { return AtStops(s, Dot(p - a, b - a) / Dot(b - a, b - a)); };
}
Paint Linear(V2 a, V2 b, Col c0, Col c1) { return Linear(a, b, {{0, c0}, {1, c1}}); }
// t is the distance from c in units of r, so r must not be 0. From r outwards the last colour goes
// on, which is why glows painted this way end in a colour with alpha 0.
Paint Radial(V2 c, float r, std::vector<Stop> s) {
    return [=](V2 p) { return AtStops(s, Len(p - c) / r); };
}
Paint Radial(V2 c, float r, Col c0, Col c1) { return Radial(c, r, {{0, c0}, {1, c1}}); }

// ---------------------------------------------------------------- the canvas

class Canvas {
public:
    // Every picture starts fully transparent: what is not painted lets the interface show through.
    Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h, Col{0, 0, 0, 0}) {}
    int W() const { return w_; }
    int H() const { return h_; }

    void Fill(const Sdf& s, const Paint& paint, float opacity = 1) {
        // A pixel is half covered where its centre lies on the edge, and uncovered from half a
        // pixel outside; hence the reach of 0.5.
        Cover(s, paint, [](float d) { return Clamp01(0.5f - d); }, 0.5f, opacity);
    }
    void Fill(const Sdf& s, Col c, float opacity = 1) { Fill(s, Solid(c), opacity); }
    // A soft halo around the shape (glow or shadow), fading out over `radius` pixels.
    void Glow(const Sdf& s, Col c, float radius, float opacity = 1) {
        Cover(s, Solid(c), [radius](float d) {
            // The inside of the shape is painted at full strength as well, so a glow comes before
            // the fill of the same shape or it would cover it. Outside, with a radius of 9, a
            // pixel 3 away gets (1 - 3/9) squared = 0.44.
            if (d <= 0) return 1.0f;
            const float t = 1 - d / radius;
            return t > 0 ? t * t : 0.0f;
        }, radius, opacity);
    }
    void Shadow(const Sdf& s, V2 offset, float radius, float opacity) {
        // The shadow fades across the edge and not from it: full half a radius inside the moved
        // shape, one half on its edge, zero half a radius outside. That last distance is the reach
        // handed to Cover.
        Sdf moved = Move(s, offset);
        Cover(moved, Solid(Col{0, 0, 0, 1}), [radius](float d) {
            const float t = Clamp01(0.5f - d / radius);
            return t * t * (3 - 2 * t);
        }, radius * 0.5f, opacity);
    }

    std::vector<unsigned char> Rgba() const {
        std::vector<unsigned char> out(px_.size() * 4);
        for (size_t i = 0; i < px_.size(); ++i) {
            const Col& c = px_[i];
            const float a = Clamp01(c.a);
            // Storage is premultiplied but PNG wants plain colours, so each one is divided by its
            // alpha. A pixel with practically no alpha takes 0 instead of dividing by it and comes
            // out as transparent black.
            const float inv = a > 1e-6f ? 1 / a : 0;
            const float v[4] = {c.r * inv, c.g * inv, c.b * inv, a};
            // Clamped and rounded to the nearest step; a plain cast would cut off and darken
            // nearly every value by up to one step.
            for (int k = 0; k < 4; ++k) out[i * 4 + k] = static_cast<unsigned char>(std::lround(Clamp01(v[k]) * 255));
        }
        return out;
    }

private:
    // Paints the coverage of a shape. `reach` is the distance outside the shape beyond which the
    // coverage is zero: tiles of 8x8 pixels whose centre lies farther than that (with room for the
    // approximate distances of ellipses and curves) are skipped without touching their pixels.
    template <class F>
    void Cover(const Sdf& s, const Paint& paint, F coverage, float reach, float opacity) {
        constexpr int TILE = 8;
        // 0.7072 x 8 is half the diagonal of a tile, the farthest a pixel can be from its centre.
        // The factor 1.5 and the extra pixel are the room for rough distances; for a plain fill
        // the limit comes to about 10 pixels.
        const float skip = reach + TILE * 0.7072f * 1.5f + 1;
        for (int ty = 0; ty < h_; ty += TILE)
            for (int tx = 0; tx < w_; tx += TILE) {
                const V2 centre{tx + TILE * 0.5f, ty + TILE * 0.5f};
                // A shape whose distance function returns more than the true distance by a wide
                // margin would lose whole tiles here and show square holes, so new distance
                // functions should err on the small side.
                if (s(centre) > skip) continue;
                // The minimum keeps the last row and column of tiles inside a canvas whose size is
                // not a multiple of 8.
                for (int y = ty; y < std::min(ty + TILE, h_); ++y)
                    for (int x = tx; x < std::min(tx + TILE, w_); ++x) {
                        // Coverage and paint are both taken at the middle of the pixel, not at its
                        // corner.
                        const V2 p{x + 0.5f, y + 0.5f};
                        const float cov = coverage(s(p)) * opacity;
                        // Leaves before the paint is asked for, which saves evaluating a gradient
                        // for pixels outside the shape.
                        if (cov <= 0) continue;
                        const Col c = paint(p);
                        // Shape, opacity and the colour's own alpha multiply into one weight.
                        // White at half weight on an empty pixel stores {0.5, 0.5, 0.5, 0.5}, and
                        // Rgba later turns that back into white at half opacity.
                        const float a = Clamp01(c.a * cov);
                        Col& d = px_[static_cast<size_t>(y) * w_ + x];
                        d.r = c.r * a + d.r * (1 - a);
                        d.g = c.g * a + d.g * (1 - a);
                        d.b = c.b * a + d.b * (1 - a);
                        d.a = a + d.a * (1 - a);
                    }
            }
    }
    int w_, h_;
    std::vector<Col> px_;  // premultiplied
};

// A little four-pointed sparkle.
void Sparkle(Canvas& cv, V2 c, float r, Col col) {
    // The halo starts from a core much smaller than the star, so it looks like light from the
    // middle; the star itself is always white and `col` tints just the halo.
    cv.Glow(Circle(c, r * 0.15f), WithA(col, 0.8f), r * 0.9f, 0.7f);
    cv.Fill(Star(c, 4, r, r * 0.22f), Col{1, 1, 1, 1});
}

// Deterministic pseudo-random numbers for scenery placement (same on every run and machine).
struct Hash {
    // The start value set by the caller fixes the whole sequence. Each call of Next moves it on,
    // so one call added or removed in DrawStage shifts everything that is placed after it.
    unsigned s;
    float Next() {
        // Unsigned arithmetic wraps by definition, so overflow is part of the method. The lowest 8
        // bits are dropped, and the 24 bits left fit a float exactly, which keeps the result from
        // 0 up to but never 1.
        s = s * 1664525u + 1013904223u;
        return static_cast<float>((s >> 8) & 0xFFFFFF) / 16777216.0f;
    }
};

// ---------------------------------------------------------------- grade palette

struct Grade {
    Col main, second;  // frame colours (top and bottom of the gradient)
    int glow;          // 0 none, 1 soft, 2 strong
    // At most 8, because ItemSparkles takes a place and a size for each from tables of eight.
    int sparkles;
    bool rays;
};
// Grade 0 has the same colour twice, which makes its gradient flat. The last branch serves grade
// 14 and would also take any number outside the list.
Grade GradeLook(int g) {
    switch (g) {
        case 0: return {Hex(0x7b8088), Hex(0x7b8088), 0, 0, false};
        case 1: return {Hex(0xc3ccd8), Hex(0x8f9aa8), 0, 0, false};
        case 2: return {Hex(0xd8924e), Hex(0x9a5a28), 0, 0, false};
        case 3: return {Hex(0x6aa8f5), Hex(0x3a6fc4), 0, 0, false};
        case 4: return {Hex(0xb57cf0), Hex(0x7a3fc6), 0, 0, false};
        case 5: return {Hex(0xffe07a), Hex(0xe0a21c), 0, 0, false};
        case 6: return {Hex(0xffc04d), Hex(0xf07a10), 1, 0, false};
        case 7: return {Hex(0xff8a4a), Hex(0xe0301c), 1, 1, false};
        case 8: return {Hex(0x7cf0a8), Hex(0x1fb060), 1, 1, false};
        case 9: return {Hex(0x4fe0b4), Hex(0x0a8a66), 1, 2, false};
        case 10: return {Hex(0x8af0ff), Hex(0x10a8d8), 2, 3, false};
        case 11: return {Hex(0x7cc8ff), Hex(0x7a5cf0), 2, 4, false};
        case 12: return {Hex(0xff7a6a), Hex(0xd81028), 2, 5, true};
        case 13: return {Hex(0xff6ab0), Hex(0x8a2ae0), 2, 6, true};
        default: return {Hex(0xfff0a0), Hex(0xff40c0), 2, 8, true};
    }
}

// The frame and panel of an item icon.
void ItemFrame(Canvas& cv, int g) {
    // The layers go on from back to front: shadow, glow, rim, bevel, dark line, panel, rays, light
    // behind the item, gloss, studs. The canvas has no depth, so a changed order changes what
    // covers what.
    const Grade look = GradeLook(g);
    const V2 c{64, 64};
    // Half sizes of 56 and 49 around the middle give a frame from 8 to 120 and a rim 7 pixels
    // wide; the 8 pixels outside are the room for the glow, whose radius is 9 at the strongest.
    Sdf outer = RoundRect(c, {56, 56}, 22);
    Sdf inner = RoundRect(c, {49, 49}, 16);
    cv.Shadow(outer, {0, 3}, 6, 0.45f);
    if (look.glow) cv.Glow(outer, look.main, look.glow == 2 ? 9.0f : 6.0f, look.glow == 2 ? 0.9f : 0.6f);
    if (g == 14) {
        // The prismatic rim: the hue turns around the frame.
        cv.Fill(outer, [c](V2 p) {
            // atan2 runs from -PI to PI, which after the division is a hue from -0.5 to 0.5. Hsv
            // wraps it, so the colours close without a seam where the angle jumps.
            const float a = std::atan2(p.y - c.y, p.x - c.x);
            return Lighter(Hsv(a / (2 * PI), 0.75f, 1), 0.15f);
        });
    } else {
        cv.Fill(outer, Linear({64, 8}, {64, 120}, look.main, look.second));
    }
    // A thin light bevel on the top of the rim and a dark line between rim and panel.
    cv.Fill(Stroke(RoundRect(c, {55, 55}, 21), 1.5f), Linear({64, 8}, {64, 64}, Col{1, 1, 1, 0.55f}, Col{1, 1, 1, 0}));
    // A darker copy 1.5 pixels larger goes under the panel; what the panel does not cover is the
    // dark line.
    cv.Fill(Grow(inner, 1.5f), Col{0, 0, 0, 0.45f});
    // The outer and the middle tone of the panel. Both come from the grade's own colours, mostly
    // darkened, so that items stand out; grade 14 has a black and gold pair of its own, and grade
    // 0 is overridden with greys just below.
    Col deep = g == 14 ? Hex(0x1a1206) : Mix(Darker(look.second, 0.72f), Hex(0x141824), 0.35f);
    Col lit = g == 14 ? Hex(0x5a4010) : Mix(Darker(look.main, 0.35f), Hex(0x30384a), 0.3f);
    if (g == 0) {
        deep = Hex(0x2a2d33);
        lit = Hex(0x464a52);
    }
    cv.Fill(inner, Radial({64, 50}, 70, lit, deep));
    if (look.rays) {
        // Twelve wedges, 30 degrees apart and turned by 15 so that none points straight up. Each
        // is 14 pixels wide at 64 from the centre, is clipped to the panel, and has faded out at
        // 58.
        for (int i = 0; i < 12; ++i) {
            const float a = 2 * PI * i / 12 + PI / 12;
            Sdf ray = Polygon({c, c + Rot({64, -7}, a), c + Rot({64, 7}, a)});
            cv.Fill(Inter(ray, inner), Radial(c, 58, WithA(look.main, 0.45f), WithA(look.main, 0)));
        }
    }
    // A pool of light behind the item, brightest in the middle. Its gradient ends on the same 46
    // pixels as its circle, so no edge shows.
    if (g >= 5) cv.Fill(Inter(inner, Circle(c, 46)), Radial(c, 46, WithA(Lighter(look.main, 0.3f), 0.35f), WithA(look.main, 0)));
    // A gloss over the top half of the panel.
    cv.Fill(Inter(inner, Ellipse({64, 22}, 60, 26)), Linear({64, 0}, {64, 48}, Col{1, 1, 1, 0.14f}, Col{1, 1, 1, 0}));
    // Corner studs from A up.
    if (g >= 4) {
        for (V2 s : {V2{19, 19}, V2{109, 19}, V2{19, 109}, V2{109, 109}}) {
            cv.Fill(Circle(s, 3.2f), Radial(s + V2{-1, -1}, 4, Hex(0xfff6d0), Hex(0xc08a20)));
        }
    }
}

// Called after the item is drawn, so that sparkles lie on top. The first places are the largest
// and the most used: grade 7 has just the one at the top left, grade 14 all eight.
void ItemSparkles(Canvas& cv, int g) {
    const Grade look = GradeLook(g);
    static const V2 spots[8] = {{30, 30}, {100, 96}, {98, 32}, {28, 98}, {64, 20}, {108, 64}, {20, 62}, {64, 108}};
    static const float sizes[8] = {9, 7, 6, 6, 5, 5, 4.5f, 4.5f};
    for (int i = 0; i < look.sparkles; ++i) Sparkle(cv, spots[i], sizes[i], Lighter(look.main, 0.4f));
}

// Metal colours of the item silhouettes, by grade.
struct Metal {
    Col light, dark;
};
// Five steps: wood up to grade 1, steel to 4, polished to 7, then metal tinted with the grade's
// own colours, paler up to 11 and stronger from 12.
Metal BladeMetal(int g) {
    if (g <= 1) return {Hex(0xc9a57a), Hex(0x7a5232)};    // wood / worn
    if (g <= 4) return {Hex(0xf0f4f8), Hex(0x8a96a6)};    // steel
    if (g <= 7) return {Hex(0xfafcff), Hex(0x9aaabb)};    // polished
    if (g <= 11) return {Lighter(GradeLook(g).main, 0.75f), Darker(GradeLook(g).second, 0.1f)};
    return {Lighter(GradeLook(g).main, 0.6f), GradeLook(g).second};
}
Col Gold() { return Hex(0xf5c542); }
Col GoldDark() { return Hex(0x9a6410); }
// Brown, silver, then gold from grade 4. TrimDark must change at the same grades, since the two
// are the ends of one gradient.
Col Trim(int g) { return g >= 4 ? Gold() : (g >= 2 ? Hex(0xb0b8c4) : Hex(0x8a6a48)); }
Col TrimDark(int g) { return g >= 4 ? GoldDark() : (g >= 2 ? Hex(0x5a6270) : Hex(0x4a3420)); }

void Gem(Canvas& cv, V2 c, float r, Col col) {
    // Halo, stone, then highlight. The light end of the gradient and the white spot both sit up
    // and to the left of the middle, which makes the light seem to come from there.
    cv.Glow(Circle(c, r), WithA(col, 0.8f), r * 1.3f, 0.5f);
    cv.Fill(RegularPoly(c, 6, r * 1.1f, 0), Radial(c + V2{-r * 0.3f, -r * 0.4f}, r * 1.6f, Lighter(col, 0.7f), Darker(col, 0.35f)));
    cv.Fill(Circle(c + V2{-r * 0.35f, -r * 0.35f}, r * 0.28f), Col{1, 1, 1, 0.85f});
}

// ---------------------------------------------------------------- item silhouettes

// What the weapon of a sword grade is (the weapon list: a spear, two axes, two staves, a hammer and
// a katana among the swords); its icon shows that weapon.
enum class WeaponKind { Sword, Spear, Axe, Staff, Hammer, Katana };
// Grades that are not listed are swords: 0, 1, 3, 7, 8, 10, 12 and 14. A grade moved here changes
// the weapon on its icon and with it the drawing function that DrawSword picks.
WeaponKind WeaponKindOf(int g) {
    switch (g) {
        case 2: return WeaponKind::Spear;
        case 4:
        case 13: return WeaponKind::Axe;
        case 5:
        case 11: return WeaponKind::Staff;
        case 6: return WeaponKind::Hammer;
        case 9: return WeaponKind::Katana;
        default: return WeaponKind::Sword;
    }
}

// A weapon on a shaft (spear, axe, staff, hammer), turned as the swords are: its head to the top right.
void DrawPoleWeapon(Canvas& cv, int g, WeaponKind kind) {
    const Grade look = GradeLook(g);
    const Metal m = BladeMetal(g);
    const V2 c{64, 64};
    const float turn = PI / 4;
    const float k = 1.16f;
    // T places a shape drawn upright in the local frame; R does the same for a point, which
    // gradients need. R takes an offset from the centre, not a position: R({0, 30}) is where the
    // local point {64, 94} lands.
    auto T = [&](Sdf sdf) { return Transform(sdf, c, turn, k); };
    auto R = [&](V2 v) { return c + Rot(v * k, turn); };
    const Col wood = g >= 10 ? Hex(0x4a2a3a) : Hex(0x7a5232), woodDark = g >= 10 ? Hex(0x2a1420) : Hex(0x4a3020);
    // The shaft begins inside the head, not below it. The head is painted later and covers the
    // overlap, so no gap can show between the two.
    const float shaftTop = kind == WeaponKind::Spear ? 30.0f : kind == WeaponKind::Staff ? 30.0f : 24.0f;
    Sdf shaft = T(Capsule({64, shaftTop}, {64, 110}, kind == WeaponKind::Hammer ? 3.6f : 3.1f));
    Sdf head;
    switch (kind) {
        case WeaponKind::Spear:
            head = T(Union(Polygon({{64, 8}, {71.5f, 24}, {64, 36}, {56.5f, 24}}), RoundRect({64, 37}, {6, 2.2f}, 1.5f)));
            break;
        case WeaponKind::Axe: {
            Sdf blade = Polygon({{66, 20}, {86, 10}, {94, 30}, {86, 50}, {66, 40}});
            // Grades 4 and 13 are the axes, so the plain one gets the spike and the top one the
            // second blade.
            if (g >= 12) blade = Union(blade, Polygon({{62, 22}, {44, 16}, {48, 30}, {44, 44}, {62, 38}}));   // a double bit
            else blade = Union(blade, Polygon({{62, 26}, {50, 30}, {62, 34}}));                               // a back spike
            head = T(Union(blade, RoundRect({64, 30}, {4.5f, 11}, 2)));
            break;
        }
        case WeaponKind::Hammer:
            head = T(Union(RoundRect({64, 24}, {21, 11}, 3), RoundRect({64, 38}, {5, 4}, 1.5f)));
            break;
        case WeaponKind::Staff:
        // Sharing the staff's branch with every other kind makes sure that `head` is set: calling
        // an empty std::function would throw.
        default:
            head = T(Union(Circle({64, 19}, 10.5f), Union(Taper({64, 32}, {53, 14}, 2.6f, 1.2f), Taper({64, 32}, {75, 14}, 2.6f, 1.2f))));
            break;
    }
    // Shadow and outline are taken from the joined shape, so no dark line runs where the shaft
    // enters the head.
    Sdf all = Union(shaft, head);
    cv.Shadow(all, {3, 5}, 6, 0.55f);
    if (g >= 8) cv.Glow(head, WithA(look.main, 1), g >= 12 ? 10.0f : 7.0f, 0.75f);
    cv.Fill(Grow(all, 1.6f), Darker(kind == WeaponKind::Staff ? woodDark : m.dark, 0.6f));
    cv.Fill(shaft, Linear(R({-4, 0}), R({4, 0}), Lighter(wood, 0.25f), woodDark));
    // Three slanted bindings on the grip, 5 apart along the shaft.
    for (int i = 0; i < 3; ++i) cv.Fill(T(Capsule({61, 92.5f + i * 5}, {67, 94.5f + i * 5}, 0.9f)), Col{0, 0, 0, 0.35f});
    if (kind == WeaponKind::Staff) {
        // The lower staff, grade 5, has a fixed blue orb; from 8 up the orb takes the colour of
        // the frame.
        const Col orb = g >= 8 ? look.main : Hex(0x4aa8ff);
        cv.Fill(head, Linear(R({0, 0}), R({0, 34}), Lighter(Trim(g), 0.2f), TrimDark(g)));
        cv.Glow(T(Circle({64, 19}, 8)), WithA(orb, 0.9f), 9.0f, 0.7f);
        cv.Fill(T(Circle({64, 19}, 8)), Radial(R({-3, 15}), 12, Lighter(orb, 0.75f), Darker(orb, 0.3f)));
        cv.Fill(T(Circle({61, 16}, 2.4f)), Col{1, 1, 1, 0.85f});
    } else {
        cv.Fill(head, Linear(R({-10, 20}), R({14, 30}), {{0, m.light}, {0.5f, Lighter(m.light, 0.3f)}, {0.52f, m.dark}, {1, Darker(m.dark, 0.2f)}}));
        if (g >= 5) Gem(cv, R({0, 30}), 3.6f, g >= 8 ? look.main : Hex(0xe0283c));
    }
}

// A katana: a slim, slightly curved blade, a round guard and a long wrapped grip.
void DrawKatana(Canvas& cv, int g) {
    const Grade look = GradeLook(g);
    const Metal m = BladeMetal(g);
    const V2 c{64, 64};
    const float turn = PI / 4;
    const float k = 1.16f;
    auto T = [&](Sdf sdf) { return Transform(sdf, c, turn, k); };
    auto R = [&](V2 v) { return c + Rot(v * k, turn); };
    // The curve comes from the corner points: the tip stands at x = 68, right of the middle, while
    // the foot of the blade is centred at 64.5 on the guard.
    Sdf blade = T(Polygon({{68, 10}, {70.5f, 24}, {69.5f, 50}, {67.5f, 74}, {61.5f, 74}, {62.5f, 50}, {63.5f, 26}}));
    Sdf guard = T(Ellipse({64, 77}, 9, 3.2f));
    Sdf grip = T(RoundRect({64, 94}, {3.4f, 15}, 2.5f));
    Sdf all = Union({blade, guard, grip});
    cv.Shadow(all, {3, 5}, 6, 0.55f);
    // WeaponKindOf sends grade 9 here, so the glow is on for the katana as it stands; the test
    // matters if the table changes.
    if (g >= 8) cv.Glow(blade, WithA(look.main, 1), 7.0f, 0.75f);
    cv.Fill(Grow(all, 1.6f), Darker(m.dark, 0.6f));
    cv.Fill(blade, Linear(R({-6, 0}), R({6, 0}), {{0, m.light}, {0.5f, Lighter(m.light, 0.3f)}, {0.52f, m.dark}, {1, Darker(m.dark, 0.2f)}}));
    cv.Fill(T(Capsule({65.5f, 30}, {64.8f, 70}, 0.8f)), WithA(Lighter(m.light, 0.6f), 0.8f));
    cv.Fill(guard, Linear(R({0, 74}), R({0, 80}), Lighter(Gold(), 0.2f), GoldDark()));
    cv.Fill(grip, Hex(0x1e1e2a));
    // Five small triangles, 5 apart, stand for the wrapping and leave the dark grip visible
    // between them.
    for (int i = 0; i < 5; ++i) cv.Fill(T(Polygon({{61, 82.0f + i * 5}, {67, 85.0f + i * 5}, {61, 86.0f + i * 5}})), WithA(Hex(0xd8d0c0), 0.8f));
}

void DrawSword(Canvas& cv, int g) {
    // The sword grades leave the switch and go on below; other weapons are drawn by their own
    // function, which ends this one. The item table in main thus needs a single entry for all
    // weapons.
    switch (const WeaponKind kind = WeaponKindOf(g)) {
        case WeaponKind::Sword: break;
        case WeaponKind::Katana: DrawKatana(cv, g); return;
        default: DrawPoleWeapon(cv, g, kind); return;
    }
    const Grade look = GradeLook(g);
    const Metal m = BladeMetal(g);
    const V2 c{64, 64};
    const float turn = PI / 4;  // blade to the top right
    const float k = 1.16f;  // the sword is drawn a little larger than its local frame
    auto T = [&](Sdf s) { return Transform(s, c, turn, k); };
    auto R = [&](V2 v) { return c + Rot(v * k, turn); };
    // Local frame: blade along -y, guard at y = 78.
    const float tipY = g >= 8 ? 14.0f : 18.0f;
    // Half the width of the blade. It is reached 16 below the tip and narrows to 85 percent at the
    // guard, so with 7.5 the blade is 15 wide at the shoulder and about 12.8 at its foot.
    const float bladeW = g <= 1 ? 6.5f : (g >= 12 ? 9.5f : 7.5f);
    Sdf blade = T(Polygon({{64, tipY}, {64 + bladeW, tipY + 16}, {64 + bladeW * 0.85f, 78}, {64 - bladeW * 0.85f, 78}, {64 - bladeW, tipY + 16}}));
    if (g >= 12) {
        // Serrated back edges for the top swords.
        std::vector<Sdf> teeth;
        // Three teeth on each edge, at y = 40, 51 and 62, standing out 6 pixels. They are joined
        // to the blade before the outline, the glow and the metal are painted, so all of these
        // follow them.
        for (int i = 0; i < 3; ++i) {
            const float y = 40 + i * 11;
            teeth.push_back(T(Polygon({{64 + bladeW * 0.8f, y}, {64 + bladeW + 6, y + 2}, {64 + bladeW * 0.8f, y + 8}})));
            teeth.push_back(T(Polygon({{64 - bladeW * 0.8f, y}, {64 - bladeW - 6, y + 2}, {64 - bladeW * 0.8f, y + 8}})));
        }
        blade = Union(blade, Union(teeth));
    }
    const float guardHalf = g <= 1 ? 11.0f : (g >= 9 ? 21.0f : 16.0f);
    // From grade 6 the guard is two arms whose ends rise 8 towards the blade; below that it is a
    // plain bar. Its half length grows from 11 to 21 with the grade.
    Sdf guard = g >= 6 ? T(Union(Taper({64, 80}, {64 - guardHalf, 72}, 4.5f, 2.5f), Taper({64, 80}, {64 + guardHalf, 72}, 4.5f, 2.5f)))
                       : T(RoundRect({64, 80}, {guardHalf, 3.8f}, 3));
    Sdf grip = T(RoundRect({64, 93}, {3.6f, 11}, 2.5f));
    Sdf pommel = g >= 6 ? T(RegularPoly({64, 107}, 4, 6.5f)) : T(Circle({64, 106}, 5));
    // Every part must be in this union to get the shadow and the dark outline.
    Sdf all = Union({blade, guard, grip, pommel});

    cv.Shadow(all, {3, 5}, 6, 0.55f);
    if (g >= 8) cv.Glow(blade, WithA(look.main, 1), g >= 12 ? 10.0f : 7.0f, 0.75f);
    cv.Fill(Grow(all, 1.6f), Darker(m.dark, 0.6f));  // outline
    // Blade: two tones split along its ridge, light on one side.
    cv.Fill(blade, Linear(R({-8, 0}), R({8, 0}), {{0, m.light}, {0.5f, Lighter(m.light, 0.3f)}, {0.52f, m.dark}, {1, Darker(m.dark, 0.2f)}}));
    if (g >= 2) cv.Fill(T(Capsule({64, tipY + 12}, {64, 74}, 0.9f)), WithA(Lighter(m.light, 0.6f), 0.8f));
    if (g >= 10) cv.Fill(T(Capsule({64, tipY + 18}, {64, 70}, 2.2f)), WithA(Lighter(look.main, 0.5f), 0.6f));
    const Col tr = Trim(g), trd = TrimDark(g);
    // The gradient runs from local y = 76 to 84, which is the height of the guard around its
    // middle at 80.
    cv.Fill(guard, Linear(R({0, 12}), R({0, 20}), Lighter(tr, 0.25f), trd));
    cv.Fill(grip, g <= 1 ? Hex(0x5a3a22) : (g >= 6 ? Hex(0x5a1a2a) : Hex(0x3a2a22)));
    for (int i = 0; i < 4; ++i) cv.Fill(T(Capsule({61, 86.5f + i * 4.5f}, {67, 88.5f + i * 4.5f}, 0.8f)), Col{0, 0, 0, 0.35f});
    cv.Fill(pommel, Radial(R({-2, 40}), 8, Lighter(tr, 0.45f), trd));
    // R({0, 16}) is the local point {64, 80}, the middle of the guard. Grades 5 to 7 carry a red
    // stone, higher ones a stone in the colour of the frame.
    if (g >= 5) Gem(cv, R({0, 16}), g >= 10 ? 4.6f : 3.8f, g >= 8 ? look.main : Hex(0xe0283c));
}

void DrawArmor(Canvas& cv, int g) {
    const Grade look = GradeLook(g);
    // Armour does not use the wooden metal, so the lowest two grades are lifted to 2 for this
    // lookup. What is taken from it is the colour of the rivets on grades 2 and 3.
    const Metal m = BladeMetal(std::max(g, 2));
    const Col base = g <= 1 ? Hex(0x9a7048) : (g <= 4 ? Hex(0xb4c0cc) : Lighter(look.main, g >= 8 ? 0.35f : 0.5f));
    const Col shade = g <= 1 ? Hex(0x5a3a20) : (g <= 4 ? Hex(0x5e6a7a) : Darker(look.second, 0.25f));
    Sdf torso = Polygon({{40, 36}, {52, 31}, {64, 38}, {76, 31}, {88, 36}, {90, 62}, {84, 96}, {64, 104}, {44, 96}, {38, 62}});
    Sdf neck = Ellipse({64, 30}, 11, 7);
    // The neck is cut out before the parts are joined, so the shadow, the outline and the gold
    // trim all follow the opening.
    torso = Cut(torso, neck);
    Sdf pauldrons = Union(Ellipse({37, 45}, 13, 10, -0.5f), Ellipse({91, 45}, 13, 10, 0.5f));
    Sdf spikes = Union(Polygon({{28, 42}, {20, 26}, {38, 36}}), Polygon({{100, 42}, {108, 26}, {90, 36}}));
    // The spikes of grade 9 and up have to be in the union for the outline; their own gold fill
    // comes after it.
    Sdf all = g >= 9 ? Union({torso, pauldrons, spikes}) : Union(torso, pauldrons);
    cv.Shadow(all, {2, 5}, 6, 0.55f);
    if (g >= 8) cv.Glow(all, look.main, 7, 0.6f);
    cv.Fill(Grow(all, 1.6f), Darker(shade, 0.6f));
    if (g >= 9) cv.Fill(spikes, Linear({64, 20}, {64, 40}, Lighter(Gold(), 0.3f), GoldDark()));
    cv.Fill(torso, Linear({40, 40}, {90, 100}, {{0, Lighter(base, 0.35f)}, {0.55f, base}, {1, shade}}));
    // Chest plates: a ridge down the middle and two pectoral curves.
    cv.Fill(Capsule({64, 42}, {64, 98}, 1.2f), Col{0, 0, 0, 0.28f});
    cv.Fill(Stroke(Ellipse({53, 56}, 12, 9), 1.6f), Col{0, 0, 0, 0.22f});
    cv.Fill(Stroke(Ellipse({75, 56}, 12, 9), 1.6f), Col{0, 0, 0, 0.22f});
    cv.Fill(Inter(torso, Ellipse({52, 50}, 9, 5, -0.3f)), Col{1, 1, 1, 0.25f});
    // Belt with a buckle.
    Sdf belt = Inter(torso, RoundRect({64, 82}, {30, 4.5f}, 2));
    cv.Fill(belt, g >= 4 ? Hex(0x4a2a1a) : Hex(0x3a2a20));
    cv.Fill(RoundRect({64, 82}, {5.5f, 5}, 1.5f), Trim(g));
    // Painted after the torso and the belt, so the shoulder pieces lie over the chest.
    cv.Fill(pauldrons, Radial({50, 30}, 70, Lighter(base, 0.4f), shade));
    if (g >= 4) {
        // The torso is shrunk by 2.5 and its edge stroked 2.2 wide, so the gold line runs from 1.4
        // to 3.6 pixels inside the real edge and never crosses the dark outline.
        cv.Fill(Stroke(Grow(torso, -2.5f), 2.2f), Linear({64, 30}, {64, 104}, Lighter(Gold(), 0.3f), GoldDark()));
        cv.Fill(Stroke(Grow(pauldrons, -2), 2), Gold());
    } else if (g >= 2) {
        for (V2 r : {V2{46, 44}, V2{82, 44}, V2{48, 92}, V2{80, 92}}) cv.Fill(Circle(r, 1.8f), m.light);
    }
    // Grades from 6 up wear a crest with a stone in the grade's colour. Grade 5 has a single blue
    // stone in nearly the same place, and lower ones have none.
    if (g >= 6) {
        // A crest on the chest.
        Sdf crest = Polygon({{64, 50}, {72, 54}, {70, 66}, {64, 71}, {58, 66}, {56, 54}});
        cv.Fill(Grow(crest, 1.2f), GoldDark());
        cv.Fill(crest, Linear({64, 50}, {64, 71}, Lighter(Gold(), 0.4f), Gold()));
        Gem(cv, {64, 59}, 3.6f, look.main);
    } else if (g >= 5) {
        Gem(cv, {64, 60}, 3.8f, Hex(0x3a8af0));
    }
}

void DrawAccessory(Canvas& cv, int g) {
    const Grade look = GradeLook(g);
    const V2 pc{64, 76};  // the pendant
    // The chain: an arc over the top.
    std::vector<V2> arc;
    for (int i = 0; i <= 24; ++i) {
        // The angles run from 1.08 to 1.92 PI. With y downwards 1.5 PI is the top, so this is an
        // arch, with its highest point at y = 26 and its open side below.
        const float a = PI * (1.08f + 0.84f * i / 24);
        arc.push_back({64 + 34 * std::cos(a), 66 + 40 * std::sin(a)});
    }
    Sdf chain = Polyline(arc, 1.8f);
    const Col chainCol = g <= 1 ? Hex(0x8a6a48) : (g <= 3 ? Hex(0xc0c8d4) : Gold());
    cv.Shadow(chain, {2, 4}, 5, 0.45f);
    cv.Fill(Grow(chain, 1.2f), Darker(chainCol, 0.6f));
    cv.Fill(chain, chainCol);
    if (g >= 3) {
        // Beads sit on every second point of the arc, from 1 to 23, which leaves both ends free.
        // They use the points of the chain itself and so follow any change to it.
        for (int i = 1; i < 24; i += 2) cv.Fill(Circle(arc[i], 2.4f), Radial(arc[i] + V2{-0.8f, -0.8f}, 3, Lighter(chainCol, 0.6f), Darker(chainCol, 0.3f)));
    }
    // Pendant setting and stone.
    const float r = 13 + g * 0.55f;
    // Round up to grade 4, six-sided to 8, an eight-pointed star from 9. The stone changes from
    // round to six-sided at the same grade 5, so a cut stone sits in a setting that matches or in
    // the star.
    Sdf setting = g >= 9 ? Star(pc, 8, r + 7, r + 2) : (g >= 5 ? RegularPoly(pc, 6, r + 5) : Circle(pc, r + 4));
    Sdf bail = RoundRect({64, pc.y - r - 6}, {4, 5}, 2);
    Sdf all = Union(setting, bail);
    cv.Shadow(all, {2, 5}, 6, 0.55f);
    if (g >= 8) cv.Glow(setting, look.main, 9, 0.7f);
    const Col tr = Trim(g), trd = TrimDark(g);
    cv.Fill(Grow(all, 1.5f), Darker(trd, 0.5f));
    cv.Fill(all, Radial(pc + V2{-6, -8}, r + 12, Lighter(tr, 0.4f), trd));
    // Grade 0 has a dull grey stone, and grades 1 to 4 their frame colour with 30 percent blue in
    // it, as pure frame tones would look like metal.
    const Col stone = g == 0 ? Hex(0x6a6e76) : (g <= 4 ? Mix(GradeLook(g).main, Hex(0x4a8ae0), 0.3f) : look.main);
    Sdf gemShape = g >= 5 ? RegularPoly(pc, 6, r) : Circle(pc, r);
    cv.Fill(gemShape, Radial(pc + V2{-r * 0.35f, -r * 0.4f}, r * 1.7f, {{0, Lighter(stone, 0.7f)}, {0.45f, stone}, {1, Darker(stone, 0.5f)}}));
    if (g >= 5) {
        // Facets: lines from the centre to the corners and a smaller table.
        for (int i = 0; i < 6; ++i) {
            // Same first angle and same step as RegularPoly uses, so each line ends on a corner of
            // the stone.
            const float a = -PI / 2 + 2 * PI * i / 6;
            cv.Fill(Capsule(pc, pc + V2{r * std::cos(a), r * std::sin(a)}, 0.55f), Col{1, 1, 1, 0.3f});
        }
        cv.Fill(Stroke(RegularPoly(pc, 6, r * 0.5f), 1.0f), Col{1, 1, 1, 0.35f});
    }
    cv.Fill(Ellipse(pc + V2{-r * 0.35f, -r * 0.42f}, r * 0.3f, r * 0.18f, -0.6f), Col{1, 1, 1, 0.8f});
    if (g >= 11) {
        for (int i = 0; i < 3; ++i) {
            // Three drops, 12 pixels apart, the middle one 5 lower. Their threads start just 6
            // apart at the pendant and so spread outwards.
            const V2 d = pc + V2{(i - 1) * 12.0f, r + 9 + (i == 1 ? 5 : 0)};
            cv.Fill(Capsule(pc + V2{(i - 1) * 6.0f, r + 2}, d, 0.9f), Gold());
            Gem(cv, d, 3, look.second);
        }
    }
}

// One wing: a fan of tapered feathers from the shoulder at `root`, spreading to the left (side -1)
// or right (side +1).
Sdf WingShape(V2 root, float side, int feathers, float span, float lift) {
    std::vector<Sdf> parts;
    for (int i = 0; i < feathers; ++i) {
        // t runs from 0 for the top feather to 1 for the lowest. A single feather is handled
        // apart, because the division would be 0 by 0.
        const float t = feathers == 1 ? 0 : static_cast<float>(i) / (feathers - 1);
        const float a = -0.95f + t * 1.65f;  // from up-and-out to down-and-out
        const float len = span * (1.0f - 0.42f * t);
        // `side` mirrors x and leaves y alone, so both wings match. The first feather points about
        // 54 degrees upwards at full length, the last 40 degrees downwards at 58 percent of it;
        // `lift` raises the upper tips and fades out towards the lowest.
        const V2 tip{root.x + side * len * std::cos(a), root.y + len * std::sin(a) - lift * (1 - t)};
        parts.push_back(Taper(root + V2{side * 4, t * 10}, tip, 6.5f - 1.5f * t, 2.4f));
    }
    // A rounded shoulder laid over the roots of the feathers, which would otherwise show as
    // separate stems.
    parts.push_back(Ellipse(root + V2{side * 12, -6}, 15, 10, side * -0.5f));
    return Union(parts);
}

void DrawWing(Canvas& cv, int g) {
    const Grade look = GradeLook(g);
    // Whole-number division: 4 feathers for grades 0 to 2, then one more for every three grades,
    // up to 8 from grade 12. The span grows from 40 to 51.2 pixels.
    const int feathers = 4 + g / 3;
    const Col light = g == 0 ? Hex(0xc8ccd2) : (g <= 4 ? Lighter(look.main, 0.65f) : Lighter(look.main, 0.45f));
    const Col dark = g == 0 ? Hex(0x7a808a) : Darker(look.second, 0.1f);
    Sdf left = WingShape({60, 62}, -1, feathers, 40 + g * 0.8f, 6);
    Sdf right = WingShape({68, 62}, 1, feathers, 40 + g * 0.8f, 6);
    Sdf both = Union(left, right);
    cv.Shadow(both, {2, 5}, 6, 0.5f);
    if (g >= 6) cv.Glow(both, look.main, g >= 10 ? 10.0f : 7.0f, 0.7f);
    // Outline and colour go on for both wings at once, so the single gradient is centred between
    // them and the tips are darkest on either side.
    cv.Fill(Grow(both, 1.4f), Darker(dark, 0.55f));
    cv.Fill(both, Radial({64, 60}, 52, {{0, Lighter(light, 0.5f)}, {0.6f, light}, {1, dark}}));
    // Feather lines.
    for (float side : {-1.0f, 1.0f}) {
        const V2 root{side < 0 ? 60.0f : 68.0f, 62};
        for (int i = 0; i < feathers; ++i) {
            const float t = feathers == 1 ? 0 : static_cast<float>(i) / (feathers - 1);
            // Angle, length and tip repeat the formulas of WingShape, with the span and the lift
            // of 6 that were passed to it above. A change there has to be made here too, or the
            // lines leave their feathers.
            const float a = -0.95f + t * 1.65f;
            const float len = (40 + g * 0.8f) * (1.0f - 0.42f * t);
            const V2 tip{root.x + side * len * std::cos(a), root.y + len * std::sin(a) - 6 * (1 - t)};
            // Each line covers the feather from 35 to 92 percent of its length, clear of the
            // shoulder and of the tip.
            cv.Fill(Capsule(root + (tip - root) * 0.35f, tip - (tip - root) * 0.08f, 0.6f), WithA(Darker(dark, 0.3f), 0.5f));
        }
    }
    if (g >= 4) {
        // The clasp covers the gap between the two roots, at x = 60 and 68.
        Sdf clasp = RoundRect({64, 58}, {6, 9}, 3);
        cv.Fill(Grow(clasp, 1.2f), GoldDark());
        cv.Fill(clasp, Linear({64, 49}, {64, 67}, Lighter(Gold(), 0.4f), Gold()));
        if (g >= 7) Gem(cv, {64, 58}, 3.4f, look.main);
    }
}

// ---------------------------------------------------------------- artifacts

void ArtifactFrame(Canvas& cv, Col a, Col b) {
    // Built like ItemFrame, but the rim is gold for every artifact and 6 pixels wide. The two
    // colours belong to the panel, from its middle to its edge, and the first also colours the
    // glow.
    const V2 c{64, 64};
    Sdf outer = RoundRect(c, {56, 56}, 22);
    Sdf inner = RoundRect(c, {50, 50}, 17);
    cv.Shadow(outer, {0, 3}, 6, 0.45f);
    cv.Glow(outer, a, 7, 0.6f);
    cv.Fill(outer, Linear({64, 8}, {64, 120}, Lighter(Gold(), 0.35f), GoldDark()));
    cv.Fill(Grow(inner, 1.5f), Col{0, 0, 0, 0.5f});
    cv.Fill(inner, Radial({64, 50}, 72, a, b));
    cv.Fill(Inter(inner, Ellipse({64, 22}, 60, 26)), Linear({64, 0}, {64, 48}, Col{1, 1, 1, 0.16f}, Col{1, 1, 1, 0}));
    for (V2 s : {V2{19, 19}, V2{109, 19}, V2{19, 109}, V2{109, 109}}) cv.Fill(Star(s, 4, 5, 1.6f), Hex(0xfff0b0));
}

// `n` is 0 to 3 and indexes the table directly; main names the files with n + 1.
void DrawArtifactWing(Canvas& cv, int n) {
    struct Look {
        Col bg0, bg1, light, dark;
    };
    const Look looks[4] = {
        {Hex(0x4a6a9a), Hex(0x18243a), Hex(0xffffff), Hex(0xa8b8cc)},  // feather
        {Hex(0x7a4ab0), Hex(0x241438), Hex(0xcff8ff), Hex(0xf09ad8)},  // fairy
        {Hex(0x6a1a2a), Hex(0x14060c), Hex(0x8a3a6a), Hex(0x240818)},  // demon
        {Hex(0xb04a10), Hex(0x2a0a04), Hex(0xfff07a), Hex(0xff4010)},  // phoenix
    };
    const Look& l = looks[n];
    ArtifactFrame(cv, l.bg0, l.bg1);
    // Each branch sets this shape; shadow, glow, outline and fill below then work on it without
    // knowing which wing it is.
    Sdf both;
    if (n == 1) {
        // Fairy: two pairs of rounded petals, like a butterfly.
        both = Union({Ellipse({42, 48}, 24, 15, -0.6f), Ellipse({86, 48}, 24, 15, 0.6f), Ellipse({46, 78}, 16, 11, 0.5f),
                      Ellipse({82, 78}, 16, 11, -0.5f)});
    } else if (n == 2) {
        // Demon: bat wings, a bony arm with a scalloped membrane.
        auto bat = [](float s) {
            std::vector<V2> v{{64 + s * 4, 56}, {64 + s * 20, 30}, {64 + s * 50, 22}, {64 + s * 46, 46}, {64 + s * 52, 70},
                              {64 + s * 38, 64}, {64 + s * 34, 84}, {64 + s * 22, 72}, {64 + s * 8, 80}};
            // Mirroring the points turns the direction in which they run around the outline;
            // reversing the list turns it back, so both wings have the same winding.
            if (s < 0) std::reverse(v.begin(), v.end());
            return Polygon(v);
        };
        both = Union(bat(-1), bat(1));
    } else {
        const int f = n == 0 ? 5 : 7;
        both = Union(WingShape({60, 62}, -1, f, 44, 8), WingShape({68, 62}, 1, f, 44, 8));
    }
    cv.Shadow(both, {2, 5}, 6, 0.55f);
    // The demon's dark tone is almost black and would not show as light, so its glow has a red of
    // its own. The phoenix gets the widest one.
    cv.Glow(both, n == 2 ? Hex(0xff2050) : l.dark, n == 3 ? 11.0f : 7.0f, n == 1 ? 0.5f : 0.75f);
    cv.Fill(Grow(both, 1.4f), Darker(l.dark, 0.6f));
    if (n == 3) {
        cv.Fill(both, Radial({64, 66}, 52, {{0, Hex(0xffffe0)}, {0.35f, l.light}, {0.7f, Hex(0xff9a20)}, {1, l.dark}}));
    } else if (n == 1) {
        // Not fully opaque: the outline tone beneath shines through a little and makes the petals
        // look thin.
        cv.Fill(both, Radial({64, 60}, 40, WithA(l.light, 0.95f), WithA(l.dark, 0.85f)));
        for (V2 s : {V2{36, 44}, V2{92, 44}, V2{46, 80}, V2{82, 80}}) cv.Fill(Circle(s, 4), Col{1, 1, 1, 0.6f});
    } else {
        cv.Fill(both, Radial({64, 56}, 56, l.light, l.dark));
    }
    if (n == 2) {
        for (float s : {-1.0f, 1.0f}) {
            // The bones run through corner points of the `bat` outline above, the arm along its
            // upper edge and two fingers down to the notches of the membrane. If a corner moves
            // there, it must move here.
            cv.Fill(Polyline({{64 + s * 4, 56}, {64 + s * 20, 30}, {64 + s * 50, 22}}, 1.8f), Hex(0x1a0610));
            cv.Fill(Capsule({64 + s * 20, 30}, {64 + s * 38, 64}, 1.1f), Hex(0x1a0610));
            cv.Fill(Capsule({64 + s * 20, 30}, {64 + s * 22, 72}, 1.1f), Hex(0x1a0610));
            cv.Fill(Polygon({{64 + s * 48, 24}, {64 + s * 56, 14}, {64 + s * 52, 26}}), Hex(0xd8c8b0));
        }
    }
    if (n == 3) {
        for (int i = 0; i < 5; ++i) Sparkle(cv, {24.0f + i * 20, 96 - (i % 2) * 8.0f}, 4, Hex(0xffd040));
    }
    if (n == 1) {
        for (V2 s : {V2{26, 28}, V2{104, 30}, V2{64, 98}}) Sparkle(cv, s, 6, Hex(0xfff0ff));
    }
    // A slim body painted last, over the place where the two wings meet.
    cv.Fill(Ellipse({64, 60}, 5, 12), Darker(l.dark, 0.3f));
}

// `n` is 0 to 3 and picks both the panel colours and the branch; the last branch takes whatever is
// not 0, 1 or 2. Each animal is built as one body shape for shadow and outline, with its details
// painted over it.
void DrawPet(Canvas& cv, int n) {
    const Col bgs[4][2] = {{Hex(0x4a9a5a), Hex(0x102a18)}, {Hex(0x4a6a9a), Hex(0x101a30)}, {Hex(0x8a7a5a), Hex(0x241c10)}, {Hex(0xb0402a), Hex(0x2a0806)}};
    ArtifactFrame(cv, bgs[n][0], bgs[n][1]);
    // White, then the iris a little below the middle, then a glint to the upper left. All sizes
    // follow r, so eyes of any size look alike.
    auto Eye = [&](V2 p, float r, Col iris) {
        cv.Fill(Circle(p, r), Col{1, 1, 1, 1});
        cv.Fill(Circle(p + V2{0, r * 0.15f}, r * 0.6f), iris);
        cv.Fill(Circle(p + V2{-r * 0.25f, -r * 0.2f}, r * 0.25f), Col{1, 1, 1, 1});
    };
    if (n == 0) {  // Slime: a glossy green drop with big eyes.
        Sdf body = Union(Ellipse({64, 80}, 36, 24), Ellipse({64, 60}, 22, 26));
        body = Union(body, Polygon({{56, 40}, {64, 24}, {72, 40}}));
        cv.Shadow(body, {2, 5}, 6, 0.5f);
        cv.Fill(Grow(body, 1.6f), Hex(0x0a4a1a));
        cv.Fill(body, Radial({52, 54}, 60, {{0, Hex(0xc8ffb0)}, {0.4f, Hex(0x5ad05a)}, {1, Hex(0x16803a)}}));
        cv.Fill(Ellipse({50, 50}, 8, 5, -0.6f), Col{1, 1, 1, 0.75f});
        Eye({52, 74}, 7, Hex(0x14301a));
        Eye({76, 74}, 7, Hex(0x14301a));
        // The box keeps the lowest 4 pixels of the circle, from y = 87 to 91; stroking that sliver
        // draws a small smiling mouth.
        cv.Fill(Stroke(Inter(Circle({64, 84}, 7), RoundRect({64, 91}, {8, 4}, 1)), 2), Hex(0x0a4a1a));
        cv.Fill(Ellipse({44, 86}, 5, 3), Hex(0xff8aa0, 0.6f));
        cv.Fill(Ellipse({84, 86}, 5, 3), Hex(0xff8aa0, 0.6f));
    } else if (n == 1) {  // Wolf: a grey head with pointed ears and a pale muzzle.
        Sdf ears = Union(Polygon({{36, 52}, {40, 18}, {58, 40}}), Polygon({{92, 52}, {88, 18}, {70, 40}}));
        // The ears are part of the head, so one outline and one gradient run over both; their pink
        // insides are laid on afterwards.
        Sdf head = Union({Polygon({{34, 56}, {48, 36}, {80, 36}, {94, 56}, {88, 82}, {64, 104}, {40, 82}}), ears});
        cv.Shadow(head, {2, 5}, 6, 0.5f);
        cv.Fill(Grow(head, 1.6f), Hex(0x1a2230));
        cv.Fill(head, Linear({64, 30}, {64, 104}, Hex(0xa8b4c4), Hex(0x56627a)));
        cv.Fill(Union(Polygon({{40, 46}, {42, 26}, {53, 40}}), Polygon({{88, 46}, {86, 26}, {75, 40}})), Hex(0xd89aa8));
        cv.Fill(Polygon({{50, 72}, {64, 62}, {78, 72}, {72, 96}, {64, 102}, {56, 96}}), Hex(0xe8eef4));
        cv.Fill(Ellipse({64, 78}, 6, 4), Hex(0x1a1a22));
        // s mirrors each eye around x = 64, so the two halves of the face cannot drift apart.
        for (float s : {-1.0f, 1.0f}) {
            cv.Fill(Polygon({{64 + s * 8, 58}, {64 + s * 22, 52}, {64 + s * 20, 60}}), Hex(0xffd040));
            cv.Fill(Circle({64 + s * 16, 56.5f}, 1.7f), Hex(0x101010));
        }
        cv.Fill(Polyline({{56, 90}, {64, 94}, {72, 90}}, 1.2f), Hex(0x3a3a44));
    } else if (n == 2) {  // Golem: a blocky stone head with glowing eyes and moss.
        Sdf head = Union(RoundRect({64, 64}, {32, 30}, 6), RoundRect({64, 96}, {22, 8}, 3));
        cv.Shadow(head, {2, 5}, 6, 0.55f);
        cv.Fill(Grow(head, 1.6f), Hex(0x221a10));
        cv.Fill(head, Linear({40, 34}, {90, 104}, Hex(0xb8a888), Hex(0x5a4c36)));
        cv.Fill(Polyline({{40, 50}, {52, 58}, {48, 72}}, 1.0f), Col{0, 0, 0, 0.35f});
        cv.Fill(Polyline({{88, 80}, {78, 74}, {82, 62}}, 1.0f), Col{0, 0, 0, 0.35f});
        cv.Fill(RoundRect({64, 52}, {28, 4}, 2), Col{0, 0, 0, 0.35f});
        for (float s : {-1.0f, 1.0f}) {
            Sdf eye = RoundRect({64 + s * 14, 64}, {7, 4}, 2);
            // The light goes on before the eye, so it spills over the stone while the eye itself
            // stays pale and sharp.
            cv.Glow(eye, Hex(0x40e0ff), 9, 0.9f);
            cv.Fill(eye, Hex(0xd0faff));
        }
        cv.Fill(RoundRect({64, 94}, {14, 2.5f}, 1), Hex(0x2a2014));
        // The moss is clipped to the head. The ellipses reach above its upper edge and would
        // otherwise float over the panel.
        cv.Fill(Inter(head, Ellipse({54, 34}, 22, 8)), Hex(0x5aa04a));
        cv.Fill(Inter(head, Ellipse({84, 36}, 10, 5)), Hex(0x4a8a3a));
    } else {  // Dragon: a red horned head with a yellow eye and a fiery glow.
        Sdf horns = Union(Taper({48, 42}, {30, 14}, 5, 1.2f), Taper({80, 42}, {98, 14}, 5, 1.2f));
        Sdf head = Union({Ellipse({64, 58}, 28, 24), RoundRect({64, 84}, {20, 16}, 9), horns});
        cv.Glow(head, Hex(0xff7020), 9, 0.6f);
        cv.Shadow(head, {2, 5}, 6, 0.5f);
        cv.Fill(Grow(head, 1.6f), Hex(0x3a0806));
        cv.Fill(horns, Linear({64, 14}, {64, 42}, Hex(0xfff0d0), Hex(0xa08a6a)));
        // The horns belong to `head` for the glow and the outline but have been painted in their
        // own colour by now; cutting them out keeps the red off them.
        cv.Fill(Cut(head, horns), Radial({54, 48}, 64, {{0, Hex(0xff8a5a)}, {0.5f, Hex(0xd8301a)}, {1, Hex(0x6a0c08)}}));
        cv.Fill(Inter(head, RoundRect({64, 90}, {16, 9}, 6)), Hex(0xf0b060));
        for (int i = 0; i < 3; ++i) cv.Fill(Capsule({54, 86.0f + i * 4}, {74, 86.0f + i * 4}, 0.6f), Hex(0x9a5020));
        for (float s : {-1.0f, 1.0f}) {
            cv.Fill(Polygon({{64 + s * 6, 58}, {64 + s * 24, 50}, {64 + s * 20, 62}}), Hex(0xffe040));
            cv.Fill(Ellipse({64 + s * 16, 56.5f}, 1.4f, 4), Hex(0x100404));
            cv.Fill(Circle({64 + s * 7, 76}, 2), Hex(0x3a0806));
        }
        cv.Fill(Union(Polygon({{44, 96}, {48, 104}, {52, 96}}), Polygon({{76, 96}, {80, 104}, {84, 96}})), Col{1, 1, 1, 1});
        for (int i = 0; i < 3; ++i) Sparkle(cv, {30.0f + i * 34, 108}, 4, Hex(0xffa040));
    }
}

// ---------------------------------------------------------------- buff badges

void BuffBadge(Canvas& cv, Col a, Col b) {
    // The base of every round badge: buffs, abilities and menu buttons. The golden disc reaches 54
    // pixels from the centre, a dark line starts at 49.5 and the coloured face at 48, so a picture
    // on it has 96 pixels across.
    const V2 c{64, 64};
    Sdf disc = Circle(c, 54);
    cv.Shadow(disc, {0, 3}, 6, 0.5f);
    cv.Glow(disc, a, 7, 0.5f);
    cv.Fill(disc, Linear({64, 10}, {64, 118}, Hex(0xfff0c0), Hex(0x8a6010)));
    cv.Fill(Circle(c, 49.5f), Col{0, 0, 0, 0.5f});
    cv.Fill(Circle(c, 48), Radial({64, 48}, 64, a, b));
    cv.Fill(Inter(Circle(c, 48), Ellipse({64, 26}, 44, 22)), Linear({64, 6}, {64, 48}, Col{1, 1, 1, 0.22f}, Col{1, 1, 1, 0}));
}

// The kinds are told apart by name, and any name that matches none of the first three draws the
// coin.
void DrawBuff(Canvas& cv, const std::string& kind) {
    if (kind == "fever") {
        BuffBadge(cv, Hex(0xd8401a), Hex(0x3a0804));
        Sdf flame = Polygon({{64, 18}, {80, 50}, {90, 74}, {82, 96}, {64, 104}, {46, 96}, {38, 74}, {46, 60}, {54, 66}});
        Sdf outer = Grow(flame, 2);
        cv.Glow(outer, Hex(0xffa020), 10, 0.9f);
        cv.Fill(Grow(outer, 1.2f), Hex(0x5a0a04));
        cv.Fill(outer, Linear({64, 18}, {64, 104}, Hex(0xff3a10), Hex(0xffb020)));
        // The inner flames are the same shape, scaled around a point near its foot: the foot stays
        // almost where it was while the tip drops from y = 18 to about 46, and to 72 for the core.
        Sdf mid = Transform(flame, {64, 100}, 0, 0.66f);
        cv.Fill(mid, Linear({64, 50}, {64, 104}, Hex(0xffa020), Hex(0xffe060)));
        Sdf core = Transform(flame, {64, 102}, 0, 0.36f);
        cv.Fill(core, Hex(0xfffbe0));
    } else if (kind == "atk") {
        BuffBadge(cv, Hex(0xc8281c), Hex(0x300606));
        const V2 c{64, 64};
        // The same sword twice, turned 45 degrees each way. The second is painted whole over the
        // first, its shadow and outline included, which shows which one lies in front.
        for (float turn : {PI / 4, -PI / 4}) {
            auto T = [&](Sdf s) { return Transform(s, c, turn); };
            Sdf blade = T(Polygon({{64, 18}, {71, 30}, {70, 78}, {58, 78}, {57, 30}}));
            Sdf hilt = T(Union({RoundRect({64, 80}, {15, 3.5f}, 3), RoundRect({64, 92}, {3.5f, 9}, 2), Circle({64, 104}, 5)}));
            Sdf all = Union(blade, hilt);
            cv.Shadow(all, {2, 4}, 5, 0.5f);
            cv.Fill(Grow(all, 1.6f), Hex(0x200808));
            // The ends of the gradient are turned with the sword, so the light and the dark half
            // of the blade meet along its ridge at either angle.
            cv.Fill(blade, Linear(c + Rot({-7, 0}, turn), c + Rot({7, 0}, turn), {{0, Hex(0xffffff)}, {0.5f, Hex(0xe0e8f0)}, {0.52f, Hex(0x8a9aac)}, {1, Hex(0x6a7a8c)}}));
            cv.Fill(hilt, Linear({64, 70}, {64, 110}, Hex(0xffe07a), Hex(0xa06a10)));
        }
    } else if (kind == "speed") {
        BuffBadge(cv, Hex(0x1a90e0), Hex(0x061a3a));
        Sdf bolt = Polygon({{74, 14}, {40, 70}, {60, 70}, {50, 114}, {90, 52}, {68, 52}, {82, 14}});
        cv.Glow(bolt, Hex(0x80f0ff), 10, 0.9f);
        cv.Fill(Grow(bolt, 1.6f), Hex(0x06203a));
        cv.Fill(bolt, Linear({60, 14}, {70, 114}, Hex(0xffffff), Hex(0xffe040)));
        // Three strokes of speed to the left of the bolt, each 14 lower and 3 further right than
        // the one before.
        for (int i = 0; i < 3; ++i) cv.Fill(Capsule({20.0f + i * 3, 48.0f + i * 14}, {36.0f + i * 3, 48.0f + i * 14}, 2), Col{1, 1, 1, 0.6f});
    } else {  // gold
        BuffBadge(cv, Hex(0xe0a020), Hex(0x3a2004));
        const V2 c{64, 64};
        Sdf coin = Circle(c, 33);
        cv.Shadow(coin, {2, 5}, 6, 0.55f);
        cv.Fill(Grow(coin, 1.6f), Hex(0x5a3a04));
        cv.Fill(coin, Linear({40, 30}, {90, 100}, Hex(0xfff0a0), Hex(0xc0800c)));
        cv.Fill(Stroke(Circle(c, 26), 2.5f), Hex(0xa06a08));
        cv.Fill(Circle(c, 24.5f), Linear({50, 40}, {80, 90}, Hex(0xffe070), Hex(0xe0a020)));
        // A crown on the coin's face.
        Sdf crown = Polygon({{48, 76}, {46, 52}, {56, 62}, {64, 46}, {72, 62}, {82, 52}, {80, 76}});
        // A dark copy moved by a pixel or so lies under the crown and makes it look raised from
        // the coin.
        cv.Fill(Move(crown, {1, 1.5f}), Hex(0xa06a08));
        cv.Fill(crown, Hex(0xfff6d0));
        cv.Fill(Ellipse({52, 44}, 9, 5, -0.7f), Col{1, 1, 1, 0.6f});
        Sparkle(cv, {92, 36}, 8, Hex(0xfff0a0));
        Sparkle(cv, {34, 94}, 5, Hex(0xfff0a0));
    }
}

// ---------------------------------------------------------------- ability and menu badges

// A golden arrow pointing up, the sign of a level bought.
void UpArrow(Canvas& cv, V2 c, float s) {
    // `c` is the point the arrow is built around and not quite its middle: the tip is 20 s above
    // it and the foot 18 s below. The outline keeps its 1.6 pixels at every scale, as on the other
    // figures.
    Sdf arrow = Polygon({{c.x, c.y - 20 * s}, {c.x + 16 * s, c.y - 2 * s}, {c.x + 7 * s, c.y - 2 * s}, {c.x + 7 * s, c.y + 18 * s},
                         {c.x - 7 * s, c.y + 18 * s}, {c.x - 7 * s, c.y - 2 * s}, {c.x - 16 * s, c.y - 2 * s}});
    cv.Glow(arrow, Hex(0xfff0a0), 6 * s, 0.8f);
    cv.Fill(Grow(arrow, 1.6f), Hex(0x3a2404));
    cv.Fill(arrow, Linear({c.x, c.y - 20 * s}, {c.x, c.y + 18 * s}, Hex(0xfff6c0), Hex(0x6ad040)));
}

// Any name other than the first two draws the target. "atk" here is not the "atk" of DrawBuff,
// which shows two crossed swords; the two go into files with different prefixes.
void DrawAbility(Canvas& cv, const std::string& kind) {
    const V2 c{64, 64};
    if (kind == "atk") {
        // A broad sword, point up, and the arrow of a level bought.
        BuffBadge(cv, Hex(0xd83a22), Hex(0x320806));
        // The sword stands at x = 58, left of the middle, which leaves the right side to the arrow
        // at 92.
        Sdf blade = Polygon({{58, 14}, {66, 26}, {65, 84}, {51, 84}, {50, 26}});
        Sdf guard = RoundRect({58, 86}, {19, 4.5f}, 3);
        Sdf grip = RoundRect({58, 100}, {4, 9}, 2);
        Sdf pommel = Circle({58, 112}, 5.5f);
        Sdf all = Union({blade, guard, grip, pommel});
        cv.Shadow(all, {2, 4}, 5, 0.5f);
        cv.Fill(Grow(all, 1.6f), Hex(0x200808));
        cv.Fill(blade, Linear({50, 50}, {66, 50}, {{0, Hex(0xffffff)}, {0.5f, Hex(0xe0e8f0)}, {0.52f, Hex(0x8a9aac)}, {1, Hex(0x6a7a8c)}}));
        cv.Fill(Union({guard, grip, pommel}), Linear({58, 80}, {58, 118}, Hex(0xffe07a), Hex(0xa06a10)));
        UpArrow(cv, {92, 52}, 0.9f);
    } else if (kind == "cri") {
        // A burst of a critical blow.
        BuffBadge(cv, Hex(0xf08a1a), Hex(0x3a1404));
        Sdf burst = Star(c, 10, 44, 22, -PI / 2);
        cv.Glow(burst, Hex(0xffd040), 10, 0.9f);
        cv.Fill(Grow(burst, 1.6f), Hex(0x4a1a04));
        cv.Fill(burst, Radial(c, 44, Hex(0xfffbe0), Hex(0xff6a10)));
        // Turned by PI / 10, half the step between two points of the outer star, so that the inner
        // points aim at the outer notches.
        Sdf inner = Star(c, 10, 24, 12, -PI / 2 + PI / 10);
        cv.Fill(inner, Radial(c, 24, Hex(0xffffff), Hex(0xffd040)));
        Sparkle(cv, {98, 28}, 9, Hex(0xfff0a0));
    } else {  // crirate: a target with an arrow in its eye
        BuffBadge(cv, Hex(0x7a4ae0), Hex(0x140836));
        // Radii 40, 27 and 14, the largest first: each ring covers the inside of the one before
        // and leaves a band 13 wide. White, red, white.
        for (int ring = 0; ring < 3; ++ring) {
            const float r = 40.0f - ring * 13.0f;
            cv.Fill(Circle(c, r + 1.6f), Hex(0x140820));
            cv.Fill(Circle(c, r), ring % 2 == 0 ? Linear({64, 24}, {64, 104}, Hex(0xffffff), Hex(0xc8d0e0))
                                                : Linear({64, 24}, {64, 104}, Hex(0xff5a5a), Hex(0xb01020)));
        }
        cv.Fill(Circle(c, 7), Hex(0xffe040));
        // The arrow starts near the middle and goes to the upper right; it is painted after the
        // rings and the eye so that it sticks out of them.
        Sdf shaft = Capsule({66, 62}, {104, 24}, 3);
        cv.Fill(Grow(shaft, 1.4f), Hex(0x140820));
        cv.Fill(shaft, Hex(0xf0d8a0));
        Sdf fletch = Polygon({{96, 22}, {112, 14}, {106, 30}, {100, 32}});
        cv.Fill(Grow(fletch, 1.2f), Hex(0x140820));
        cv.Fill(fletch, Hex(0x40c0ff));
    }
}

// Handles three of the menu buttons; every unknown name draws the chest. The other buttons have a
// function each and must not be asked for here.
void DrawMenu(Canvas& cv, const std::string& kind) {
    if (kind == "upgrade") {
        // Two stacked arrows over a golden plate.
        BuffBadge(cv, Hex(0x2aa860), Hex(0x042a14));
        // At scale 1.5 the tip is at y = 22 and the foot at 79, above the plate that begins at 94.
        UpArrow(cv, {64, 52}, 1.5f);
        Sdf plate = RoundRect({64, 100}, {30, 6}, 4);
        cv.Fill(Grow(plate, 1.6f), Hex(0x1a2404));
        cv.Fill(plate, Linear({64, 94}, {64, 106}, Hex(0xffe07a), Hex(0xa06a10)));
        Sparkle(cv, {96, 34}, 8, Hex(0xfff0a0));
        Sparkle(cv, {30, 46}, 5, Hex(0xfff0a0));
    } else if (kind == "myinfo") {
        // The player's portrait: a bust on a steel-blue badge under a golden star of rank.
        BuffBadge(cv, Hex(0x2a78d8), Hex(0x041a3a));
        Sdf head = Circle({64, 50}, 17);
        // The box cuts the ellipse flat at y = 114, which turns a full oval into shoulders.
        Sdf shoulders = Inter(Ellipse({64, 112}, 38, 34), RoundRect({64, 96}, {40, 18}, 2));
        Sdf bust = Union(head, shoulders);
        cv.Shadow(bust, {2, 4}, 5, 0.5f);
        cv.Fill(Grow(bust, 1.8f), Hex(0x04122a));
        cv.Fill(bust, Linear({64, 32}, {64, 112}, Hex(0xf4f8ff), Hex(0x9ab4d8)));
        Sdf star = Star({98, 32}, 5, 15, 6.5f, -PI / 2);
        cv.Glow(star, Hex(0xfff0a0), 8, 0.8f);
        cv.Fill(Grow(star, 1.4f), Hex(0x3a2404));
        cv.Fill(star, Radial({98, 32}, 15, Hex(0xfff6c0), Hex(0xf0a020)));
        Sparkle(cv, {30, 30}, 6, Hex(0xfff0a0));
    } else {  // gacha: a treasure chest bursting with light
        BuffBadge(cv, Hex(0x9a4ae0), Hex(0x1c0836));
        // The light is painted before the chest, so it shows above and beside the lid and not on
        // the wood.
        cv.Glow(Ellipse({64, 52}, 30, 14), Hex(0xfff0a0), 18, 0.9f);
        Sdf lid = RoundRect({64, 56}, {32, 12}, 8);
        Sdf body = RoundRect({64, 84}, {32, 18}, 4);
        Sdf chest = Union(lid, body);
        cv.Shadow(chest, {2, 4}, 5, 0.5f);
        cv.Fill(Grow(chest, 1.6f), Hex(0x2a1004));
        cv.Fill(body, Linear({64, 66}, {64, 102}, Hex(0xc06a28), Hex(0x6a3008)));
        cv.Fill(lid, Linear({64, 44}, {64, 68}, Hex(0xd8843a), Hex(0x8a4410)));
        for (float x : {40.0f, 88.0f}) cv.Fill(RoundRect({x, 76}, {4, 28}, 2), Linear({x, 48}, {x, 102}, Hex(0xffe07a), Hex(0xa06a10)));
        // A golden band over the seam: the lid ends at y = 68 and the box begins at 66, and the
        // band hides the overlap.
        cv.Fill(RoundRect({64, 68}, {34, 3}, 1.5f), Hex(0xffe07a));
        Sdf lock = RoundRect({64, 74}, {7, 8}, 2);
        cv.Fill(Grow(lock, 1.2f), Hex(0x2a1004));
        cv.Fill(lock, Linear({64, 66}, {64, 82}, Hex(0xfff6c0), Hex(0xc08a10)));
        Gem(cv, {64, 30}, 9, Hex(0xff4a8a));
        Sparkle(cv, {30, 30}, 7, Hex(0xfff0a0));
        Sparkle(cv, {100, 26}, 9, Hex(0xfff0a0));
    }
}

// The stage select's button: a red flag on a pole planted on a green hill, under a golden star.
void DrawStageMenu(Canvas& cv) {
    BuffBadge(cv, Hex(0x2a8ad8), Hex(0x061c3a));
    // A large circle gives the gentle curve, its top at y = 88. Clipping it to the radius of the
    // badge's face, 48, keeps the grass off the golden rim.
    Sdf hill = Inter(Circle({64, 150}, 62), Circle({64, 64}, 48));
    cv.Fill(Grow(hill, 1.4f), Hex(0x06240a));
    cv.Fill(hill, Linear({64, 88}, {64, 112}, Hex(0x6ad050), Hex(0x1e7a2a)));
    Sdf pole = RoundRect({52, 62}, {2.6f, 30}, 1.5f);
    Sdf flag = Polygon({{55, 34}, {92, 44}, {55, 58}});
    Sdf all = Union(pole, flag);
    cv.Shadow(all, {2, 4}, 5, 0.5f);
    cv.Fill(Grow(all, 1.6f), Hex(0x200808));
    cv.Fill(pole, Linear({50, 32}, {54, 92}, Hex(0xfff6c0), Hex(0xa06a10)));
    cv.Fill(flag, Linear({55, 34}, {92, 58}, Hex(0xff6a4a), Hex(0xb01a14)));
    // The knob sits at the upper end of the pole, which reaches up to y = 32.
    cv.Fill(Circle({52, 31}, 4), Hex(0xffe07a));
    Sdf star = Star({86, 24}, 5, 9, 4);
    cv.Glow(star, Hex(0xfff0a0), 6, 0.8f);
    cv.Fill(star, Hex(0xffe060));
    Sparkle(cv, {30, 40}, 6, Hex(0xfff0a0));
}

// The options' button: a silver gear with a dark hub.
void DrawOptionMenu(Canvas& cv) {
    BuffBadge(cv, Hex(0x5a6a84), Hex(0x101622));
    const V2 c{64, 64};
    std::vector<Sdf> teeth;
    // Four bars through the centre, 45 degrees apart, give eight teeth, as each bar sticks out at
    // both ends. They reach 36 from the centre, 10 beyond the disc that joins them.
    for (int i = 0; i < 4; ++i) teeth.push_back(RoundRect(c, {8, 36}, 3, static_cast<float>(i) * PI / 4));
    // The hole is cut after everything is joined, because the bars cross the middle; through it
    // the dark outline colour of the gear and the badge are seen.
    Sdf gear = Cut(Union(Union(teeth), Circle(c, 26)), Circle(c, 11));
    cv.Shadow(gear, {2, 4}, 5, 0.55f);
    cv.Fill(Grow(gear, 1.6f), Hex(0x0a0e16));
    cv.Fill(gear, Linear({40, 30}, {88, 100}, Hex(0xf4f8ff), Hex(0x7a8aa2)));
    cv.Fill(Stroke(Circle(c, 20), 2.5f), Hex(0x9aa8bc));
    Sparkle(cv, {94, 32}, 7, Hex(0xfff0a0));
}

// The ranking's button: a golden cup on a stand, on a crimson badge, a laurel of sparkles.
void DrawRankMenu(Canvas& cv) {
    BuffBadge(cv, Hex(0xd0483a), Hex(0x2a0806));
    // The box cuts the circle at y = 30, which gives a flat rim with a round bowl down to 68.
    Sdf bowl = Inter(Circle({64, 38}, 30), RoundRect({64, 52}, {30, 22}, 2));
    // Two rings centred near the sides of the bowl. Their inner halves vanish in it, as all parts
    // are joined into one shape and filled together.
    Sdf handles = Union(Stroke(Circle({36, 52}, 10), 3.5f), Stroke(Circle({92, 52}, 10), 3.5f));
    Sdf stem = RoundRect({64, 82}, {5, 10}, 2);
    Sdf base = RoundRect({64, 100}, {22, 6}, 3);
    Sdf cup = Union(Union(bowl, handles), Union(stem, base));
    cv.Shadow(cup, {2, 4}, 5, 0.55f);
    cv.Fill(Grow(cup, 1.6f), Hex(0x2a1404));
    cv.Fill(cup, Linear({40, 30}, {88, 106}, Hex(0xfff6c0), Hex(0xc07a10)));
    cv.Fill(RoundRect({64, 92}, {14, 3}, 1.5f), Hex(0x8a4a08));
    Sdf star = Star({64, 50}, 5, 11, 4.5f, -PI / 2);
    cv.Fill(Grow(star, 1.2f), Hex(0x6a3a04));
    cv.Fill(star, Radial({64, 50}, 11, Hex(0xffffff), Hex(0xffd040)));
    Sparkle(cv, {100, 26}, 8, Hex(0xfff0a0));
    Sparkle(cv, {26, 30}, 6, Hex(0xfff0a0));
}

// The missions' button: a parchment scroll of ticked lines on a teal badge, a ruby for the reward.
void DrawMissionMenu(Canvas& cv) {
    BuffBadge(cv, Hex(0x1fa89a), Hex(0x03262a));
    // The sheet is narrower than the rolls, 52 pixels against 72 with their round ends, and its
    // ends lie beneath them.
    Sdf sheet = RoundRect({60, 66}, {26, 32}, 4);
    Sdf top = Capsule({30, 36}, {90, 36}, 6);
    Sdf bottom = Capsule({30, 96}, {90, 96}, 6);
    Sdf scroll = Union(Union(sheet, top), bottom);
    cv.Shadow(scroll, {2, 4}, 5, 0.5f);
    cv.Fill(Grow(scroll, 1.6f), Hex(0x2a1a06));
    cv.Fill(sheet, Linear({60, 34}, {60, 98}, Hex(0xfff4d8), Hex(0xe0c48a)));
    // Painted after the sheet, so the rolls cover its upper and lower edge. Both share one
    // gradient over the whole height, which makes the lower one darker.
    for (Sdf roll : {top, bottom}) cv.Fill(roll, Linear({30, 30}, {30, 102}, Hex(0xf0d8a0), Hex(0xb08a48)));
    for (int i = 0; i < 3; ++i) {
        // Three lines at y = 52, 66 and 80, each with a green tick and a stroke that stands for
        // text.
        const float y = 52 + i * 14.0f;
        Sdf tick = Polyline({{40, y}, {44, y + 4}, {51, y - 4}}, 1.9f);
        cv.Fill(tick, Hex(0x1e9a4a));
        cv.Fill(Capsule({56, y}, {78, y}, 1.6f), Hex(0x8a6a3a));
    }
    Gem(cv, {92, 92}, 12, Hex(0xff4a8a));
    Sparkle(cv, {98, 30}, 7, Hex(0xfff0a0));
}

// ---------------------------------------------------------------- vector digits

// Each digit is a set of strokes in a 0..10 x 0..16 box (y down), drawn as round-capped lines.
std::vector<std::vector<V2>> DigitStrokes(int d) {
    // An arc as 17 points, straight in between. Angle 0 is to the right and, with y downwards,
    // growing angles run clockwise: PI is the left and 1.5 PI the top.
    auto arc = [](V2 c, float rx, float ry, float a0, float a1) {
        std::vector<V2> v;
        for (int i = 0; i <= 16; ++i) {
            const float a = a0 + (a1 - a0) * i / 16;
            v.push_back({c.x + rx * std::cos(a), c.y + ry * std::sin(a)});
        }
        return v;
    };
    switch (d) {
        case 0: return {arc({5, 8}, 4.2f, 7, 0, 2 * PI)};
        case 1: return {{{2.5f, 3.5f}, {6, 1}, {6, 15}}, {{3, 15}, {9, 15}}};
        case 2: {
            // The curve starts at the left, goes over the top and ends low on the right; the two
            // points added to it make the diagonal and the foot. As one stroke it has no loose
            // ends.
            auto top = arc({5, 5}, 4, 4, PI * 1.05f, PI * 2.2f);
            top.push_back({1, 15});
            top.push_back({9.2f, 15});
            return {top};
        }
        case 3: return {arc({5, 4.6f}, 3.8f, 3.6f, PI * 1.1f, PI * 2.5f), arc({5, 11.2f}, 4.2f, 3.8f, -PI * 0.5f, PI * 0.9f)};
        case 4: return {{{7, 15}, {7, 1}, {1, 11}, {9.5f, 11}}};
        case 5: {
            std::vector<V2> v{{8.8f, 1}, {2, 1}, {1.5f, 7.2f}};
            auto b = arc({5, 10.4f}, 4.2f, 4.6f, -PI * 0.75f, PI * 0.85f);
            // The bowl is appended to the flag and the stem, so the line runs on from {1.5, 7.2}
            // to the first point of the arc.
            v.insert(v.end(), b.begin(), b.end());
            return {v};
        }
        case 6: return {arc({5, 10.8f}, 4.2f, 4.2f, 0, 2 * PI), {{1, 10.4f}, {2, 5}, {5, 1.5f}, {8, 1}}};
        case 7: return {{{1, 1}, {9.2f, 1}, {4, 15}}};
        case 8: return {arc({5, 4.4f}, 3.5f, 3.4f, 0, 2 * PI), arc({5, 11.4f}, 4.2f, 3.8f, 0, 2 * PI)};
        // Serves 9, and anything else that is not 0 to 8. DrawNumber passes the characters of a
        // number, so the number must not be negative: a minus sign would end up here.
        default: return {arc({5, 5.2f}, 4.2f, 4.2f, 0, 2 * PI), {{9, 5.6f}, {8, 11}, {5, 14.5f}, {2, 15}}};
    }
}

// The number drawn with its top-left corner at `at`, each digit `height` pixels tall.
void DrawNumber(Canvas& cv, int number, V2 at, float height, Col fill, Col outline) {
    const std::string text = std::to_string(number);
    // The digit box is 16 units high: at 40 pixels one unit is 2.5 pixels, a stroke is about 6
    // wide and the next digit starts 28.75 further on.
    const float s = height / 16;
    std::vector<Sdf> strokes;
    float x = at.x;
    for (char ch : text) {
        for (auto& line : DigitStrokes(ch - '0')) {
            std::vector<V2> pts;
            for (V2 p : line) pts.push_back({x + p.x * s, at.y + p.y * s});
            strokes.push_back(Polyline(pts, 1.25f * s));
        }
        x += 11.5f * s;
    }
    // All strokes of all digits become one shape. Shadows and outlines painted for each stroke
    // would darken where they overlap and cut across the neighbours.
    Sdf num = Union(strokes);
    cv.Shadow(num, {1.5f, 2.5f}, 4, 0.6f);
    cv.Fill(Grow(num, 2.2f), outline);
    cv.Fill(num, Linear(at, at + V2{0, height}, fill, Darker(fill, 0.18f)));
}

// ---------------------------------------------------------------- monster silhouettes

// The monster kind of a stage (0-based), five stages per kind, as the monster table has them.
enum Kind { Slime, Mushroom, Bat, Wolf, Goblin, Spider, Skeleton, Scorpion, Orc, Treant, Yeti, Golem, Minotaur, Demon, Lich, Dragon };

// A silhouette standing on the ground line at (cx, gy), about `h` pixels tall.
Sdf Monster(Kind k, float cx, float gy, float h) {
    const float s = h / 60;  // drawn in a 60-pixel-tall frame, then scaled
    // Turns frame coordinates into pixels: x counts from the middle of the monster and y upwards
    // from the ground, against the rest of the program. Sizes do not pass through here, so every
    // radius and width below has to be multiplied by s itself.
    auto P = [&](float x, float y) { return V2{cx + x * s, gy - y * s}; };
    // Filled by the case for each kind. There is no default, so a new kind needs a case of its
    // own: the empty function would throw when it is drawn.
    Sdf shape;
    switch (k) {
        case Slime: shape = Union({Ellipse(P(0, 16), 26 * s, 16 * s), Ellipse(P(0, 28), 14 * s, 18 * s), Polygon({P(-6, 40), P(0, 52), P(6, 40)})}); break;
        case Mushroom:
            // Everything of the ellipse lower than 30 above the ground is cut away, which leaves a
            // cap with a flat underside; the stem reaches up to 32, into the cap.
            shape = Union({Cut(Ellipse(P(0, 34), 30 * s, 24 * s), Below([=](float) { return gy - 30 * s; })), RoundRect(P(0, 16), {10 * s, 16 * s}, 5 * s)});
            break;
        case Bat: {
            // d is -1 or 1 and mirrors the wing around the middle of the body.
            auto wing = [&](float d) { return Polygon({P(d * 4, 34), P(d * 20, 52), P(d * 40, 46), P(d * 32, 34), P(d * 26, 38), P(d * 18, 30), P(d * 10, 34)}); };
            shape = Union({Ellipse(P(0, 36), 9 * s, 11 * s), wing(-1), wing(1), Polygon({P(-7, 42), P(-5, 52), P(-1, 44)}), Polygon({P(7, 42), P(5, 52), P(1, 44)})});
            break;
        }
        case Wolf:
            shape = Union({Ellipse(P(-2, 22), 24 * s, 11 * s), Ellipse(P(22, 34), 10 * s, 9 * s), Polygon({P(26, 38), P(40, 32), P(26, 28)}),
                           Polygon({P(16, 40), P(18, 52), P(24, 42)}), Capsule(P(-18, 14), P(-20, 0), 3.5f * s), Capsule(P(-6, 14), P(-6, 0), 3.5f * s),
                           Capsule(P(8, 14), P(10, 0), 3.5f * s), Capsule(P(16, 16), P(18, 0), 3.5f * s), Taper(P(-24, 24), P(-40, 34), 5 * s, 2 * s)});
            break;
        case Goblin:
            shape = Union({Ellipse(P(0, 40), 11 * s, 10 * s), Polygon({P(-9, 42), P(-26, 48), P(-9, 36)}), Polygon({P(9, 42), P(26, 48), P(9, 36)}),
                           RoundRect(P(0, 20), {10 * s, 12 * s}, 5 * s), Capsule(P(-5, 10), P(-7, 0), 3.5f * s), Capsule(P(5, 10), P(7, 0), 3.5f * s),
                           Capsule(P(10, 26), P(20, 18), 3 * s), Capsule(P(20, 14), P(24, 34), 2.5f * s)});
            break;
        case Spider: {
            std::vector<Sdf> parts{Ellipse(P(0, 18), 18 * s, 13 * s), Ellipse(P(16, 16), 8 * s, 7 * s)};
            // Each turn adds two legs, one bending to the left and one to the right, so there are
            // eight. Each goes from the body up to a knee and down to the ground at y = 0.
            for (int i = 0; i < 4; ++i) {
                const float x = -8 + i * 7;
                parts.push_back(Polyline({P(x, 18), P(x - 12 + i * 2, 34), P(x - 20 + i * 5, 0)}, 1.8f * s));
                parts.push_back(Polyline({P(x + 4, 18), P(x + 16 + i * 2, 30), P(x + 22 + i * 3, 0)}, 1.8f * s));
            }
            shape = Union(parts);
            break;
        }
        case Skeleton:
            shape = Union({Circle(P(0, 50), 8 * s), RoundRect(P(0, 30), {7 * s, 10 * s}, 3 * s), Capsule(P(-4, 20), P(-6, 0), 2.5f * s),
                           Capsule(P(4, 20), P(6, 0), 2.5f * s), Capsule(P(-7, 36), P(-16, 20), 2.2f * s), Capsule(P(7, 36), P(16, 26), 2.2f * s),
                           Capsule(P(16, 26), P(24, 56), 1.6f * s)});
            break;
        case Scorpion:
            // The tail is a single bent line over the back, and the small triangle of the next
            // part is the sting at its end.
            shape = Union({Ellipse(P(0, 10), 22 * s, 8 * s), Polyline({P(-18, 12), P(-28, 28), P(-20, 44), P(-6, 46)}, 4 * s),
                           Polygon({P(-6, 52), P(2, 44), P(-8, 40)}), Capsule(P(18, 12), P(32, 18), 2.5f * s), Ellipse(P(36, 20), 7 * s, 4.5f * s),
                           Polyline({P(-10, 6), P(-16, 0)}, 1.8f * s), Polyline({P(0, 6), P(-2, 0)}, 1.8f * s), Polyline({P(10, 6), P(14, 0)}, 1.8f * s)});
            break;
        case Orc:
            shape = Union({Ellipse(P(0, 48), 12 * s, 11 * s), RoundRect(P(0, 28), {17 * s, 14 * s}, 7 * s), Capsule(P(-8, 14), P(-10, 0), 5 * s),
                           Capsule(P(8, 14), P(10, 0), 5 * s), Capsule(P(-16, 36), P(-24, 18), 5 * s), Capsule(P(16, 36), P(26, 30), 5 * s),
                           Capsule(P(26, 30), P(30, 60), 2.5f * s), Polygon({P(24, 56), P(40, 62), P(38, 46), P(28, 48)})});
            break;
        case Treant:
            shape = Union({RoundRect(P(0, 24), {9 * s, 24 * s}, 4 * s), Circle(P(0, 50), 20 * s), Circle(P(-16, 42), 13 * s), Circle(P(16, 44), 14 * s),
                           Capsule(P(-6, 30), P(-24, 22), 3 * s), Capsule(P(6, 32), P(24, 24), 3 * s), Polygon({P(-9, 4), P(-20, 0), P(20, 0), P(9, 4)})});
            break;
        case Yeti:
            shape = Union({Ellipse(P(0, 30), 20 * s, 22 * s), Circle(P(0, 52), 10 * s), Capsule(P(-18, 40), P(-26, 14), 6 * s),
                           Capsule(P(18, 40), P(26, 14), 6 * s), Capsule(P(-9, 10), P(-10, 0), 6 * s), Capsule(P(9, 10), P(10, 0), 6 * s)});
            break;
        case Golem:
            shape = Union({RoundRect(P(0, 50), {9 * s, 7 * s}, 2 * s), RoundRect(P(0, 30), {20 * s, 13 * s}, 3 * s), RoundRect(P(-26, 30), {7 * s, 18 * s}, 3 * s),
                           RoundRect(P(26, 30), {7 * s, 18 * s}, 3 * s), RoundRect(P(-9, 9), {6 * s, 9 * s}, 2 * s), RoundRect(P(9, 9), {6 * s, 9 * s}, 2 * s)});
            break;
        case Minotaur:
            shape = Union({Ellipse(P(0, 48), 10 * s, 9 * s), Taper(P(-6, 54), P(-22, 62), 3.5f * s, 1 * s), Taper(P(6, 54), P(22, 62), 3.5f * s, 1 * s),
                           RoundRect(P(0, 28), {16 * s, 13 * s}, 6 * s), Capsule(P(-8, 14), P(-10, 0), 4.5f * s), Capsule(P(8, 14), P(10, 0), 4.5f * s),
                           Capsule(P(16, 34), P(24, 20), 4 * s), Capsule(P(24, 12), P(24, 58), 2 * s), Polygon({P(24, 58), P(38, 54), P(38, 44), P(24, 46)}),
                           Polygon({P(24, 58), P(12, 54), P(12, 44), P(24, 46)})});
            break;
        case Demon:
            shape = Union({Circle(P(0, 46), 9 * s), Taper(P(-5, 52), P(-12, 64), 3 * s, 0.8f * s), Taper(P(5, 52), P(12, 64), 3 * s, 0.8f * s),
                           Polygon({P(-10, 38), P(10, 38), P(7, 14), P(-7, 14)}), Capsule(P(-5, 14), P(-8, 0), 3.5f * s), Capsule(P(5, 14), P(8, 0), 3.5f * s),
                           Polygon({P(-6, 36), P(-30, 56), P(-42, 40), P(-30, 36), P(-34, 24)}), Polygon({P(6, 36), P(30, 56), P(42, 40), P(30, 36), P(34, 24)}),
                           Taper(P(4, 14), P(20, 4), 2 * s, 1 * s)});
            break;
        case Lich:
            shape = Union({Polygon({P(-8, 56), P(0, 62), P(8, 56), P(10, 44), P(18, 0), P(-18, 0), P(-10, 44)}), Circle(P(0, 50), 7 * s),
                           Capsule(P(12, 40), P(22, 30), 2.5f * s), Capsule(P(22, 8), P(24, 60), 1.8f * s), Circle(P(24, 62), 5 * s)});
            break;
        case Dragon:
            // The dragon looks to the right, neck and head on that side and the tail on the other.
            // DrawStage puts its eyes by these numbers.
            shape = Union({Ellipse(P(0, 22), 22 * s, 13 * s), Polyline({P(16, 28), P(26, 42), P(34, 48)}, 5 * s), Ellipse(P(38, 50), 9 * s, 6 * s),
                           Taper(P(34, 54), P(28, 64), 2.5f * s, 0.8f * s), Taper(P(-18, 18), P(-44, 10), 6 * s, 1.5f * s),
                           Polygon({P(-4, 30), P(-20, 62), P(-30, 52), P(-44, 58), P(-36, 36), P(-16, 26)}),
                           Capsule(P(-12, 14), P(-14, 0), 4 * s), Capsule(P(10, 14), P(12, 0), 4 * s)});
            break;
    }
    return shape;
}

// ---------------------------------------------------------------- stage thumbnails

struct Area {
    // From the back to the front: the two ends of the sky, the far and the middle layer, the two
    // ends of the ground. `light` is used for the sun and the crystals and for the rim around the
    // monster.
    Col skyTop, skyLow, far, mid, ground, groundLow, light;
};
// Areas count from 0 here, one less than in the file names. The last branch serves 7 and every
// number not listed.
Area AreaLook(int a) {
    switch (a) {
        case 0: return {Hex(0x5ab4f0), Hex(0xcdeeff), Hex(0x9ad0a0), Hex(0x5cb85a), Hex(0x6cc24a), Hex(0x3a8a30), Hex(0xfff4c0)};   // meadow
        case 1: return {Hex(0x0c1430), Hex(0x34406a), Hex(0x26365a), Hex(0x14263a), Hex(0x1e3a2a), Hex(0x0c1a14), Hex(0xd8e8ff)};   // night forest
        case 2: return {Hex(0x1a1420), Hex(0x3a2a3a), Hex(0x4a3a4a), Hex(0x2e2430), Hex(0x54463e), Hex(0x2a221e), Hex(0x7af0e0)};   // cave
        case 3: return {Hex(0x4aa0e0), Hex(0xffe0a0), Hex(0xe8b070), Hex(0xd89a50), Hex(0xf0c47a), Hex(0xc08a40), Hex(0xfff0b0)};   // desert
        case 4: return {Hex(0x5a6a50), Hex(0xb0b890), Hex(0x6a7a58), Hex(0x3a4a32), Hex(0x4a5a30), Hex(0x2a3418), Hex(0xe0f0a0)};   // swamp
        case 5: return {Hex(0x7ab0e0), Hex(0xe8f4ff), Hex(0xc8d8ea), Hex(0x9ab0c8), Hex(0xf4f8ff), Hex(0xc0d0e4), Hex(0xffffff)};   // snowfield
        case 6: return {Hex(0x2a0a0a), Hex(0xa03a14), Hex(0x5a1c14), Hex(0x3a120e), Hex(0x2a1a18), Hex(0x140a08), Hex(0xffa040)};   // volcano
        default: return {Hex(0x3a2a70), Hex(0xf0a0b0), Hex(0xe8d0e8), Hex(0xb8a8d8), Hex(0xf0ecff), Hex(0xa8a0d0), Hex(0xfff0d0)}; // sky castle
    }
}

void DrawStage(Canvas& cv, int area, int n) {
    const Area L = AreaLook(area);
    // `area` counts from 0 and `n` from 1 to 10, so this is 0 to 79 over the whole game.
    const int stage = area * 10 + (n - 1);  // 0-based
    // Five stages for each kind, so the order of the enum decides who stands where. The sixth
    // stage of the third area is 25, and 25 / 5 = 5 is the spider.
    const Kind kind = static_cast<Kind>(stage / 5);
    // The start value depends on the stage alone, so every stage has its own scenery and gets the
    // same again on each run, in whatever order the stages are drawn.
    Hash rnd{static_cast<unsigned>(stage * 7919 + 17)};
    // From 0 in the first stage of an area to 0.45 in the tenth.
    const float dusk = (n - 1) / 9.0f * 0.45f;  // the light moves towards evening within an area
    const float W = 256, H = 144;
    // The half size is the full size of the canvas, so the edges lie far outside and the border
    // pixels are covered completely.
    Sdf all = RoundRect({W / 2, H / 2}, {W, H}, 0);
    const Col warm = Hex(0xff8a50);
    // The sky darkens at the top in every area, while the warm evening tone near the horizon is
    // left out for the forest at night, the cave and the volcano, which have no daylight.
    cv.Fill(all, Linear({0, 0}, {0, 100}, Mix(L.skyTop, Darker(L.skyTop, 0.3f), dusk), Mix(L.skyLow, warm, area == 6 || area == 2 || area == 1 ? 0 : dusk * 0.6f)));
    // Shifts the waves of the hills and the ground by up to a full turn, so the stages of one area
    // do not share a skyline.
    const float phase = rnd.Next() * 6.28f;

    // Sky things: sun, moon, stars, clouds.
    if (area == 0 || area == 3 || area == 5 || area == 7) {
        // The sun sinks and moves left with the stage, from {194, 32.5} in the first to {140, 55}
        // in the tenth.
        const V2 sun{200 - n * 6.0f, 30 + n * 2.5f};
        cv.Glow(Circle(sun, 12), WithA(L.light, 0.9f), 30, 0.6f);
        cv.Fill(Circle(sun, 12), Radial(sun, 12, Hex(0xffffff), L.light));
        for (int i = 0; i < 3; ++i) {
            const float cx = 30 + rnd.Next() * 200, cy = 18 + rnd.Next() * 30;
            Sdf cloud = Union({Ellipse({cx, cy}, 18, 6), Circle({cx - 6, cy - 4}, 7), Circle({cx + 6, cy - 5}, 8)});
            // Clouds are thinner over the desert.
            cv.Fill(cloud, Col{1, 1, 1, area == 3 ? 0.45f : 0.8f});
        }
    }
    if (area == 1) {
        for (int i = 0; i < 30; ++i) cv.Fill(Circle({rnd.Next() * W, rnd.Next() * 70}, 0.5f + rnd.Next() * 0.7f), Col{1, 1, 1, 0.8f});
        const V2 moon{196, 30};
        cv.Glow(Circle(moon, 13), Hex(0xb0c8ff), 24, 0.5f);
        // A second circle, moved up and to the right, is cut out of the first and leaves a
        // crescent.
        cv.Fill(Cut(Circle(moon, 13), Circle(moon + V2{6, -4}, 11)), Hex(0xf0f4ff));
    }
    if (area == 6) {
        // A red light from below: its centre is under the lower edge of the picture and it fades
        // out 160 pixels away.
        cv.Fill(all, Radial({128, 150}, 160, WithA(Hex(0xff6020), 0.4f), WithA(Hex(0xff6020), 0)));
        for (int i = 0; i < 25; ++i) cv.Fill(Circle({rnd.Next() * W, rnd.Next() * 110}, 0.6f + rnd.Next()), Hex(0xffb040, 0.8f));
    }

    // Far layer.
    switch (area) {
        case 0:
        case 4:
            // Two waves of different length added up, so the hills do not repeat evenly. Their
            // line stays between y = 64 and 96, above the ground.
            cv.Fill(Below([=](float x) { return 80 + 10 * std::sin(x * 0.025f + phase) + 6 * std::sin(x * 0.06f); }), L.far);
            break;
        case 1:
            for (int i = 0; i < 14; ++i) {
                // Chance moves each tree up to 10 from its even place and gives it a height of 50
                // to 80, which keeps the row closed without looking planted.
                const float x = i * 20 + rnd.Next() * 10, h = 50 + rnd.Next() * 30;
                cv.Fill(Polygon({{x, 110 - h}, {x + 12, 112}, {x - 12, 112}}), L.far);
            }
            break;
        case 2:
            for (int i = 0; i < 12; ++i) {
                const float x = i * 22 + rnd.Next() * 10, h = 14 + rnd.Next() * 26;
                // The wide side is on the upper edge and the tip points down: stalactites, 14 to
                // 40 pixels long.
                cv.Fill(Polygon({{x - 8, 0}, {x + 8, 0}, {x, h}}), L.mid);
            }
            cv.Glow(Circle({128, 70}, 30), WithA(L.light, 0.3f), 70, 0.6f);
            // Rock pillars at both sides of the hall.
            cv.Fill(Polygon({{0, 20}, {22, 30}, {30, 70}, {18, 120}, {0, 120}}), L.far);
            cv.Fill(Polygon({{256, 16}, {236, 34}, {226, 80}, {240, 120}, {256, 120}}), L.far);
            break;
        case 3:
            cv.Fill(Polygon({{150, 100}, {180, 56}, {210, 100}}), Darker(L.far, 0.1f));
            // The right part of the same pyramid again in a darker tone, its side in shadow.
            cv.Fill(Polygon({{180, 56}, {210, 100}, {190, 100}}), Darker(L.far, 0.3f));
            cv.Fill(Below([=](float x) { return 96 + 8 * std::sin(x * 0.02f + phase); }), L.far);
            break;
        case 5:
        case 6: {
            std::vector<V2> peaks{{-10, 120}};
            // High and low points take turns: the odd ones lie between y = 46 and 58, the even
            // ones between 78 and 90. The first and the last point of the list stand outside the
            // picture and close the outline below.
            for (int i = 0; i <= 6; ++i) peaks.push_back({i * 45.0f + rnd.Next() * 10, (i % 2 ? 46.0f : 78.0f) + rnd.Next() * 12});
            peaks.push_back({270, 120});
            cv.Fill(Polygon(peaks), L.far);
            if (area == 5) {
                // The two foot points are left out, and the limit of 70 picks exactly the high
                // peaks, whose caps follow the tips wherever chance has put them.
                for (size_t i = 1; i + 1 < peaks.size(); ++i)
                    if (peaks[i].y < 70) cv.Fill(Polygon({peaks[i], peaks[i] + V2{10, 12}, peaks[i] + V2{-10, 12}}), Col{1, 1, 1, 0.95f});
            } else {
                const V2 top{128, 40};
                // The volcano stands before the ridge: a cone with a flat top 28 wide, then the
                // glow of the crater and a stream of lava down its side.
                cv.Fill(Polygon({{70, 120}, {top.x - 14, top.y}, {top.x + 14, top.y}, {190, 120}}), Hex(0x2a0c0a));
                cv.Glow(Ellipse(top, 14, 3), Hex(0xff7020), 20, 0.9f);
                cv.Fill(Polyline({top, {122, 70}, {128, 95}}, 2), Hex(0xff6a20));
            }
            break;
        }
        default: {
            // Floating islands and a castle on the far one.
            const float cx = 70 + n * 10.0f;
            cv.Fill(Union(Ellipse({cx, 70}, 40, 8), Polygon({{cx - 36, 70}, {cx + 36, 70}, {cx, 100}})), L.far);
            for (int i = -1; i <= 1; ++i) {
                // Three towers, the middle one taller. They are measured upwards from y = 70, the
                // top face of the island, and each roof stands on its tower.
                const float tx = cx + i * 18, th = i == 0 ? 42.0f : 28.0f;
                cv.Fill(RoundRect({tx, 70 - th / 2}, {6, th / 2}, 1), Hex(0xd0c0e8));
                cv.Fill(Polygon({{tx - 8, 70 - th}, {tx + 8, 70 - th}, {tx, 70 - th - 14}}), Hex(0x6a4aa8));
            }
            cv.Fill(Ellipse({40, 110}, 30, 6), Col{1, 1, 1, 0.8f});
            cv.Fill(Ellipse({220, 116}, 36, 7), Col{1, 1, 1, 0.8f});
            break;
        }
    }

    // Middle layer.
    switch (area) {
        case 0:
            for (int i = 0; i < 5; ++i) {
                const float x = 14 + i * 56 + rnd.Next() * 20;
                cv.Fill(RoundRect({x, 100}, {2.5f, 10}, 1), Hex(0x6a4a2a));
                cv.Fill(Union(Circle({x, 84}, 11), Circle({x - 7, 90}, 8)), Radial({x - 4, 80}, 16, Hex(0x8ad86a), Hex(0x2a8a30)));
            }
            break;
        case 1:
            for (int i = 0; i < 8; ++i) {
                // Fewer, broader trees than in the far layer and mostly standing lower, which
                // makes them look closer.
                const float x = i * 36 + rnd.Next() * 12, h = 60 + rnd.Next() * 20;
                cv.Fill(Union(Polygon({{x, 118 - h}, {x + 16, 118}, {x - 16, 118}}), RoundRect({x, 120}, {2, 6}, 1)), L.mid);
            }
            break;
        case 2:
            for (int i = 0; i < 5; ++i) {
                const V2 c{20 + i * 55 + rnd.Next() * 20, 104};
                // Three crystals growing from one line, the tallest in the middle. Joined first,
                // so their light is painted once and does not add up where they touch.
                Sdf cluster = Union({Polygon({c + V2{-4, 0}, c + V2{0, -16}, c + V2{4, 0}}), Polygon({c + V2{-9, 0}, c + V2{-8, -9}, c + V2{-3, 0}}),
                                     Polygon({c + V2{3, 0}, c + V2{8, -10}, c + V2{9, 0}})});
                cv.Glow(cluster, WithA(L.light, 0.8f), 12, 0.7f);
                cv.Fill(cluster, Linear(c + V2{0, -16}, c, Lighter(L.light, 0.6f), L.light));
            }
            break;
        case 3:
            for (int i = 0; i < 2; ++i) {
                const float x = 40 + i * 170 + rnd.Next() * 10;
                // The trunk and two arms, each of a piece going out and a piece going up; the left
                // arm sits 4 lower than the right.
                cv.Fill(Union({RoundRect({x, 98}, {4, 18}, 4), Capsule({x, 96}, {x - 9, 92}, 3), Capsule({x - 9, 92}, {x - 9, 84}, 3),
                               Capsule({x, 92}, {x + 9, 88}, 3), Capsule({x + 9, 88}, {x + 9, 80}, 3)}),
                        Hex(0x4a8a3a));
            }
            break;
        case 4:
            for (int i = 0; i < 4; ++i) {
                const float x = 20 + i * 70 + rnd.Next() * 20;
                cv.Fill(Union({Capsule({x, 116}, {x + 4, 70}, 3), Capsule({x + 3, 80}, {x + 16, 70}, 1.5f), Capsule({x + 2, 86}, {x - 12, 76}, 1.5f)}), Hex(0x2a2a1a));
                // Four strands hanging from the top of the dead tree, each 3 pixels longer than
                // the one before.
                for (int k = 0; k < 4; ++k) cv.Fill(Capsule({x + 4 + k * 3 - 6, 72}, {x + k * 3 - 6, 88.0f + k * 3}, 0.7f), Hex(0x4a6a30, 0.8f));
            }
            break;
        case 5:
            for (int i = 0; i < 6; ++i) {
                const float x = 10 + i * 48 + rnd.Next() * 14;
                Sdf tree = Union({Polygon({{x, 70}, {x + 12, 96}, {x - 12, 96}}), Polygon({{x, 80}, {x + 15, 108}, {x - 15, 108}})});
                cv.Fill(tree, Hex(0x2a5a5a));
                // Snow on the upper 12 pixels; the tip is shared with the upper part of the tree.
                cv.Fill(Polygon({{x, 70}, {x + 6, 82}, {x - 6, 82}}), Col{1, 1, 1, 0.9f});
            }
            break;
        // The volcano and the sky castle have no middle layer: their far layer already fills the
        // space.
        case 6:
            break;
        default:
            break;
    }

    // Ground.
    const float gy = 118;
    // The ground line moves by up to 3 pixels around gy. The monster stands at gy + 1 wherever the
    // wave happens to be, which is close enough not to float.
    Sdf ground = Below([=](float x) { return gy + 3 * std::sin(x * 0.05f + phase); });
    cv.Fill(ground, Linear({0, gy - 4}, {0, H}, L.ground, L.groundLow));
    if (area == 6) {
        cv.Fill(Polyline({{0, 134}, {60, 128}, {110, 138}, {170, 130}, {256, 136}}, 2.5f), Hex(0xff7020));
        cv.Glow(Polyline({{0, 134}, {60, 128}, {110, 138}, {170, 130}, {256, 136}}, 1), Hex(0xff9040), 10, 0.6f);
    }
    if (area == 4) cv.Fill(Ellipse({180, 134}, 50, 6), Hex(0x3a5a4a, 0.8f));
    if (area == 0) {
        for (int i = 0; i < 14; ++i) {
            // From y = 124 down, below the lowest point of the ground line at 121, so that no
            // flower hangs in the sky.
            const V2 f{rnd.Next() * W, 124 + rnd.Next() * 16};
            cv.Fill(Circle(f, 1.6f), i % 2 ? Hex(0xfff070) : Hex(0xff90b0));
        }
    }
    if (area == 3) {
        // Bones and a skull half in the sand.
        cv.Fill(Capsule({40, 132}, {56, 128}, 1.6f), Hex(0xfff4e0));
        cv.Fill(Circle({214, 130}, 5), Hex(0xfff4e0));
    }
    if (area == 7) cv.Fill(Inter(ground, Below([=](float) { return 124.0f; })), Col{1, 1, 1, 0.15f});

    // The monster, growing with the stage, on the right of centre.
    const float mh = 58 + (stage % 5) * 3.5f + (n == 10 ? 4 : 0);
    const float mx = 160;
    Sdf mon = Monster(kind, mx, gy + 1, mh);
    // A flat shadow under the feet, painted before the monster so that it lies on the ground
    // behind it.
    cv.Fill(Ellipse({mx, gy + 2}, mh * 0.55f, 4), Col{0, 0, 0, 0.35f});
    // This glow is the bright rim: the body is filled over it and leaves the outer part. The dark
    // areas get a stronger one, or the silhouette would be lost in the background.
    cv.Glow(mon, WithA(L.light, 1), 6, area == 1 || area == 2 || area == 6 ? 0.8f : 0.55f);
    cv.Fill(mon, Linear({0, gy - mh}, {0, gy}, Mix(Hex(0x141020), L.mid, 0.25f), Hex(0x0a0810)));
    // Eyes catch the light.
    const Col eye = area == 6 || kind == Demon || kind == Lich ? Hex(0xff4020) : Hex(0xfff4a0);
    const float s = mh / 60;
    V2 e{mx, gy - mh * 0.75f};
    // Eye positions are given in the same 60-pixel frame as in Monster and belong to the heads
    // there: the wolf's head is centred at {22, 34} and its eyes at {24, 36}. A head that moves
    // there needs its line here changed.
    switch (kind) {
        case Slime: e = {mx, gy - 24 * s}; break;
        case Mushroom: e = {mx, gy - 20 * s}; break;
        case Wolf: e = {mx + 24 * s, gy - 36 * s}; break;
        case Spider: e = {mx + 18 * s, gy - 18 * s}; break;
        case Scorpion: e = {mx + 2 * s, gy - 13 * s}; break;
        case Dragon: e = {mx + 39 * s, gy - 52 * s}; break;
        case Bat: e = {mx, gy - 38 * s}; break;
        case Treant: e = {mx, gy - 36 * s}; break;
        case Yeti: e = {mx, gy - 52 * s}; break;
        case Golem: e = {mx, gy - 50 * s}; break;
        case Lich: e = {mx, gy - 50 * s}; break;
        default: e = {mx, gy - 48 * s}; break;
    }
    // Both eyes sit 3.2 units to the side of that point; their size and glow grow with the
    // monster.
    for (float d : {-1.0f, 1.0f}) {
        const V2 p = e + V2{d * 3.2f * s, 0};
        cv.Glow(Circle(p, 1.1f * s), eye, 4 * s, 0.8f);
        cv.Fill(Circle(p, 1.2f * s), Lighter(eye, 0.3f));
    }

    // A soft vignette and the stage number.
    cv.Fill(all, Radial({128, 72}, 160, {{0.55f, Col{0, 0, 0, 0}}, {1, Col{0, 0, 0, 0.45f}}}));
    // Comes after the vignette, so that the digits stay fully white in the corner where they
    // stand.
    DrawNumber(cv, n, {12, 10}, 40, Hex(0xffffff), Hex(0x1a1428));
    (void)H;
}

// ---------------------------------------------------------------- output

bool Write(const std::filesystem::path& root, const std::string& path, const Canvas& cv) {
    const std::filesystem::path file = root / (path + ".png");
    // With an error code create_directories does not throw. If the folder cannot be made, the PNG
    // cannot be written either, and the failure is reported there.
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::vector<unsigned char> pixels = cv.Rgba();
    // A picture without transparency (the thumbnails) is stored as RGB: a quarter less to compress.
    int channels = 4;
    bool opaque = true;
    // Looks at every fourth byte, the alpha, and stops at the first one below 255, so a single
    // slightly transparent pixel keeps all four channels.
    for (size_t i = 3; i < pixels.size() && opaque; i += 4) opaque = pixels[i] == 255;
    if (opaque) {
        channels = 3;
        // The pixels are packed within the same buffer. The write position falls behind the read
        // position by one byte for each pixel, so nothing is overwritten before it has been read.
        for (size_t i = 0, o = 0; i < pixels.size(); i += 4, o += 3) std::copy_n(&pixels[i], 3, &pixels[o]);
        pixels.resize(pixels.size() / 4 * 3);
    }
    // The last argument is the length of a row in bytes and must match the channels chosen above.
    // The function returns 0 when it fails.
    if (!stbi_write_png(file.string().c_str(), cv.W(), cv.H(), channels, pixels.data(), cv.W() * channels)) {
        std::fprintf(stderr, "gen_pictures: cannot write %s\n", file.string().c_str());
        return false;
    }
    return true;
}

// Two digits with a leading zero, so the files sort by grade: 7 becomes "07".
std::string Two(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

}  // namespace

int main(int argc, char** argv) {
    // Answers --help and ends the program for any option, before the argument count is looked at.
    // No options are listed, so a folder whose name starts with a dash is refused as well.
    HandleToolArgs(argc, argv, "usage: gen_pictures ASSETS_FOLDER\n  draws every icon and stage thumbnail into ASSETS_FOLDER\n");
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_pictures ASSETS_FOLDER\n  draws every icon and stage thumbnail into ASSETS_FOLDER\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    // A global setting of the PNG writer, so it is set before the first picture. It changes the
    // bytes of every file though not the pixels, and the shipped pictures are compared with a
    // fresh run.
    stbi_write_png_compression_level = 9;
    bool ok = true;
    int written = 0;
    auto emit = [&](const std::string& path, const Canvas& cv) {
        // Write stands first in the expression: the other way round, one failure would keep all
        // later pictures from being written. `ok` stays false once it is.
        ok = Write(root, path, cv) && ok;
        ++written;
    };

    using ItemDraw = void (*)(Canvas&, int);
    // The name is the start of the file name. All four functions take the canvas and the grade,
    // which lets one loop serve every kind of item.
    const std::pair<const char*, ItemDraw> items[] = {{"sword", DrawSword}, {"armor", DrawArmor}, {"accessory", DrawAccessory}, {"wing", DrawWing}};
    for (const auto& [name, draw] : items)
        for (int g = 0; g <= 14; ++g) {
            Canvas cv(128, 128);
            // Frame, item, sparkles: each is painted over the one before, so the order is fixed.
            // The canvas is new for each picture, as nothing clears it.
            ItemFrame(cv, g);
            draw(cv, g);
            ItemSparkles(cv, g);
            emit(std::string("Icons/") + name + "_" + Two(g), cv);
        }
    for (int i = 0; i < 4; ++i) {
        // The functions count from 0 and the file names from 01, hence i + 1.
        Canvas wing(128, 128);
        DrawArtifactWing(wing, i);
        emit("Icons/artifact_wing_" + Two(i + 1), wing);
        Canvas pet(128, 128);
        DrawPet(pet, i);
        emit("Icons/artifact_pet_" + Two(i + 1), pet);
    }
    // The word picks the drawing and the file name alike. DrawBuff takes unknown words as gold, so
    // a typing error here would give a coin under a wrong name.
    for (const char* kind : {"fever", "atk", "speed", "gold"}) {
        Canvas cv(128, 128);
        DrawBuff(cv, kind);
        emit(std::string("Icons/buff_") + kind, cv);
    }
    for (const char* kind : {"atk", "cri", "crirate"}) {
        Canvas cv(128, 128);
        DrawAbility(cv, kind);
        emit(std::string("Icons/ability_") + kind, cv);
    }
    // These three share DrawMenu; the other menu buttons are drawn by their own functions below.
    for (const char* kind : {"upgrade", "gacha", "myinfo"}) {
        Canvas cv(128, 128);
        DrawMenu(cv, kind);
        emit(std::string("Icons/menu_") + kind, cv);
    }
    {
        Canvas stage(128, 128);
        DrawStageMenu(stage);
        emit("Icons/menu_stage", stage);
        Canvas option(128, 128);
        DrawOptionMenu(option);
        emit("Icons/menu_option", option);
        Canvas mission(128, 128);
        DrawMissionMenu(mission);
        emit("Icons/menu_mission", mission);
    }
    {
        Canvas rank(128, 128);
        DrawRankMenu(rank);
        emit("Icons/menu_rank", rank);
    }
    for (int area = 0; area < 8; ++area)
        for (int n = 1; n <= 10; ++n) {
            // Thumbnails are 256 by 144, the size that the coordinates in DrawStage are written
            // for.
            Canvas cv(256, 144);
            DrawStage(cv, area, n);
            // Here the area is counted from 1, so the files run from 1-1 to 8-10.
            emit("stage_thumb/" + std::to_string(area + 1) + "-" + std::to_string(n), cv);
        }
    // One failure is enough for status 1, but all the other pictures have been tried by then. When
    // all goes well the count is 162: 60 items, 8 artifacts, 4 buffs, 3 abilities, 7 menu buttons
    // and 80 thumbnails.
    if (!ok) return 1;
    std::printf("gen_pictures: %d pictures written under %s\n", written, root.string().c_str());
    return 0;
}
