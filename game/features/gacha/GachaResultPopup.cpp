/*
 * Shows a paid draw as a timed grid of pooled items and sells the next draw from the same popup.
 * ShowResult stores the rows and starts one coroutine by their number; that coroutine calls Place
 * for each item and brings the buttons back at the end. TryGacha pays first, then hides and shows
 * again, so the old items return to the pool before new ones are spawned.
 */
#include "features/gacha/GachaResultPopup.h"

#include "features/gacha/GachaDraw.h"
#include "features/gacha/GachaItem.h"
#include "ui/SoundManager.h"

#include "engine/ui/ObjectPool.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

namespace {
constexpr char EFFECT_POOL[] = "EffectPool";
constexpr float BUTTONS_AFTER = 1.0f;
}  // namespace

// 11 and 56 have their own prices; any other count pays the single price for each item, so 5 items
// cost 125.
int GachaResultPopup::GetRequestRubyCost(int n) {
    switch (n) {
        case 1: return 25;
        case 11: return 250;
        case 56: return 1200;
        default: return 25 * n;
    }
}

void GachaResultPopup::TryGacha(int n) {
    auto items = gacha::DrawAndPay(resultCategory, n, GetRequestRubyCost(n));
    if (!items) return;   // the shown result stays
    const std::string category = resultCategory;
    Hide();
    ShowResult(category, *items);
}

void GachaResultPopup::ShowResult(const std::string& categroty, const std::vector<const ItemDB*>& items) {
    Show();
    // The buttons stay hidden during the reveal, so another draw cannot be started from them until
    // the coroutine shows them again.
    if (buttonArea) buttonArea->SetActive(false);
    resultCategory = categroty;
    if (categoryLabel) {
        const auto name = categoryNames.find(categroty);
        categoryLabel->SetText(name != categoryNames.end() ? name->second : categroty);
    }
    items_ = items;
    shown_.clear();
    shown_.reserve(items.size());
    if (items.size() != 1 && items.size() != 11 && items.size() != 56) return;
    if (revealClip) SoundManager::instance().PlayFx(revealClip);
    switch (items.size()) {
        case 56: StartCoroutine(ShowReslut56()); break;
        case 11: StartCoroutine(ShowReslut11()); break;
        default: StartCoroutine(ShowReslut1()); break;
    }
}

// Without the pool, the area or a spawned instance the item is skipped, and the reveal carries on
// with its usual timing.
void GachaResultPopup::Place(const ItemDB& item, float x, float y, float scale) {
    engine::SpawnPool* pool = engine::PoolManager::Pools(EFFECT_POOL);
    if (!pool || !area) return;
    GachaItem* shown = pool->Spawn<GachaItem>(gachaItemPrefab, area.get());
    if (!shown) return;
    shown->transform().SetLocalPosition({x, y, 0.0f});
    shown->transform().SetLocalScale({scale, scale, scale});
    shown->SetImage(item);
    shown_.emplace_back(shown);
}

engine::Routine GachaResultPopup::ShowReslut1() {
    if (!items_.empty()) Place(*items_[0], 0.0f, 80.0f, 3.0f);
    co_await engine::WaitForSeconds(BUTTONS_AFTER);
    if (buttonArea) buttonArea->SetActive(true);
}

engine::Routine GachaResultPopup::ShowReslut11() { return Reveal(4, 300.0f, 180.0f, -500.0f, 150.0f, 1.5f, 0.1f); }

engine::Routine GachaResultPopup::ShowReslut56() { return Reveal(10, 150.0f, 100.0f, -700.0f, 210.0f, 0.9f, 0.05f); }

// Fills rows from the left, with y falling by dy for each row. With the 11-item values, i = 5 is
// column 1 of row 1: x = 300 - 500 = -200, y = 150 - 180 = -30.
engine::Routine GachaResultPopup::Reveal(int columns, float dx, float dy, float x0, float y0, float scale, float step) {
    for (size_t i = 0; i < items_.size(); ++i) {
        const int n = static_cast<int>(i);
        // n / columns must stay an integer division, as it gives the row number; the cast comes
        // after it.
        Place(*items_[i], static_cast<float>(n % columns) * dx + x0, y0 - static_cast<float>(n / columns) * dy, scale);
        co_await engine::WaitForSeconds(step);
    }
    co_await engine::WaitForSeconds(BUTTONS_AFTER);
    if (buttonArea) buttonArea->SetActive(true);
}

void GachaResultPopup::Hide() {
    PopupBase::Hide();
    // Every revealed item goes back, also one spawned while the popup hid (nothing else lives in
    // the area).
    std::vector<engine::GameObject*> revealed;
    // The items are gathered before any is despawned, so the loop does not walk the area's
    // children while they are being given back.
    if (area)
        for (engine::Transform* child : area->children())
            if (child->gameObject().GetComponent<GachaItem>()) revealed.push_back(&child->gameObject());
    shown_.clear();
    if (revealed.empty()) return;
    engine::SpawnPool* pool = engine::PoolManager::Pools(EFFECT_POOL);
    if (!pool) return;
    for (engine::GameObject* go : revealed) pool->Despawn(*go);
}
