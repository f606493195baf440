// The autoplay's online steps (Autoplay.h): the name popup and the visits of the ranking.
#include "app/Autoplay.h"

#include "engine/platform/Backend.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiDriver.h"

#include <string>

namespace {

// The characters (code points) of a UTF-8 text.
std::size_t Characters(const std::string& text) {
    std::size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

bool Autoplay::EnterName() {
    if (!Shown(namePopup_)) {
        nameStep_ = NameStep::Field;
        if (!nameSent_.empty() && counts_.registeredName.empty()) counts_.registeredName = nameSent_;
        return false;
    }
    ReleaseHold();
    const std::string base = settings_.playerName.empty() ? std::string("player") : settings_.playerName;
    switch (nameStep_) {
        case NameStep::Field:
            if (!Clickable(nameField_)) return true;   // an answer is awaited
            if (Press(nameField_)) nameStep_ = NameStep::Type;
            return true;
        case NameStep::Type: {
            nameSent_ = counts_.nameTries == 0 ? base : base + "-" + std::to_string(counts_.nameTries + 1);
            engine::GameObject* go = nameField_.Get();
            const engine::InputField* field = go ? go->GetComponent<engine::InputField>() : nullptr;
            const std::size_t typed = field ? Characters(field->text()) : 0;
            for (std::size_t i = 0; i < typed; ++i) engine::ui::PressKey(engine::Key::Backspace);
            engine::ui::TypeText(nameSent_);
            nameStep_ = NameStep::Send;
            return true;
        }
        case NameStep::Send:
            if (Clickable(nameOk_) && Press(nameOk_)) {
                ++counts_.nameTries;
                nameStep_ = NameStep::Answer;
            }
            return true;
        case NameStep::Answer:
            // The button takes presses again while the popup stays: the name was refused.
            if (Clickable(nameOk_)) nameStep_ = NameStep::Field;
            return true;
    }
    return true;
}

bool Autoplay::VisitRanking(double now) {
    if (settings_.policy == AutoplayPolicy::Idle || !settings_.visitRanking) return false;
    if (Shown(rankingPopup_)) {
        ReleaseHold();
        if (rankingAskedAt_ >= 0.0) {
            ++counts_.rankingShown;
            rankingAskedAt_ = -1.0;
            engine::GameObject* rank = engine::ui::FindObject(MY_RANK);
            const engine::Label* label = rank ? rank->GetComponent<engine::Label>() : nullptr;
            counts_.lastRank = label ? label->plainText() : std::string();
        }
        if (Clickable(rankingClose_)) Press(rankingClose_);
        lastRanking_ = now;
        return true;
    }
    if (rankingAskedAt_ >= 0.0) {
        // The loading message holds the screen until the ranking opens or is refused.
        if (now - rankingAskedAt_ < RANKING_PATIENCE && !Clickable(rankButton_)) return true;
        rankingAskedAt_ = -1.0;   // refused ("서버 오류."), or it took too long: the next visit at its time
        lastRanking_ = now;
        return false;
    }
    if (now - lastRanking_ < RANKING_EVERY || !Clickable(rankButton_)) return false;
    if (!Press(rankButton_)) return false;
    ++counts_.rankingVisits;
    rankingAskedAt_ = now;
    return true;
}
