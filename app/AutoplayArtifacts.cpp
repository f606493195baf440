// The autoplay's artifacts (see Autoplay.h): after a rebirth has paid coins, the artifact popup's
// rows are read as the player reads them, and the artifacts that add the most are bought and worn
// with the rows' own controls.
#include "Autoplay.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Label.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiDriver.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* ARTIFACT_TABS[] = {"WingTab", "PetTab"};
constexpr int ARTIFACT_LOOKS = 120;   // a visit that takes longer is closed

engine::GameObject* PartOf(engine::GameObject* row, std::string_view path) {
    if (!row) return nullptr;
    engine::Transform* t = row->transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}

bool IsUp(engine::GameObject* go) { return go && go->activeInHierarchy(); }

std::string PlainText(engine::GameObject* go) {
    const engine::Label* label = go ? go->GetComponent<engine::Label>() : nullptr;
    return label ? label->plainText() : std::string();
}

// A whole number as a label shows it ("1,234", "300 %"); -1 without digits ("--").
long long WholeNumber(const std::string& text) {
    long long value = -1;
    for (char c : text) {
        if (c >= '0' && c <= '9') value = (value < 0 ? 0 : value * 10) + (c - '0');
        else if (c != ',' && value >= 0) break;
    }
    return value;
}

}  // namespace

void Autoplay::EndArtifactVisit() {
    artifactStep_ = ArtifactStep::Closed;
    artifactTab_ = 0;
    artifactLooks_ = 0;
}

