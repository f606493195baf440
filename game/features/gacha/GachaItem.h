// One item of a gacha result: its icon under a tint of its grade's colour that clears after a
// moment, the grade name that appears when it has cleared, and the glow of the rarer grades.
//
//   SetImage(db)   every glow off, the tint over the whole icon (factor 1), the icon of db.icon, the
//                  grade label hidden and set to the grade's name (or its number past the names);
//                  colour = GetGradeColor(db.grade) for the label and the tint; then the tint clears
//                  from 1 to 0 over 0.3 s after 0.4 s, and the grade label shows
//   GetGradeColor(grade)   12 and up red (particles[0] on), 10-11 cyan ([1]), 8-9 green ([2]),
//                  5-7 yellow ([3]), below white (no glow)
// Instances come from the pool "EffectPool" and go back to it when the result closes.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Object.h"
#include "engine/time/Tween.h"
#include "engine/core/Behaviour.h"

#include <array>

namespace engine {
class GameObject;
class Image;
class Label;
class TintEffect;
}  // namespace engine
struct ItemDB;

class GachaItem : public engine::Behaviour {
public:
    static constexpr float TINT_DELAY = 0.4f;
    static constexpr float TINT_TIME = 0.3f;

    engine::Ref<engine::TintEffect> effect;
    std::array<engine::Ref<engine::GameObject>, 4> particles;
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Label> gradeLabel;

    void SetImage(const ItemDB& db);
    engine::Color GetGradeColor(int grade);

    // The item shown (nullptr before the first SetImage).
    const ItemDB* item() const { return item_; }
    // The tint has cleared and the grade shows.
    bool revealed() const;

private:
    const ItemDB* item_ = nullptr;
    engine::TweenHandle tween_;
};
