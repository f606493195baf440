#include "Autoplay.h"

#include "core/NumberUtils.h"

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Engine.h"
#include "engine/time/Time.h"
#include "engine/ui/Label.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/ScrollList.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiDriver.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Where the player's thumb may rest when it touches the battlefield (1920x1080 canvas units): low in
// the middle, between the sleep control (bottom left) and the buff corner (bottom right), else the
// middle of the screen, else high up. Only a spot where nothing takes clicks is touched.
constexpr glm::vec2 BATTLEFIELD_POINTS[] = {{960.0f, 240.0f}, {960.0f, 540.0f}, {960.0f, 800.0f}};

bool TakesClicks(const engine::GameObject* go) {
    for (const engine::Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
        if (t->gameObject().GetComponent<engine::IPointerClickHandler>()) return true;
    return false;
}
// The battlefield touch is a second finger, so it never gets in the way of a press on a control.
constexpr int TOUCH_POINTER = 1;

// --- reading the inventory's rows -------------------------------------------------------------

constexpr const char* TABS[] = {"SwordTab", "ArmorTab", "AccessoryTab", "WingTab"};
constexpr float WHEEL_ROW = 5.0f;   // wheel steps of one row (300 units at 60 a step)
constexpr float ROW_HEIGHT = 300.0f;

engine::GameObject* Part(engine::GameObject* row, std::string_view path) {
    if (!row) return nullptr;
    engine::Transform* t = row->transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}

bool Up(engine::GameObject* go) { return go && go->activeInHierarchy(); }

// A label's text as shown (colour tags dropped).
std::string TextOf(engine::GameObject* go) {
    const engine::Label* label = go ? go->GetComponent<engine::Label>() : nullptr;
    return label ? label->plainText() : std::string();
}

// A number as the game shows gold: groups of digits each followed by its unit word ("1억 2345만 ").
double ParseAmount(std::string_view text) {
    double value = 0.0;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] < '0' || text[i] > '9')) ++i;
        if (i >= text.size()) break;
        double group = 0.0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') group = group * 10.0 + (text[i++] - '0');
        std::size_t end = text.find(' ', i);
        const std::string_view word = text.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
        int power = 0;
        for (std::size_t k = 1; k < NumberUtils::unitStr.size(); ++k) {
            std::string_view unit = NumberUtils::unitStr[k];
            unit.remove_suffix(1);
            if (unit == word) power = static_cast<int>(k);
        }
        value += group * std::pow(10.0, 4.0 * power);
        i = end == std::string_view::npos ? text.size() : end;
    }
    return value;
}

// A bonus as the row shows it ("1,234.50 %").
double ParseBonus(const std::string& text) {
    std::string digits;
    for (char c : text)
        if ((c >= '0' && c <= '9') || c == '.') digits += c;
    return digits.empty() ? 0.0 : std::stod(digits);
}

// The copies of "[ n/5 ]".
int ParseCopies(const std::string& text) {
    const std::size_t open = text.find("[ ");
    return open == std::string::npos ? 0 : std::atoi(text.c_str() + open + 2);
}

}  // namespace

bool ParseAutoplayPolicy(std::string_view text, AutoplayPolicy& out) {
    for (AutoplayPolicy p : {AutoplayPolicy::Boss, AutoplayPolicy::Farm, AutoplayPolicy::Idle}) {
        if (text == ToString(p)) {
            out = p;
            return true;
        }
    }
    return false;
}

std::string_view ToString(AutoplayPolicy policy) {
    switch (policy) {
        case AutoplayPolicy::Boss: return "boss";
        case AutoplayPolicy::Farm: return "farm";
        case AutoplayPolicy::Idle: return "idle";
    }
    return "boss";
}

Autoplay::Autoplay(AutoplaySettings settings) : settings_(settings) {
    settings_.lookFrames = std::max(1, settings_.lookFrames);
}

engine::GameObject* Autoplay::Control::Get() {
    if (!object) object = engine::Engine::current().scenes().activeScene().FindIncludingInactive(path);
    return object.get();
}

bool Autoplay::Shown(Control& control) {
    engine::GameObject* go = control.Get();
    return go && go->activeInHierarchy();
}

