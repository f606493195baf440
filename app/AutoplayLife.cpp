// The long game of the autoplay (see Autoplay.h): when to rebirth, and which stage to play, read off
// the HUD, the player info and the stage list as a player reads them.
#include "Autoplay.h"

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiDriver.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr int LAST_STAGE = 79;
constexpr int STAGES_PER_AREA = 10;
constexpr int REBIRTH_STAGE = 20;          // the boss of 2-10 beaten: the player info pays coins
constexpr double REBIRTH_PATIENCE = 30.0;  // seconds for the new life to show after "환생"
constexpr float WHEEL_ROW = 5.0f;          // wheel steps of one row of the stage list (300 units)
constexpr char BOSS_OPEN_TEXT[] = "보스도전";

const std::string& PlainText(engine::GameObject* go) {
    static const std::string none;
    const engine::Label* label = go ? go->GetComponent<engine::Label>() : nullptr;
    return label ? label->plainText() : none;
}

// "STAGE 3-7" is stage index 26; -1 for any other text.
int ParseStage(std::string_view text) {
    constexpr std::string_view prefix = "STAGE ";
    if (text.substr(0, prefix.size()) != prefix) return -1;
    text.remove_prefix(prefix.size());
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos) return -1;
    const int area = std::atoi(std::string(text.substr(0, dash)).c_str());
    const int number = std::atoi(std::string(text.substr(dash + 1)).c_str());
    if (area < 1 || number < 1 || number > STAGES_PER_AREA) return -1;
    return std::min((area - 1) * STAGES_PER_AREA + number - 1, LAST_STAGE);
}

// The digits of a whole number as "N0" writes it ("1,234"); -1 without digits ("--").
long long ParseWhole(std::string_view text) {
    long long n = -1;
    for (char c : text) {
        if (c < '0' || c > '9') continue;
        n = std::min((n < 0 ? 0 : n) * 10 + (c - '0'), 1'000'000'000'000LL);
    }
    return n;
}

engine::GameObject* Child(engine::GameObject* go, std::string_view path) {
    engine::Transform* t = go ? go->transform().Find(path) : nullptr;
    return t ? &t->gameObject() : nullptr;
}

}  // namespace

int Autoplay::StageShown() { return ParseStage(PlainText(stageLabel_.Get())); }

void Autoplay::WatchLife(double now, bool won, bool lost) {
    if (settings_.policy != AutoplayPolicy::Boss) return;
    const std::string& text = PlainText(stageLabel_.Get());
    if (text != stageText_) {
        stageText_ = text;
        const int stage = ParseStage(text);
        if (stage != stage_) {
            stage_ = stage;
            tenKillsFrom_ = -1.0;
            tenKills_ = -1.0;
        }
        if (topOpen_ < 0) {
            topOpen_ = stage_;
            lastWin_ = now;
        }
        if (rebirthAskedAt_ >= 0.0 && stage_ == 0) {
            // The new life: 1-1 with the coins.
            ++counts_.rebirths;
            counts_.rebirthCoins += rebirthOffer_;
            bestBefore_ = std::max(bestBefore_, topOpen_);
            rebirthAskedAt_ = -1.0;
            topOpen_ = 0;
            lastWin_ = now;
            lossesInRow_ = 0;
            restUntil_ = 0.0;
            rest_ = FIRST_REST;
            endReachedAt_ = -1.0;
        }
    }
    if (won) {
        if (stage_ == LAST_STAGE && endReachedAt_ < 0.0) endReachedAt_ = now;
        lastWin_ = now;
        lossesInRow_ = 0;
        if (stage_ >= 0) topOpen_ = std::max(topOpen_, std::min(stage_ + 1, LAST_STAGE));
    }
    if (lost) ++lossesInRow_;

    // How long ten ordinary kills take here: from the counter's 0 to "보스도전".
    const std::string& counter = PlainText(killCounter_.Get());
    if (counter == BOSS_OPEN_TEXT) {
        if (tenKillsFrom_ >= 0.0) tenKills_ = now - tenKillsFrom_;
        tenKillsFrom_ = -1.0;
    } else if (tenKillsFrom_ < 0.0 && counter.rfind("0 /", 0) == 0) {
        tenKillsFrom_ = now;
    }
}

