/*
 * Animates a pooled label with two tweens started on each enable, one for the rise and one for the
 * fade; the end of the rise hands the object back to its pool. Awake has to cache the label and
 * its starting alpha first, since every enable restores that alpha.
 */
#include "ui/FloatingText.h"

#include "engine/ui/Label.h"
#include "engine/ui/ObjectPool.h"

#include <algorithm>

namespace {
constexpr char EFFECT_POOL[] = "EffectPool";
}

void FloatingText::Awake() {
    text = GetComponent<engine::Label>();
    if (text) startAlpha_ = text->color.a;
}

void FloatingText::OnEnable() {
    // The previous run's fade may have left the alpha at 0, so a reused instance needs it put
    // back.
    if (text) text->color.a = startAlpha_;
    placed_ = false;
    // The spawner places the number after it comes out of the pool: the rise starts from where the
    // number stands when the tween first runs, later in the same frame.
    engine::Tween::Float(0.0f, rise, duration,
                         [this](float up) {
                             engine::Transform& t = transform();
                             // Only the first tween step records the position; later steps add
                             // their offset to that fixed start, so offsets don't accumulate.
                             if (!placed_) {
                                 start_ = t.localPosition();
                                 placed_ = true;
                             }
                             t.SetLocalPosition(start_ + glm::vec3(0.0f, up, 0.0f));
                         })
        .SetEase(riseEase)
        .SetTarget(gameObject())
        .SetPresentationOnly()
        .OnComplete([this] { Destroy(); });
    if (text) {
        // Capping the fade at the duration keeps its delay from going negative: the defaults wait
        // 0.8 - 0.35 = 0.45 s, and a fadeTime of 1 would give a 0.8 s fade with no delay.
        const float fade = std::min(fadeTime, duration);
        engine::Tween::Float(startAlpha_, 0.0f, fade,
                             [this](float a) {
                                 if (text) text->color.a = a;
                             })
            .SetDelay(duration - fade)
            .SetEase(engine::Ease::Linear)
            .SetTarget(gameObject())
            .SetPresentationOnly();
    }
}

void FloatingText::SetText(std::string_view msg) {
    if (text) text->SetText(msg);
}

void FloatingText::Destroy() {
    if (engine::SpawnPool* pool = engine::PoolManager::Pools(EFFECT_POOL)) pool->Despawn(gameObject());
}
