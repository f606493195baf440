/*
 * Drives the main screen: money labels, boss button, hit point bars, stage and loot texts, the
 * fade curtain, the sleep screen and the opening of popups. Start() sets the screen awake and
 * fills the labels. After that each frame counts down to sleep and updates the bars, while the
 * other parts change when they are called. Gained gold enters the player's record at once, but its
 * label may wait for the floating number. The stage curtain and the sleep screen both fade through
 * FadeCurtain(), which ends an earlier fade on the same image before it starts a new one.
 */
#include "ui/UIManager.h"

#include "battle/BossResultPopup.h"
#include "battle/GameManager.h"
#include "battle/Monster.h"
#include "battle/MonsterHPUI.h"
#include "core/GameDataConfig.h"
#include "core/NumberUtils.h"
#include "data/ItemDB.h"
#include "player/UserDataManager.h"
#include "ui/AddMoneyText.h"
#include "ui/PopupBase.h"

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Engine.h"
#include "engine/scene3d/Camera.h"
#include "engine/text/Format.h"
#include "engine/time/Time.h"
#include "engine/time/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/ObjectPool.h"
#include "engine/ui/RectTransform.h"

#include <fmt/format.h>

#include <string>

namespace {

constexpr char EFFECT_POOL[] = "EffectPool";
constexpr float FADE_IN_TIME = 0.3f;
constexpr float FADE_OUT_TIME = 1.0f;
constexpr float SLEEP_FADE_TIME = 0.3f;

// A popup not set in the scene is skipped without a message.
void ShowPopup(const engine::Ref<PopupBase>& popup) {
    if (popup) popup->Show();
}

void RefreashPopup(const engine::Ref<PopupBase>& popup) {
    if (popup) popup->Refreash();
}

// Any category other than sword and armor reads as an accessory.
std::string_view CategoryWord(std::string_view category) {
    if (category == "sword") return "무기";
    if (category == "armor") return "갑옷";
    return "악세서리";
}

}  // namespace

void UIManager::Start() {
    user = &UserDataManager::instance();
    // Immediate, so the game starts awake with the camera on and no fade.
    SetSleepMode(false, true);
    _killMonster = 0;
    UpdateBossButton();
    UpdateUI();
}

void UIManager::Update() {
    SleepModeCount();
    UpdateMonsterHP();
}

void UIManager::SetKillMonsterCount(int value) {
    _killMonster = value;
    UpdateBossButton();
}

void UIManager::UpdateBossButton() {
    // At 9 kills the label shows a red 9 / 10 and the button is off; from 10 on it shows the
    // challenge text and the button works.
    const bool open = _killMonster >= 10;
    if (killmobCountLabel) {
        killmobCountLabel->SetText(open ? std::string("보스도전")
                                        : "<color=red>" + std::to_string(_killMonster) + "</color> / 10");
    }
    if (bossBtn) bossBtn->SetInteractable(open);
}

void UIManager::UpdateUI() {
    // Falls back to the singleton, so a call before Start() has set `user` still works.
    UserDataManager& record = user ? *user : UserDataManager::instance();
    goldText = NumberUtils::GetDisplayString(record.gold(), 4, 4);
    gemText = engine::N0(record.ruby());
    if (goldLable) goldLable->SetText(goldText);
    if (gemLable) gemLable->SetText(gemText);
    // These three are asked to refresh on every update, shown or not, since what the player can
    // afford may have changed.
    RefreashPopup(upgradePopup);
    RefreashPopup(inventoryPopup);
    RefreashPopup(artifactPopup);
}

void UIManager::AddMoney(const BigInteger& value, bool isUpdate) {
    UserDataManager& record = user ? *user : UserDataManager::instance();
    record.SetGold(record.gold() + value);
    // Without a floating number nothing would bring the label up to date later: update it now.
    if (!FloatGain(value) || isUpdate) UpdateUI();
}

// Shows a gain without adding it: the record is not touched here, so the caller must have paid the
// gold itself.
void UIManager::ShowMoneyGain(const BigInteger& value) {
    if (!FloatGain(value)) UpdateUI();
}

