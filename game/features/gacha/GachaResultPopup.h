// The result of a gacha draw: the items revealed one after another in a grid (GachaItem.h), then the
// buttons to draw again in the same category (1, 11 or 56 items) or to close.
//
//   ShowResult(category, items)   shows the popup with the buttons hidden and starts the reveal of
//                                 that many items (1, 11 or 56; any other count shows nothing more)
//   TryGacha(n)                   another draw of n items of the same category for
//                                 GetRequestRubyCost(n) rubies (1: 25, 11: 250, 56: 1200, else 25 x n);
//                                 too few rubies: "루비가 부족합니다." and the result stays
//   Hide()                        closes it and gives every revealed item back to "EffectPool"
//
// Reveals (positions inside `area`, from its centre):
//   1 item     (0, 80), scale 3; the buttons 1 s after it
//   11 items   ((i mod 4) x 300 - 500, 150 - (i / 4) x 180), scale 1.5, 0.1 s apart; the buttons
//              0.1 s + 1 s after the last
//   56 items   ((i mod 10) x 150 - 700, 210 - (i / 10) x 100), scale 0.9, 0.05 s apart; the buttons
//              0.05 s + 1 s after the last
// The reveal sound plays as a reveal starts.
#pragma once

#include "ui/PopupBase.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Routine.h"

#include <map>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class Label;
class RectTransform;
}  // namespace engine
class GachaItem;
struct ItemDB;

class GachaResultPopup : public PopupBase {
public:
    engine::Template gachaItemPrefab;                  // set in the scene: its root carries a GachaItem
    engine::Ref<engine::RectTransform> area;           // set in the scene
    engine::Ref<engine::GameObject> buttonArea;        // set in the scene
    engine::AudioClipPtr revealClip;                   // set in the scene
    engine::Ref<engine::Label> categoryLabel;          // set in the scene: the category's name
    std::map<std::string, std::string> categoryNames;  // set in the scene: "sword" -> "무기", ...
    std::string resultCategory;

    void ShowResult(const std::string& categroty, const std::vector<const ItemDB*>& items);
    void TryGacha(int n);
    static int GetRequestRubyCost(int n);
    void Hide() override;

    // The items revealed so far, in draw order.
    const std::vector<engine::Ref<GachaItem>>& shownItems() const { return shown_; }

private:
    engine::Routine ShowReslut1();
    engine::Routine ShowReslut11();
    engine::Routine ShowReslut56();
    engine::Routine Reveal(int columns, float dx, float dy, float x0, float y0, float scale, float step);
    void Place(const ItemDB& item, float x, float y, float scale);

    std::vector<const ItemDB*> items_;
    std::vector<engine::Ref<GachaItem>> shown_;
};