bool Autoplay::Clickable(Control& control) {
    engine::GameObject* go = control.Get();
    return go && engine::ui::IsClickable(*go);
}

bool Autoplay::Press(Control& control) {
    engine::GameObject* go = control.Get();
    return go && engine::ui::Click(*go);
}

bool Autoplay::AtLastStage() {
    engine::GameObject* go = stageLabel_.Get();
    const engine::Label* label = go ? go->GetComponent<engine::Label>() : nullptr;
    return label && label->text() == LAST_STAGE_TEXT;
}

bool Autoplay::Touch(glm::vec2 point) {
    engine::ui::PointerDown(point, TOUCH_POINTER);
    touchPoint_ = point;
    touching_ = true;
    return true;
}

void Autoplay::Look() {
    if (--framesToLook_ > 0) return;
    framesToLook_ = settings_.lookFrames;
    Decide(engine::Time::unscaledTimeAsDouble());
}

void Autoplay::Decide(double now) {
    if (touching_) {
        engine::ui::PointerUp(touchPoint_, TOUCH_POINTER);
        touching_ = false;
    }

    // What the screen shows: is a boss fight on, has it ended, how.
    const bool open = Shown(result_);
    const bool won = open && !resultOpen_;
    if (won) {
        ++counts_.bossWins;
        resultThisFight_ = true;
        rest_ = FIRST_REST;
        videoAskedAt_ = -1.0;
    }
    resultOpen_ = open;
    const bool fighting = Shown(runAway_);
    if (fighting && !fighting_) resultThisFight_ = open;
    const bool lost = !fighting && fighting_ && !resultThisFight_;
    if (lost) {
        ++counts_.bossLosses;
        restUntil_ = now + rest_;
        rest_ = std::min(rest_ * 2.0, LONGEST_REST);
    }
    fighting_ = fighting;
    WatchLife(now, won, lost);

    // The first row that applies.
    if (Shown(sleep_)) {
        ReleaseHold();
        // A finger held on the sleep screen until the next look: the release wakes the game, and
        // the hold tells it someone is there (a tap within one frame would put it back to sleep).
        // The screen takes a moment to fade away after a wake.
        if (now - lastWake_ >= WAKE_FADE && Touch(engine::ui::CenterOf(*sleep_.Get()))) {
            ++counts_.wakes;
            lastWake_ = now;
        }
        lastTouch_ = now;
        return;
    }
    if (AnswerAlert(now)) return;
    if (EnterName()) return;
    // The time away's popup: its gold is paid already; "확인" shows the whole amount, again closes.
    if (Shown(away_)) {
        ReleaseHold();
        if (Clickable(awayOk_)) Press(awayOk_);
        return;
    }
    // The fever button stays lit while the fever runs (presses then do nothing): the fever's look
    // on the battlefield tells the player it is on.
    if (!Shown(feverLook_) && Clickable(fever_)) {
        if (Press(fever_)) ++counts_.fevers;
        return;
    }
    if (open) {
        ReleaseHold();
        if (settings_.policy == AutoplayPolicy::Farm) {
            if (Clickable(again_)) Press(again_);
            return;
        }
        if (settings_.watchVideo && videoAskedAt_ < 0.0) {
            if (Clickable(ad_) && Press(ad_)) {
                ++counts_.videos;
                videoAskedAt_ = now;
            }
            return;
        }
        if (videoAskedAt_ >= 0.0 && now - videoAskedAt_ < VIDEO_PATIENCE) return;   // the video plays
        // On the last stage there is no next one: the player fights on where they are.
        if (AtLastStage() && Clickable(again_)) {
            Press(again_);
            return;
        }
        if (Clickable(next_)) Press(next_);
        return;
    }
    if (VisitRanking(now)) return;
    if (settings_.policy == AutoplayPolicy::Boss && Life(now)) return;
    if (settings_.policy != AutoplayPolicy::Idle && settings_.claimMissions && Missions(now)) return;
    if (Spend(now)) return;
    if (settings_.policy != AutoplayPolicy::Idle && settings_.buyArtifacts && Artifacts(now)) return;
    if (settings_.policy != AutoplayPolicy::Idle && settings_.useInventory && Items(now)) return;
    if (settings_.policy != AutoplayPolicy::Idle && now >= restUntil_ && Clickable(boss_)) {
        if (Press(boss_)) ++counts_.bossAttempts;
        return;
    }
    if (now - lastTouch_ >= TOUCH_EVERY) {
        lastTouch_ = now;
        for (glm::vec2 point : BATTLEFIELD_POINTS) {
            if (TakesClicks(engine::ui::HitTest(point))) continue;
            if (Touch(point)) ++counts_.touches;
            break;
        }
    }
}