bool UIManager::FloatGain(const BigInteger& value) {
    bool floating = false;
    engine::SpawnPool* pool = engine::PoolManager::Pools(EFFECT_POOL);
    if (pool && addMoneyPrefab) {
        engine::GameObject& number = pool->Spawn(addMoneyPrefab, goldArea.get());
        // Last among its siblings, so the newest number is drawn over the older ones.
        number.transform().SetAsLastSibling();
        number.transform().SetLocalPosition(glm::vec3(0.0f));
        if (auto* text = number.GetComponent<AddMoneyText>()) {
            text->SetText(NumberUtils::GetDisplayString(value, 4, 2));
            // Only a number with an AddMoneyText counts as floating. Without the pool, the prefab
            // or that component the result is false, and the callers update the label themselves.
            floating = true;
        }
    }
    return floating;
}

namespace {

// The curtain's alpha to `to` over `seconds`, then `done`. Without a curtain `done` runs at once.
void FadeCurtain(engine::Image* image, float to, float seconds, std::function<void()> done) {
    if (!image) {
        // Running `done` here keeps a caller that waits for the fade going in a scene without a
        // curtain.
        if (done) done();
        return;
    }
    // Two fades on one image would both write its alpha. SetTarget() below ties the new fade to
    // the image, which is how this call finds it next time.
    engine::Tween::KillAll(*image);
    engine::Ref<engine::Image> ref = image;
    engine::Tween::Fade([ref] { return ref ? ref->color.a : 0.0f; },
                        [ref](float a) {
                            if (ref) ref->color.a = a;
                        },
                        to, seconds)
        .SetTarget(*image)
        .OnComplete(std::move(done));
}

}  // namespace

void UIManager::FadeIn(std::function<void()> OnComplate) {
    engine::Ref<engine::Image> image = fadeOutImage;
    FadeCurtain(image.get(), 0.0f, FADE_IN_TIME, [image, OnComplate = std::move(OnComplate)] {
        if (OnComplate) OnComplate();
        // Touches are let through only after the fade and the caller's action are done.
        if (image) image->raycastTarget = false;
    });
}

void UIManager::FadeOut(std::function<void()> OnComplate) {
    // Set before the fade starts, so touches are blocked for the whole second and not just once
    // the screen is covered.
    if (fadeOutImage) fadeOutImage->raycastTarget = true;
    FadeCurtain(fadeOutImage.get(), 1.0f, FADE_OUT_TIME, std::move(OnComplate));
}

void UIManager::UpdateStageLabel(int index) {
    // Index 23 reads "STAGE 3-4".
    if (stageLabel) stageLabel->SetText(fmt::format("STAGE {0}-{1}", index / 10 + 1, index % 10 + 1));
}

void UIManager::UpadteLootLog(const ItemDB& item) {
    // Only the address is kept, so the item must outlive its place in the log, which is the next
    // five items at most.
    LootItems.push_back(&item);
    while (LootItems.size() > 5) LootItems.pop_front();
    lootText_.clear();
    for (const ItemDB* entry : LootItems) {
        lootText_ += "[";
        const int grade = entry->grade;
        // A grade outside the table leaves the brackets empty instead of reading past its end.
        if (grade >= 0 && grade < static_cast<int>(GameDataConfig::GRADE_STRING.size())) {
            lootText_ += GameDataConfig::GRADE_STRING[static_cast<std::size_t>(grade)];
        }
        lootText_ += "]급 \"";
        lootText_ += CategoryWord(entry->category);
        lootText_ += "\" 를 획득하였습니다.\n";
    }
    if (lootLogLabel) lootLogLabel->SetText(lootText_);
}

void UIManager::UpdateMonsterHP() {
    if (!GameManager::IsCreated()) return;
    Monster* m = GameManager::instance().monster.get();
    if (!m) return;
    // Just one of the two bars is up at a time: each branch hides the other one before showing its
    // own.
    if (m->isBossMob) {
        if (monsterHPUI) monsterHPUI->Hide();
        if (bossHPUI) {
            bossHPUI->Show();
            bossHPUI->SetHp(m->curHP, m->maxHP);
            bossHPUI->SetTime(m->bossCurTime, m->bossMaxTime);
        }
        return;
    }
    if (bossHPUI) bossHPUI->Hide();
    if (!monsterHPUI) return;
    monsterHPUI->Show();
    monsterHPUI->SetHp(m->curHP, m->maxHP);
    auto* rect = engine::RectTransform::Of(monsterHPUI->gameObject());
    if (!rect || !engine::Engine::current().presenting()) return;  // placing it only serves the picture
    glm::vec2 screen(0.0f);
    if (engine::Camera* cam = mainCam.get()) {
        // The bar follows a point one unit above the monster's position, so it moves with the
        // monster and the camera.
        const glm::vec3 p = cam->WorldToScreenPoint(m->transform().position() + glm::vec3(0.0f, 1.0f, 0.0f));
        screen = glm::vec2(p.x, p.y);
    }
    if (engine::Canvas* canvas = rect->canvas()) rect->SetCanvasPosition(canvas->ScreenToCanvas(screen));
}

