// What the autoplay spends, and the alerts it answers (see Autoplay.h). It reads the upgrade list's
// labels as the player does: the numbers in Korean units, the price's colour.
#include "Autoplay.h"

#include "core/NumberUtils.h"

#include "engine/core/Color.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiDriver.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace {

constexpr const char* DRAW_TURNS[] = {"sword", "accessory", "sword", "armor"};
constexpr int UPGRADE_CELLS = 3;   // attack, critical damage, critical rate

// The logarithm (base 10) of a number as a label shows it: groups of digits each followed by its
// unit word ("1억 2345만 "), or plain digits with separators and decimals ("1,500 %", "12.50 %").
// -infinity for a text without digits (such as "max").
double Log10Shown(std::string_view text) {
    double mantissa = 0.0;   // the leading group's value, later groups scaled down
    int exponent = -1;       // the power of ten of the leading group's unit
    double plain = 0.0, fraction = 0.0;
    bool sawDigit = false, inFraction = false, grouped = false;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            sawDigit = true;
            if (inFraction) {
                fraction *= 0.1;
                plain += (c - '0') * fraction;
            } else {
                plain = plain * 10.0 + (c - '0');
            }
            ++i;
            continue;
        }
        if (c == '.') {
            inFraction = true;
            fraction = 1.0;
            ++i;
            continue;
        }
        if (c == ',' || c == ' ' || c == '%') {
            ++i;
            continue;
        }
        // A unit word after a group of digits: the longest word that starts here.
        int k = -1;
        size_t length = 0;
        const std::string_view rest = text.substr(i);
        for (size_t u = 1; u < NumberUtils::unitStr.size(); ++u) {
            std::string_view word = NumberUtils::unitStr[u];
            if (!word.empty() && word.back() == ' ') word.remove_suffix(1);
            if (word.size() > length && rest.substr(0, word.size()) == word) {
                k = static_cast<int>(u);
                length = word.size();
            }
        }
        if (k < 0) {   // a character that is no part of a number
            ++i;
            continue;
        }
        if (!grouped) {
            exponent = 4 * k;
            mantissa = plain;
            grouped = true;
        } else {
            mantissa += plain * std::pow(10.0, 4 * k - exponent);
        }
        plain = 0.0;
        inFraction = false;
        i += length;
    }
    if (!sawDigit) return -std::numeric_limits<double>::infinity();
    if (!grouped) return plain > 0.0 ? std::log10(plain) : -std::numeric_limits<double>::infinity();
    mantissa += plain * std::pow(10.0, -exponent);   // a last group without a word
    return std::log10(mantissa) + exponent;
}

const engine::Label* ChildLabel(engine::GameObject& cell, std::string_view path) {
    engine::Transform* t = cell.transform().Find(path);
    return t ? t->gameObject().GetComponent<engine::Label>() : nullptr;
}

}  // namespace

int Autoplay::RubiesShown() {
    engine::GameObject* go = rubyLabel_.Get();
    const engine::Label* label = go ? go->GetComponent<engine::Label>() : nullptr;
    if (!label) return 0;
    long long n = 0;
    for (char c : label->text())
        if (c >= '0' && c <= '9') n = std::min<long long>(n * 10 + (c - '0'), std::numeric_limits<int>::max());
    return static_cast<int>(n);
}

void Autoplay::ReleaseHold() {
    if (engine::GameObject* go = held_.get()) engine::ui::PointerUp(*go);
    held_ = nullptr;
}

bool Autoplay::AnswerAlert(double now) {
    if (!Shown(alert_)) return false;
    // An alert of the inventory round is that round's to answer.
    if (itemStep_ != ItemStep::Closed && Shown(inventory_)) return false;
    ReleaseHold();
    // Its own doing (the alert followed one of its presses) or an alert with one answer: OK.
    const bool own = lastPress_ >= 0.0 && now - lastPress_ <= 1.0;
    Control& answer = (own || !Clickable(alertCancel_)) ? alertOk_ : alertCancel_;
    if (Clickable(answer) && Press(answer)) {
        ++counts_.alerts;
        lastPress_ = -1.0;
        return true;
    }
    return Shown(alert_);   // an alert without a button to press: wait
}

bool Autoplay::Spend(double now) {
    if (settings_.policy == AutoplayPolicy::Idle || !settings_.buyUpgrades) return false;
    if (ShopGacha(now)) return true;
    return ShopUpgrades(now);
}

