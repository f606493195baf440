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

#include <cstdlib>
#include <string>
#include <string_view>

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
    if (++artifactLooks_ > ARTIFACT_LOOKS || artifactTab_ >= static_cast<int>(std::size(ARTIFACT_TABS))) {
        if (Press(artifactClose_)) EndArtifactVisit();
        return true;
    }
    // The tab of this turn.
    engine::Scene& scene = engine::Engine::current().scenes().activeScene();
    const std::string panel = std::string(ARTIFACT_POPUP) + "/Panel/";
    engine::GameObject* tab = scene.FindIncludingInactive(panel + "Tabs/" + ARTIFACT_TABS[artifactTab_]);
    const engine::Toggle* toggle = tab ? tab->GetComponent<engine::Toggle>() : nullptr;
    if (!toggle) {
        EndArtifactVisit();
        return false;
    }
    if (!toggle->isOn()) return engine::ui::Click(*tab);

    // The rows: what each adds (the shown percent), whether it is owned, worn, or can be bought now.
    struct Offer {
        engine::GameObject* control = nullptr;
        long long value = -1;
    };
    Offer bestOwned, bestBuy;
    bool bestOwnedWorn = false;
    engine::GameObject* rows = artifactRows_.Get();
    for (int i = 0; rows; ++i) {
        engine::Transform* cell = rows->transform().Find("Cell " + std::to_string(i));
        if (!cell || !cell->gameObject().activeInHierarchy()) break;
        engine::GameObject* row = &cell->gameObject();
        const long long value = WholeNumber(PlainText(PartOf(row, "Value")));
        engine::GameObject* equip = PartOf(row, "EquipButton");
        engine::GameObject* unequip = PartOf(row, "UnequipButton");
        engine::GameObject* buy = PartOf(row, "BuyButton");
        if (IsUp(equip) || IsUp(unequip)) {
            if (value > bestOwned.value || (value == bestOwned.value && IsUp(unequip))) {
                bestOwned = {equip, value};
                bestOwnedWorn = IsUp(unequip);
            }
        } else if (IsUp(buy) && engine::ui::IsClickable(*buy) && value > bestBuy.value) {
            bestBuy = {buy, value};
        }
    }
    if (bestBuy.control && bestBuy.value > bestOwned.value) {
        if (engine::ui::Click(*bestBuy.control)) ++counts_.artifactBuys;
        return true;
    }
    if (bestOwned.control && !bestOwnedWorn) {
        if (engine::ui::Click(*bestOwned.control)) ++counts_.artifactEquips;
        return true;
    }
    ++artifactTab_;   // nothing more to do here: the next tab, then the close control
    return Artifacts(now);
}