bool Autoplay::Artifacts(double now) {
    switch (artifactStep_) {
        case ArtifactStep::Closed: {
            // Coins come only with a rebirth: the player info tells how many there have been. After
            // a rebirth of its own it looks at once, when the new life's battle screen is up.
            if (counts_.rebirths > rebirthsSeen_) {
                rebirthsSeen_ = counts_.rebirths;
                lastArtifacts_ = now - ARTIFACTS_EVERY;
            }
            if (now - lastArtifacts_ < ARTIFACTS_EVERY || !Clickable(myInfoButton_)) return false;
            lastArtifacts_ = now;
            if (!Press(myInfoButton_)) return false;
            artifactStep_ = ArtifactStep::Info;
            artifactLooks_ = 0;
            return true;
        }
        case ArtifactStep::Info: {
            if (!Shown(myInfo_)) {
                if (++artifactLooks_ > 3) EndArtifactVisit();   // it never opened
                return artifactStep_ != ArtifactStep::Closed;
            }
            const long long rebirths = WholeNumber(PlainText(rebirthCount_.Get()));
            if (!Press(myInfoClose_)) {
                EndArtifactVisit();
                return false;
            }
            if (rebirths > artifactRebirths_) {
                artifactRebirths_ = rebirths;
                artifactStep_ = ArtifactStep::Open;
            } else {
                EndArtifactVisit();
            }
            return true;
        }
        case ArtifactStep::Open: {
            if (Shown(myInfo_)) return false;   // the info closes at this frame
            if (!Clickable(artifactButton_) || !Press(artifactButton_)) {
                EndArtifactVisit();
                return false;
            }
            artifactStep_ = ArtifactStep::Rows;
            artifactTab_ = 0;
            artifactLooks_ = 0;
            return true;
        }
        case ArtifactStep::Rows: break;
    }

    if (!Shown(artifactPopup_)) {
        if (++artifactLooks_ > 3) EndArtifactVisit();   // closed under the player's hand, or never opened
        return false;
    }
    if (++artifactLooks_ > ARTIFACT_LOOKS) {
        if (Press(artifactClose_)) EndArtifactVisit();
        return true;
    }
    engine::Scene& scene = engine::Engine::current().scenes().activeScene();
    const std::string tabs = std::string(ARTIFACT_POPUP) + "/Panel/Tabs/";
    // Shows tab t: true when it is up now, false when it was pressed (it shows at the next look)
    // or cannot be found (the visit ends).
    auto onTab = [&](int t) {
        engine::GameObject* tab = scene.FindIncludingInactive(tabs + ARTIFACT_TABS[t]);
        const engine::Toggle* toggle = tab ? tab->GetComponent<engine::Toggle>() : nullptr;
        if (!toggle) {
            EndArtifactVisit();
            return false;
        }
        if (toggle->isOn()) return true;
        engine::ui::Click(*tab);
        return false;
    };
    constexpr int TAB_COUNT = static_cast<int>(std::size(ARTIFACT_TABS));
    // A control of the row of a data index on the tab shown (rows are recycled: found by name).
    auto RowPart = [&](int index, std::string_view part) -> engine::GameObject* {
        engine::GameObject* rows = artifactRows_.Get();
        engine::Transform* cell = rows ? rows->transform().Find("Cell " + std::to_string(index)) : nullptr;
        return cell && cell->gameObject().activeInHierarchy() ? PartOf(&cell->gameObject(), part) : nullptr;
    };

    // First each tab is read: what every row adds (the shown percent), what it costs, whether it is
    // owned, worn, or can be bought now.
    if (artifactTab_ < TAB_COUNT) {
        if (!onTab(artifactTab_)) return true;
        std::vector<ArtifactRow>& read = artifactRead_[artifactTab_];
        read.clear();
        engine::GameObject* rows = artifactRows_.Get();
        for (int i = 0; rows; ++i) {
            engine::Transform* cell = rows->transform().Find("Cell " + std::to_string(i));
            if (!cell || !cell->gameObject().activeInHierarchy()) break;
            engine::GameObject* row = &cell->gameObject();
            ArtifactRow r;
            r.index = i;
            r.value = WholeNumber(PlainText(PartOf(row, "Value")));
            engine::GameObject* buy = PartOf(row, "BuyButton");
            r.owned = IsUp(PartOf(row, "EquipButton")) || IsUp(PartOf(row, "UnequipButton"));
            r.worn = IsUp(PartOf(row, "UnequipButton"));
            r.buyable = !r.owned && IsUp(buy) && engine::ui::IsClickable(*buy);
            read.push_back(r);
        }
        ++artifactTab_;
        return true;
    }

    // Then the purchase that adds the most: a wing's percent is its share of the base attack speed
    // (10 a second, "20 %" adds 2), a pet's multiplies the attack by its whole hundreds; each
    // counts against the best one owned of its kind.
    auto factor = [](int tab, long long value, long long than) {
        if (tab == 0) return (100.0 + static_cast<double>(value)) / (100.0 + static_cast<double>(std::max(than, 0LL)));
        return static_cast<double>(std::max(value / 100, 1LL)) / static_cast<double>(std::max(than / 100, 1LL));
    };
    int buyTab = -1;
    const ArtifactRow* buy = nullptr;
    double bestGain = 1.0;
    const ArtifactRow* bestOwned[TAB_COUNT] = {};
    for (int t = 0; t < TAB_COUNT; ++t) {
        for (const ArtifactRow& r : artifactRead_[t])
            if (r.owned && (!bestOwned[t] || r.value > bestOwned[t]->value || (r.value == bestOwned[t]->value && r.worn)))
                bestOwned[t] = &r;
        const long long have = bestOwned[t] ? bestOwned[t]->value : -1;
        for (const ArtifactRow& r : artifactRead_[t]) {
            const double gain = factor(t, r.value, have);
            if (r.buyable && gain > bestGain) {
                bestGain = gain;
                buy = &r;
                buyTab = t;
            }
        }
    }
    if (buy) {
        if (!onTab(buyTab)) return true;
        if (engine::GameObject* control = RowPart(buy->index, "BuyButton"); control && engine::ui::Click(*control))
            ++counts_.artifactBuys;
        artifactTab_ = 0;   // the coins changed: read again
        return true;
    }
    // Nothing more worth buying: the best of each kind worn, then the close control.
    for (int t = 0; t < TAB_COUNT; ++t) {
        if (!bestOwned[t] || bestOwned[t]->worn) continue;
        if (!onTab(t)) return true;
        if (engine::GameObject* control = RowPart(bestOwned[t]->index, "EquipButton"); control && engine::ui::Click(*control))
            ++counts_.artifactEquips;
        artifactTab_ = 0;
        return true;
    }
    if (Press(artifactClose_)) EndArtifactVisit();
    return true;
}