bool Autoplay::ShopUpgrades(double now) {
    if (!Shown(upgradePopup_)) {
        held_ = nullptr;
        lastBest_ = -1;
        if (now - lastShop_ < SHOP_EVERY || !Clickable(upgradeButton_)) return false;
        return Press(upgradeButton_);
    }

    // The three cells: the gain of a level of each, per gold, on a log scale.
    struct Offer {
        engine::GameObject* button = nullptr;
        double now = 0.0, next = 0.0;   // the value shown (attack: log10; the others: percent)
        double logPrice = 0.0;
        bool affordable = false;
        bool forSale = false;
    };
    std::array<Offer, UPGRADE_CELLS> offers{};
    for (int i = 0; i < UPGRADE_CELLS; ++i) {
        engine::GameObject* cell =
            engine::Engine::current().scenes().activeScene().FindIncludingInactive(UPGRADE_CELL + std::to_string(i));
        if (!cell || !cell->activeInHierarchy()) continue;
        const engine::Label* nowLabel = ChildLabel(*cell, "Now");
        const engine::Label* nextLabel = ChildLabel(*cell, "Next");
        const engine::Label* cost = ChildLabel(*cell, "UpgradeButton/Cost");
        engine::Transform* button = cell->transform().Find("UpgradeButton");
        if (!nowLabel || !nextLabel || !cost || !button) continue;
        Offer& o = offers[static_cast<size_t>(i)];
        o.button = &button->gameObject();
        o.logPrice = Log10Shown(cost->text());
        o.forSale = std::isfinite(Log10Shown(nextLabel->text())) && std::isfinite(o.logPrice);
        o.affordable = cost->color == engine::Color::white;
        o.now = Log10Shown(nowLabel->text());
        o.next = Log10Shown(nextLabel->text());
        if (i > 0) {   // percentages
            o.now = std::pow(10.0, o.now);
            o.next = std::pow(10.0, o.next);
        }
    }
    // Expected damage of a hit relative to a plain one: 1 - p + p x c, with p the rate and c the
    // critical damage as fractions.
    const double c = offers[1].now / 100.0;
    const double p = std::min(1.0, offers[2].now / 100.0);
    const double base = 1.0 - p + p * c;
    int best = -1;
    double bestScore = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < UPGRADE_CELLS; ++i) {
        const Offer& o = offers[static_cast<size_t>(i)];
        if (!o.forSale || !o.button) continue;
        double gain = 0.0;   // the relative rise of the expected damage
        if (i == 0) gain = std::pow(10.0, o.next - o.now) - 1.0;
        if (i == 1) gain = (1.0 - p + p * o.next / 100.0) / base - 1.0;
        if (i == 2) gain = (1.0 - std::min(1.0, o.next / 100.0) + std::min(1.0, o.next / 100.0) * c) / base - 1.0;
        if (gain <= 0.0) continue;
        const double score = std::log10(gain) - o.logPrice;
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }

    engine::GameObject* held = held_.get();
    if (best < 0 || !offers[static_cast<size_t>(best)].affordable) {
        // The best buy is out of reach: wait for the gold.
        ReleaseHold();
        lastShop_ = now;
        lastBest_ = -1;
        if (Clickable(upgradeClose_)) return Press(upgradeClose_);
        return true;
    }
    engine::GameObject* button = offers[static_cast<size_t>(best)].button;
    if (held == button) return true;   // the held control buys on
    if (held) {
        ReleaseHold();
        lastBest_ = best;
        return true;
    }
    lastPress_ = now;
    if (lastBest_ == best) {
        // The same ability again: hold it.
        if (engine::ui::PointerDown(*button)) {
            held_ = button;
            ++counts_.upgradeHolds;
        }
        return true;
    }
    lastBest_ = best;
    if (engine::ui::Click(*button)) ++counts_.upgradeTaps;
    return true;
}

bool Autoplay::ShopGacha(double now) {
    if (Shown(gachaResult_)) {
        // The reveal runs until its buttons come up; then more of the same, or close.
        if (!Shown(gachaResultButtons_)) return true;
        const std::string buttons = GACHA_RESULT_BUTTONS;
        engine::GameObject* again =
            engine::Engine::current().scenes().activeScene().FindIncludingInactive(buttons + "/Draw11Button");
        if (RubiesShown() >= ELEVEN_DRAW_RUBIES && again && engine::ui::IsClickable(*again) && engine::ui::Click(*again)) {
            lastPress_ = now;
            ++counts_.gachaDraws;
            counts_.gachaItems += 11;
            counts_.rubiesSpent += ELEVEN_DRAW_RUBIES;
            return true;
        }
        engine::GameObject* close =
            engine::Engine::current().scenes().activeScene().FindIncludingInactive(buttons + "/CloseButton");
        if (close && engine::ui::IsClickable(*close)) engine::ui::Click(*close);
        gachaTurn_ = (gachaTurn_ + 1) % static_cast<int>(std::size(DRAW_TURNS));
        return true;
    }
    if (Shown(gachaStore_)) {
        const std::string path = std::string(GACHA_ROWS) + DRAW_TURNS[gachaTurn_] + "/Draw11Button";
        engine::GameObject* draw = engine::Engine::current().scenes().activeScene().FindIncludingInactive(path);
        if (RubiesShown() >= ELEVEN_DRAW_RUBIES && draw && engine::ui::IsClickable(*draw) && engine::ui::Click(*draw)) {
            lastPress_ = now;
            ++counts_.gachaDraws;
            counts_.gachaItems += 11;
            counts_.rubiesSpent += ELEVEN_DRAW_RUBIES;
            return true;
        }
        // Nothing to draw with: close the store.
        engine::GameObject* close =
            engine::Engine::current().scenes().activeScene().FindIncludingInactive(std::string(GACHA_STORE) + "/Panel/CloseButton");
        if (close && engine::ui::IsClickable(*close)) engine::ui::Click(*close);
        return true;
    }
    if (Shown(upgradePopup_) || RubiesShown() < ELEVEN_DRAW_RUBIES || !Clickable(gachaButton_)) return false;
    return Press(gachaButton_);
}