void UIManager::SleepModeCount() {
    // A touch: a finger on the screen now, or one that went down this frame (a tap can begin and
    // end within one frame; it still counts, or waking would fall asleep again at once).
    engine::Engine& engine = engine::Engine::current();
    engine::EventSystem* events = engine::EventSystem::Find(engine);
    bool touched = events && events->pressedPointerCount() > 0;
    for (const engine::InputEvent& e : engine.inputEvents()) touched = touched || e.type == engine::InputEventType::PointerDown;
    if (touched) {
        // Any touch restarts the full countdown, also while the sleep screen is up, so the game
        // has the whole time again after waking.
        sleepModeCount = sleepModeTimer;
        return;
    }
    // Asleep, the count stands still, so SetSleepMode(true) is not repeated every frame.
    if (_isSleepMode) return;
    sleepModeCount -= engine::Time::deltaTime();
    if (sleepModeCount < 0) SetSleepMode(true, false);
}

void UIManager::SetSleepMode(bool isSleep) { SetSleepMode(isSleep, false); }

void UIManager::SetSleepMode(bool isSleep, bool immediately) {
    if (isSleep) engine::Resources::UnloadUnusedAssets();
    engine::GameObject* screen = sleepModeScreen.get();
    engine::GameObject* camObject = mainCam ? &mainCam->gameObject() : nullptr;
    engine::Image* image = screen ? screen->GetComponent<engine::Image>() : nullptr;
    // Without an image on the sleep screen there is nothing to fade, so the change is made at
    // once.
    if (immediately || !image) {
        if (screen) screen->SetActive(isSleep);
        if (camObject) camObject->SetActive(!isSleep);
    } else {
        engine::Ref<engine::GameObject> screenRef = screen;
        engine::Ref<engine::Camera> cam = mainCam;
        if (isSleep) {
            screen->SetActive(true);
            image->color = engine::Color::clear;
            // The camera goes off only when the screen is fully opaque, or the picture would
            // vanish during the fade.
            FadeCurtain(image, 1.0f, SLEEP_FADE_TIME, [cam] {
                if (cam) cam->gameObject().SetActive(false);
            });
        } else {
            // The reverse order on waking: the camera is on before the fade begins, so the scene
            // is there as the cover thins, and the screen object goes off last.
            if (camObject) camObject->SetActive(true);
            FadeCurtain(image, 0.0f, SLEEP_FADE_TIME, [screenRef] {
                if (screenRef) screenRef->SetActive(false);
            });
        }
    }
    // Changes at once, not when the fade ends, so isSleepMode() already gives the new state during
    // the fade.
    _isSleepMode = isSleep;
}

void UIManager::ShowStageSelectPopup() { ShowPopup(stageSelectPopup); }
void UIManager::ShowUpgradePopup() { ShowPopup(upgradePopup); }
void UIManager::ShowInventoryPopup() { ShowPopup(inventoryPopup); }
void UIManager::ShowGachaPopup() { ShowPopup(gachaPopup); }
void UIManager::ShowMyInfoPopup() { ShowPopup(myInfoPopup); }
void UIManager::ShowArtifactPopup() { ShowPopup(artifactPopup); }
void UIManager::ShowMissionPopup() { ShowPopup(missionPopup); }
void UIManager::ShowUserNameInputPopup() { ShowPopup(userNamePopup); }
void UIManager::ShowRankPopup() { ShowPopup(rankPopup); }
void UIManager::ShowOptionPopup() { ShowPopup(optionPopup); }

void UIManager::ShowBossResultPopup(const BigInteger& money, bool isFirst) {
    // The cast gives null for an unset popup as well as for one of another type, and then nothing
    // is shown.
    if (auto* popup = dynamic_cast<BossResultPopup*>(bossResultPopup.get())) popup->ShowResult(money, isFirst);
}
