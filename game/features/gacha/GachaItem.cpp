/*
 * Dresses one pooled result item for a drawn row and plays its reveal. SetImage first clears what
 * an earlier use left behind, then colours the item through GetGradeColor and starts a delayed
 * tween. The tween's end shows the grade label, and that label's active state is what revealed()
 * reads.
 */
#include "features/gacha/GachaItem.h"

#include "core/GameDataConfig.h"
#include "data/ItemDB.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

#include <string>

void GachaItem::SetImage(const ItemDB& db) {
    item_ = &db;
    for (auto& particle : particles)
        if (particle) particle->SetActive(false);
    // An instance reused in mid reveal still has its old tween, which would go on changing the new
    // tint and show the label early.
    tween_.Kill();
    if (effect) effect->SetFactor(1.0f);
    if (icon) icon->SetSprite(db.icon);
    if (gradeLabel) {
        gradeLabel->gameObject().SetActive(false);
        const auto& names = GameDataConfig::GRADE_STRING;
        gradeLabel->SetText(db.grade >= 0 && static_cast<size_t>(db.grade) < names.size()
                                ? std::string(names[static_cast<size_t>(db.grade)])
                                : std::to_string(db.grade));
    }
    const engine::Color color = GetGradeColor(db.grade);
    if (gradeLabel) gradeLabel->color = color;
    if (effect) effect->color = color;

    // The callbacks test this reference because they can run after the item is gone.
    engine::Ref<GachaItem> self = this;
    tween_ = engine::Tween::Float(1.0f, 0.0f, TINT_TIME,
                                  [self](float f) {
                                      if (self && self->effect) self->effect->SetFactor(f);
                                  })
                 .SetDelay(TINT_DELAY)
                 .SetTarget(gameObject())
                 .OnComplete([self] {
                     if (self && self->gradeLabel) self->gradeLabel->gameObject().SetActive(true);
                 });
}

// Also lights the matching glow and turns none off, so SetImage clears them first. Grade 11 fails
// the test for 12, passes the one for 10 and lights particles[1].
engine::Color GachaItem::GetGradeColor(int grade) {
    auto light = [this](size_t i) {
        if (particles[i]) particles[i]->SetActive(true);
    };
    if (grade >= 12) {
        light(0);
        return engine::Color::red;
    }
    if (grade >= 10) {
        light(1);
        return engine::Color::cyan;
    }
    if (grade >= 8) {
        light(2);
        return engine::Color::green;
    }
    if (grade >= 5) {
        light(3);
        return engine::Color::yellow;
    }
    return engine::Color::white;
}

bool GachaItem::revealed() const { return gradeLabel && gradeLabel->gameObject().activeSelf(); }