// ------------------------------------------------------------------ the inventory round

void Autoplay::EndItemRound() {
    itemStep_ = ItemStep::Closed;
    bestRow_ = -1;
    bestBonus_ = -1.0;
    mergedAt_ = -1;
    equipTries_ = 0;
}

bool Autoplay::Items(double now) {
    if (!Shown(inventory_)) {
        if (itemStep_ != ItemStep::Closed) EndItemRound();   // closed under the player's hand
        if (now - lastItems_ < ITEMS_EVERY || !Clickable(inventoryButton_)) return false;
        lastItems_ = now;
        if (!Press(inventoryButton_)) return false;
        ++counts_.itemRounds;
        itemBudget_ = ParseAmount(TextOf(goldLabel_.Get())) / 2.0;
        itemTab_ = 0;
        itemLooks_ = 0;
        itemStep_ = ItemStep::Sweep;   // the popup opens on the first tab, the list at its start
        return true;
    }
    if (itemStep_ == ItemStep::Closed) return false;   // opened by someone else: not this round's
    if (Shown(alert_)) {
        // The merge would use every copy of the equipped item: yes (the new copy is better).
        if (Clickable(alertOk_) && Press(alertOk_)) ++counts_.itemMerges;
        return true;
    }
    if (++itemLooks_ > ITEM_ROUND_LOOKS) itemStep_ = ItemStep::Close;

    engine::GameObject* rows = inventoryRows_.Get();
    engine::GameObject* listObject = inventoryList_.Get();
    auto row = [&](int index) -> engine::GameObject* {
        engine::Transform* t = rows ? rows->transform().Find("Cell " + std::to_string(index)) : nullptr;
        return t && t->gameObject().activeInHierarchy() ? &t->gameObject() : nullptr;
    };
    auto wheel = [&](float steps) {
        if (listObject) engine::ui::Scroll(engine::ui::CenterOf(*listObject), {0.0f, steps});
    };

    switch (itemStep_) {
        case ItemStep::Closed: return false;
        case ItemStep::Tab: {
            engine::GameObject* tabs = inventoryTabs_.Get();
            engine::GameObject* tab = Part(tabs, TABS[itemTab_]);
            bestRow_ = -1;
            bestBonus_ = -1.0;
            mergedAt_ = -1;
            equipTries_ = 0;
            itemStep_ = ItemStep::Sweep;
            if (tab && engine::ui::Click(*tab)) return true;
            return ItemSweep();
        }
        case ItemStep::Sweep: return ItemSweep();
        case ItemStep::Equip: {
            if (bestRow_ < 0) {
                itemStep_ = ItemStep::Level;
                return Items(now);
            }
            engine::GameObject* best = row(bestRow_);
            engine::GameObject* equip = Part(best, "EquipButton");
            engine::GameObject* unequip = Part(best, "UnequipButton");
            // The whole row in view: its top (level-up) and bottom (equip) controls both take a press.
            engine::ScrollList* list = listObject ? listObject->GetComponent<engine::ScrollList>() : nullptr;
            const bool reachable =
                best && list && (Up(equip) || Up(unequip)) &&
                std::abs(engine::ui::CenterOf(*best).y - engine::ui::CenterOf(*listObject).y) <=
                    (list->viewportSize() - ROW_HEIGHT) / 2.0f + 1.0f;
            if (!reachable) {
                // Roll the wheel towards the row: up when it lies above what is seen, else down.
                bool above = true;
                if (best) {
                    above = engine::ui::CenterOf(*best).y > engine::ui::CenterOf(*listObject).y;
                } else if (rows) {
                    for (int i = 0; i < rows->transform().childCount(); ++i) {
                        engine::GameObject& r = rows->transform().GetChild(i)->gameObject();
                        if (r.activeInHierarchy() && std::atoi(r.name().c_str() + 5) < bestRow_) above = false;
                    }
                }
                wheel(above ? WHEEL_ROW : -WHEEL_ROW);
                if (++equipTries_ > 40) itemStep_ = ItemStep::Level;
                return true;
            }
            equipTries_ = 0;
            itemStep_ = ItemStep::Level;
            if (Up(equip) && engine::ui::Click(*equip)) {
                ++counts_.itemEquips;
                return true;
            }
            return Items(now);
        }
        case ItemStep::Level: {
            engine::GameObject* best = bestRow_ >= 0 ? row(bestRow_) : nullptr;
            engine::GameObject* button = Part(best, "LevelUpButton");
            const double price = ParseAmount(TextOf(Part(button, "Price")));
            if (best && Up(Part(best, "UnequipButton")) && button && engine::ui::IsClickable(*button) && price > 0.0 &&
                price <= itemBudget_ && engine::ui::Click(*button)) {
                itemBudget_ -= price;
                counts_.itemGold += price;
                ++counts_.itemLevelUps;
                return true;
            }
            if (++itemTab_ >= static_cast<int>(std::size(TABS))) {
                itemStep_ = ItemStep::Close;
                return Items(now);
            }
            itemStep_ = ItemStep::Tab;
            return Items(now);
        }
        case ItemStep::Close:
            EndItemRound();
            if (Clickable(inventoryClose_)) Press(inventoryClose_);
            return true;
    }
    return false;
}

