// The gacha store: draws of 1 item (25 rubies) and 11 items (250 rubies) of a category, and the
// table of odds. A paid draw closes the store and shows its items in the result popup.
//
//   Show()                       shows the store with the odds folded away
//   TryGacha_1(category)         25 rubies, 1 item; too few rubies: "루비가 부족합니다."
//   TryGacha_11(category)        250 rubies, 11 items
//   OpenGachaResultPopup(category, n)   the result of the paid draw, then the store hides
// Paying, crediting and saving: GachaDraw.h.
#pragma once

#include "ui/PopupBase.h"

#include "engine/core/Object.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class GameObject;
}
class GachaResultPopup;
struct ItemDB;

class GachaStorePopup : public PopupBase {
public:
    static constexpr int PRICE_1 = 25;
    static constexpr int PRICE_11 = 250;

    engine::Ref<GachaResultPopup> resultPopup;      // set in the scene
    engine::Ref<engine::GameObject> rateTablePanel; // set in the scene

    void Show() override;
    void TryGacha_1(const std::string& category);
    void TryGacha_11(const std::string& category);

private:
    void OpenGachaResultPopup(const std::string& category, const std::vector<const ItemDB*>& items);
};
