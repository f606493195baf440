/*
 * Makes the camera follow the fever by asking BuffManager every frame and rewriting clear mode,
 * mask and effect object, changed or not. No fever state is kept here, so either look can be
 * applied repeatedly. Both masks stay 0, which draws no layer, until Init has found mainCam.
 */
#include "features/EffectManager.h"

#include "core/Buff.h"
#include "engine/core/LayerMask.h"
#include "engine/log/Log.h"
#include "engine/scene3d/Camera.h"
#include "features/BuffManager.h"

#include <cstdint>

namespace {

// The bit of a named layer; 0 (logged) for a name the project does not have.
std::uint32_t LayerBit(const char* name) {
    const int layer = engine::LayerMask::NameToLayer(name);
    // Checked before the shift, which is undefined for a negative count; the 0 returned instead
    // leaves Init's mask as it is, both when clearing and when setting.
    if (layer < 0 || layer >= engine::LayerMask::kMaxLayers) {
        engine::Log::Error("EffectManager: there is no layer \"{}\"; the fever look leaves it out", name);
        return 0;
    }
    return 1u << layer;
}

}  // namespace

void EffectManager::Start() { Init(); }

void EffectManager::Init() {
    engine::Camera* camera = mainCam.get();
    if (camera == nullptr) return;
    // Must be read while the ordinary look is on: taken during the fever, it would record the
    // fever mask as the ordinary one.
    defultCullLayer = camera->cullingMask;
    const std::uint32_t mask = static_cast<std::uint32_t>(defultCullLayer);
    feverCullLayer = static_cast<int>((mask & ~LayerBit("BG")) | LayerBit("FEVER_EFFECT"));
    HideFeverEffect();
}

void EffectManager::ShowFeverEffect() {
    engine::Camera* camera = mainCam.get();
    if (camera == nullptr) return;
    camera->clearFlags = engine::Camera::ClearFlags::SolidColor;
    camera->cullingMask = feverCullLayer;
    if (engine::GameObject* effect = feverEffect.get()) effect->SetActive(true);
}

void EffectManager::HideFeverEffect() {
    engine::Camera* camera = mainCam.get();
    if (camera == nullptr) return;
    camera->clearFlags = engine::Camera::ClearFlags::Skybox;
    camera->cullingMask = defultCullLayer;
    if (engine::GameObject* effect = feverEffect.get()) effect->SetActive(false);
}

void EffectManager::Update() {
    if (BuffManager::instance().isActiveBuff(Buff::FEVER)) {
        ShowFeverEffect();
    } else {
        HideFeverEffect();
    }
}