// One look down the list: merge the first row that holds five copies, remember the best held row,
// or roll the wheel a row further; at the end of the list, on to equipping.
bool Autoplay::ItemSweep() {
    engine::GameObject* rows = inventoryRows_.Get();
    engine::GameObject* listObject = inventoryList_.Get();
    engine::ScrollList* list = listObject ? listObject->GetComponent<engine::ScrollList>() : nullptr;
    if (!rows || !list) {
        itemStep_ = ItemStep::Close;
        return false;
    }
    std::vector<ItemRow> visible;
    for (int i = 0; i < rows->transform().childCount(); ++i) {
        engine::GameObject& r = rows->transform().GetChild(i)->gameObject();
        if (!r.activeInHierarchy() || r.name().rfind("Cell ", 0) != 0) continue;
        visible.push_back({std::atoi(r.name().c_str() + 5), &r});
    }
    std::sort(visible.begin(), visible.end(), [](const ItemRow& a, const ItemRow& b) { return a.index < b.index; });
    for (const ItemRow& r : visible) {
        if (Up(Part(r.row, "Locked"))) continue;
        engine::GameObject* mergeAll = Part(r.row, "MergeAllButton");
        const int copies = ParseCopies(TextOf(Part(r.row, "Count")));
        // The top grade has no merge: its last answer ("최고 레벨입니다.") is not asked again.
        const bool top = r.index + 1 >= list->numberOfCells();
        if (copies >= 5 && !top && r.index != mergedAt_ && mergeAll && engine::ui::IsClickable(*mergeAll) &&
            engine::ui::Click(*mergeAll)) {
            ++counts_.itemMerges;
            mergedAt_ = r.index;
            return true;
        }
        if (r.index == mergedAt_ && copies < 5) mergedAt_ = -1;
        const double bonus = ParseBonus(TextOf(Part(r.row, "Description/Current")));
        if (copies >= 1 && bonus > bestBonus_) {
            bestBonus_ = bonus;
            bestRow_ = r.index;
        }
        // A held row without copies that is equipped still counts: it is what the hero wears.
        if (copies < 1 && Up(Part(r.row, "UnequipButton")) && bonus > bestBonus_) {
            bestBonus_ = bonus;
            bestRow_ = r.index;
        }
    }
    if (list->scrollPosition() + 1.0f < list->scrollSize()) {
        engine::ui::Scroll(engine::ui::CenterOf(*listObject), {0.0f, -WHEEL_ROW});
        return true;
    }
    itemStep_ = ItemStep::Equip;
    return false;
}
