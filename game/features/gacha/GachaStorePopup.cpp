/*
 * Sells draws of two fixed sizes: DrawAndPay charges first, and only a draw it returns reaches
 * OpenGachaResultPopup, which hands the rows to the result popup and closes the store. A refused
 * draw leaves the store open.
 */
#include "features/gacha/GachaStorePopup.h"

#include "features/gacha/GachaDraw.h"
#include "features/gacha/GachaResultPopup.h"

#include "engine/core/GameObject.h"

void GachaStorePopup::Show() {
    PopupBase::Show();
    if (rateTablePanel) rateTablePanel->SetActive(false);
}

void GachaStorePopup::TryGacha_1(const std::string& category) {
    if (auto items = gacha::DrawAndPay(category, 1, PRICE_1)) OpenGachaResultPopup(category, *items);
}

void GachaStorePopup::TryGacha_11(const std::string& category) {
    if (auto items = gacha::DrawAndPay(category, 11, PRICE_11)) OpenGachaResultPopup(category, *items);
}

void GachaStorePopup::OpenGachaResultPopup(const std::string& category, const std::vector<const ItemDB*>& items) {
    if (resultPopup) resultPopup->ShowResult(category, items);
    Hide();
}