bool Autoplay::Life(double now) {
    if (rebirthAskedAt_ >= 0.0) {
        if (now - rebirthAskedAt_ < REBIRTH_PATIENCE) return true;   // the fade, then the new life
        // No new life came (refused): the question waits.
        rebirthAskedAt_ = -1.0;
        rebirthNotBefore_ = now + REBIRTH_RECHECK;
        if (Clickable(myInfoClose_)) return Press(myInfoClose_);
    }
    if (stageTarget_ >= 0) return PickStage();
    if (myInfoOpened_) return Rebirth(now);

    // Only from the battle screen, between fights.
    if (fighting_ || Shown(upgradePopup_) || Shown(gachaStore_) || Shown(gachaResult_) || Shown(inventory_) ||
        Shown(myInfo_) || Shown(stagePopup_) || stage_ < 0)
        return false;

    // Stalled: no boss won for a while, the last two fights lost. Below the best stage of the earlier
    // lives it waits longer: the climb there is still to come and the items are still catching up.
    const double wait = topOpen_ >= bestBefore_ ? stall_ : stallBelowBest_;
    // The last boss beaten: this life has nowhere further to go.
    const bool ended = endReachedAt_ >= 0.0 && now - endReachedAt_ >= stall_;
    if (topOpen_ >= REBIRTH_STAGE && now >= rebirthNotBefore_ && (ended || (now - lastWin_ >= wait && lossesInRow_ >= 2))) {
        if (!Clickable(myInfoButton_) || !Press(myInfoButton_)) return false;
        myInfoOpened_ = true;
        return true;
    }
    int target = -1;
    if (stage_ >= 1 && stage_ == topOpen_ && lossesInRow_ >= 2 && tenKills_ > SLOW_TEN_KILLS && now < restUntil_)
        target = stage_ - 1;   // step back for a faster farm while resting
    else if (stage_ < topOpen_ && now >= restUntil_)
        target = topOpen_;     // rested: back up for the boss
    if (target < 0 || !Clickable(stageButton_) || !Press(stageButton_)) return false;
    stageTarget_ = target;
    stageLooks_ = 0;
    return true;
}

bool Autoplay::Rebirth(double now) {
    myInfoOpened_ = false;
    if (!Shown(myInfo_)) {
        rebirthNotBefore_ = now + REBIRTH_RECHECK;
        return false;
    }
    const long long coins = ParseWhole(PlainText(rebirthCoins_.Get()));
    if (coins < REBIRTH_MIN_COINS || !Clickable(rebirthButton_)) {
        rebirthNotBefore_ = now + REBIRTH_RECHECK;
        if (Clickable(myInfoClose_)) Press(myInfoClose_);
        return true;
    }
    if (!Press(rebirthButton_)) return true;
    lastPress_ = now;   // the confirmation that follows is answered O.K.
    rebirthAskedAt_ = now;
    rebirthOffer_ = static_cast<int>(coins);
    return true;
}

bool Autoplay::PickStage() {
    auto done = [&] {
        stageTarget_ = -1;
        stageLooks_ = 0;
        stageGoPressed_ = false;
    };
    ++stageLooks_;
    if (!Shown(stagePopup_)) {
        // Gone: the move reloaded the battle (the label tells), or the list closed under the hand.
        if (stage_ == stageTarget_ || stageLooks_ > STAGE_PICK_LOOKS || (!stageGoPressed_ && stageLooks_ > 2)) done();
        return stageTarget_ >= 0;
    }
    if (stageGoPressed_ && stageLooks_ <= STAGE_PICK_LOOKS) return true;   // the fade, then the reload
    if (stageLooks_ > STAGE_PICK_LOOKS) {
        done();
        if (Clickable(stageClose_)) Press(stageClose_);
        return true;
    }
    // The area: "AREA no.N".
    const long long area = ParseWhole(PlainText(stageArea_.Get())) - 1;
    const int want = stageTarget_ / STAGES_PER_AREA;
    if (area >= 0 && area != want) {
        Control& pager = area < want ? stageNext_ : stagePrev_;
        if (Clickable(pager)) Press(pager);
        return true;
    }
    engine::GameObject* rows = stageRows_.Get();
    engine::GameObject* list = stageList_.Get();
    if (!rows || !list) {
        done();
        return false;
    }
    const int k = stageTarget_ % STAGES_PER_AREA;
    engine::GameObject* row = Child(rows, "Cell " + std::to_string(k));
    if (row && !row->activeInHierarchy()) row = nullptr;
    if (row) {
        engine::GameObject* locked = Child(row, "Locked");
        if (locked && locked->activeInHierarchy()) {
            // Not open after all: what it knew was wrong.
            topOpen_ = std::min(topOpen_, std::max(0, stageTarget_ - 1));
            done();
            if (Clickable(stageClose_)) Press(stageClose_);
            return true;
        }
        engine::GameObject* go = Child(row, "GoButton");
        if (go && engine::ui::IsClickable(*go) && engine::ui::Click(*go)) {
            ++counts_.stageMoves;
            stageGoPressed_ = true;
            stageLooks_ = STAGE_PICK_LOOKS - 30;   // three seconds for the fade and the reload
            return true;
        }
    }
    // Roll the wheel towards the row: up when it lies above what is seen.
    bool above = true;
    if (row) {
        above = engine::ui::CenterOf(*row).y > engine::ui::CenterOf(*list).y;
    } else {
        for (int i = 0; i < rows->transform().childCount(); ++i) {
            engine::GameObject& r = rows->transform().GetChild(i)->gameObject();
            if (r.activeInHierarchy() && r.name().rfind("Cell ", 0) == 0 && std::atoi(r.name().c_str() + 5) < k) above = false;
        }
    }
    engine::ui::Scroll(engine::ui::CenterOf(*list), {0.0f, above ? WHEEL_ROW : -WHEEL_ROW});
    return true;
}
