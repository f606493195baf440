// The artifacts played through the main scene: the HUD's button (an alert before the first rebirth),
// the tabs, the rows and their buy, equip and unequip controls, clicked as a player does; what is
// bought is kept in the save with the coins it cost, and what is worn shows on the character and
// acts in its stats at once. A purchase or an equip that is not allowed changes nothing.
#include "game/scene/MainSceneFixture.h"

#include "data/ArtifactItem.h"
#include "data/GameDataBase.h"
#include "features/artifact/ArtifactCellView.h"
#include "features/artifact/ArtifactPopup.h"
#include "player/UserInfo.h"
#include "ui/AlertPopup.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Backend.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"

#include <string>

namespace {

namespace ui = engine::ui;
using Kind = UserDataManager::EQUIP_KIND;

constexpr char POPUP[] = "ArtifactPopup";
constexpr char LOCKED_TEXT[] =
    "유물 메뉴는 환생후 이용가능합니다.\n환생은 2-10 스테이지 클리어후, \n [내정보]의 \"환생\" 버튼으로 가능합니다.";

// The shipped artifact table: wings 1..4 (speed 2, 4, 6, 10 for 10, 20, 40, 80 coins), pets 5..8
// (atk 200, 300, 500, 1000 for 10, 30, 60, 120 coins).
class ArtifactTest : public gametest::MainSceneTest {
protected:
    // A player after `rebirths` rebirths holding `coins`, in a fresh run of the game.
    void PlayWith(int rebirths, int coins) {
        Play();
        user().userInfo().rebirthCount = rebirths;
        user().userInfo().rebirthCoin = coins;
        ASSERT_TRUE(user().SaveData());
        Play();
        Seconds(1.0);   // the curtain has lifted
    }

    static ArtifactPopup& popup() { return *dynamic_cast<ArtifactPopup*>(UIManager::instance().artifactPopup.get()); }
    static AlertPopup& alert() { return *AlertPopup::instance; }
    static std::string Row(int i, std::string_view part = {}) {
        std::string path = std::string(POPUP) + "/Panel/List/Content/Cell " + std::to_string(i);
        if (!part.empty()) path += "/" + std::string(part);
        return path;
    }
    static ArtifactCellView& Cell(int i) { return *ui::FindObject(Row(i))->GetComponent<ArtifactCellView>(); }
    static bool Shows(const std::string& path) { return ui::FindObject(path) != nullptr; }
    static const ArtifactItem& Artifact(int index) { return *GameDataBase::instance().GetArtifact(index); }
    static UserInfo Saved() {
        UserInfo info;
        std::string why;
        EXPECT_TRUE(UserInfo::FromJson(engine::Prefs::GetString("UserInfoKey"), info, why)) << why;
        return info;
    }

    void Open() {
        Click("Hud/ArtifactButton");
        ASSERT_TRUE(popup().isShown());
    }
    void Tab(const char* name) { Click(std::string(POPUP) + "/Panel/Tabs/" + name); }
    // Coins as a rebirth would pay them, the HUD refreshed as it is then.
    void SetCoins(int coins) {
        user().userInfo().rebirthCoin = coins;
        hud().UpdateUI();
    }
};

TEST_F(ArtifactTest, BeforeTheFirstRebirthTheButtonOnlyQueuesTheAlert) {
    PlayWith(0, 500);
    Click("Hud/ArtifactButton");
    EXPECT_FALSE(popup().isShown());
    ASSERT_TRUE(alert().isShown());
    ASSERT_TRUE(alert().currentMessage);
    EXPECT_EQ(alert().currentMessage->title, "알림");
    EXPECT_EQ(alert().currentMessage->message, LOCKED_TEXT);
    EXPECT_EQ(alert().currentMessage->type, AlertMessage::TYPE::ONE_BUTTON);
    EXPECT_EQ(Label("AlertPopup/Panel/Message"), LOCKED_TEXT);
    EXPECT_EQ(user().rebirthCoin(), 500);
}

TEST_F(ArtifactTest, AfterARebirthTheButtonOpensTheWingsAndTheCloseControlAndEscapeCloseIt) {
    PlayWith(1, 12345);
    Open();
    EXPECT_FALSE(alert().isShown());
    EXPECT_EQ(Label(std::string(POPUP) + "/Panel/Title"), "유물");
    EXPECT_EQ(Label(std::string(POPUP) + "/Panel/Coins/Value"), "12,345");
    EXPECT_EQ(popup().currentCategory, "wing");
    EXPECT_TRUE(popup().tabButtons[0]->isOn());
    ASSERT_EQ(popup().GetNumberOfCells(*popup().scroller), 4);
    EXPECT_FLOAT_EQ(popup().GetCellViewSize(*popup().scroller, 0), 200.0f);
    EXPECT_EQ(Cell(0)._data->itemIndex, 1);

    Tab("PetTab");
    EXPECT_EQ(popup().currentCategory, "pet");
    EXPECT_EQ(Cell(0)._data->itemIndex, 5);

    Click(std::string(POPUP) + "/Panel/CloseButton");
    EXPECT_FALSE(popup().isShown());
    Open();
    EXPECT_EQ(popup().currentCategory, "wing");   // shown again on the first tab
    ui::PressKey(engine::Key::Escape);
    Frames(1);
    EXPECT_FALSE(popup().isShown());
}

TEST_F(ArtifactTest, ARowShowsWhatTheArtifactDoesAndItsPrice) {
    PlayWith(1, 20);
    Open();
    // A wing of speed 2 adds 20 %; the price the coins cover reads plain and can be paid.
    EXPECT_EQ(Label(Row(0, "Ability")), "공격속도 증가");
    EXPECT_EQ(Label(Row(0, "Value")), "20 %");
    EXPECT_EQ(Label(Row(0, "Cost/Value")), "10");
    EXPECT_TRUE(ui::FindButton(Row(0, "BuyButton"))->interactable());
    EXPECT_FALSE(Shows(Row(0, "EquipButton")));
    EXPECT_FALSE(Shows(Row(0, "UnequipButton")));
    EXPECT_EQ(Label(Row(1, "Cost/Value")), "20");   // exactly the coins held
    EXPECT_TRUE(ui::FindButton(Row(1, "BuyButton"))->interactable());
    // Too few coins: red, and the control takes no presses.
    EXPECT_EQ(Label(Row(3, "Value")), "100 %");
    EXPECT_EQ(Label(Row(2, "Cost/Value")), "<color=red>40</color>");
    EXPECT_FALSE(ui::FindButton(Row(2, "BuyButton"))->interactable());

    // A pet of atk 300 triples the attack: 300 %.
    Tab("PetTab");
    EXPECT_EQ(Label(Row(1, "Ability")), "전체 공격력 증가");
    EXPECT_EQ(Label(Row(1, "Value")), "300 %");
    EXPECT_EQ(Label(Row(1, "Cost/Value")), "<color=red>30</color>");

    EXPECT_EQ(ArtifactCellView::GetAbilityDiscript("luck"), "Unkwon");
    EXPECT_EQ(ArtifactCellView::GetAbilityValueText("luck", 7.0f), "70 %");
    EXPECT_EQ(ArtifactCellView::GetEquipKind("pet"), Kind::PET);
    EXPECT_EQ(ArtifactCellView::GetEquipKind("wing"), Kind::WING);
    EXPECT_EQ(ArtifactCellView::GetEquipKind("hat"), Kind::WING);
}

// Buying spends the coins and owns the artifact in one save; a fresh run still has both.
TEST_F(ArtifactTest, BuyingWithExactlyThePriceLeavesNoCoinsAndSavesTheCoinsAndTheArtifactTogether) {
    PlayWith(1, 20);
    Open();
    Click(Row(1, "BuyButton"));
    EXPECT_EQ(user().rebirthCoin(), 0);
    EXPECT_TRUE(user().CheckHasArtifact(2));
    EXPECT_EQ(Label(std::string(POPUP) + "/Panel/Coins/Value"), "0");
    EXPECT_FALSE(Shows(Row(1, "BuyButton")));
    EXPECT_TRUE(Shows(Row(1, "EquipButton")));
    EXPECT_EQ(Label(Row(1, "State")), "보유중");
    EXPECT_FALSE(Shows(Row(1, "Cost")));
    // The other rows turned red with the coins gone.
    EXPECT_EQ(Label(Row(0, "Cost/Value")), "<color=red>10</color>");
    EXPECT_FALSE(ui::FindButton(Row(0, "BuyButton"))->interactable());

    const UserInfo saved = Saved();
    EXPECT_EQ(saved.rebirthCoin, 0);
    EXPECT_EQ(saved.buyedArtifacts, std::vector<int>{2});

    Play();
    Seconds(1.0);
    EXPECT_TRUE(user().CheckHasArtifact(2));
    EXPECT_EQ(user().rebirthCoin(), 0);
}

// A second tap on the same row (the two presses reach the row before it changes), a purchase with
// too few coins, a purchase of an artifact the table does not have: nothing is paid, owned or saved.
TEST_F(ArtifactTest, APurchaseThatIsNotAllowedChangesNothing) {
    PlayWith(1, 25);
    Open();
    ArtifactCellView& first = Cell(0);
    first.OnBuyArtifact();
    first.OnBuyArtifact();
    EXPECT_EQ(user().rebirthCoin(), 15);
    EXPECT_EQ(user().userInfo().buyedArtifacts, std::vector<int>{1});
    const std::string stored = engine::Prefs::GetString("UserInfoKey");

    EXPECT_FALSE(popup().BuyArtifact(Artifact(1)));   // owned already
    EXPECT_FALSE(popup().BuyArtifact(Artifact(3)));   // 40 coins, 15 held
    ArtifactItem forged = Artifact(1);
    forged.itemIndex = 999;
    forged.cost = 0;
    EXPECT_FALSE(popup().BuyArtifact(forged));        // no such row
    ArtifactItem cheap = Artifact(4);
    cheap.cost = 1;                                   // the table's price counts, not the caller's
    EXPECT_FALSE(popup().BuyArtifact(cheap));
    Click(Row(2, "BuyButton"));                       // disabled
    EXPECT_FALSE(user().UseRebirthCoin(-5));
    EXPECT_FALSE(user().BuyArtifact(7, -60));

    EXPECT_EQ(user().rebirthCoin(), 15);
    EXPECT_EQ(user().userInfo().buyedArtifacts, std::vector<int>{1});
    EXPECT_EQ(engine::Prefs::GetString("UserInfoKey"), stored);
    EXPECT_TRUE(Shows(Row(2, "BuyButton")));
    EXPECT_TRUE(Shows(Row(3, "BuyButton")));
}

// The wings: the worn one shows on the character's back and adds its speed; a second replaces the
// first, whose row offers to equip it again; taking it off leaves the back bare.
TEST_F(ArtifactTest, EquippingAWingWearsItAtOnceAndASecondReplacesIt) {
    PlayWith(1, 30);
    Open();
    PlayerControl& hero = *gm().player;
    const float baseSpeed = hero.attackSpeed;
    ASSERT_EQ(hero.myWingObject(), nullptr);
    Click(Row(0, "BuyButton"));
    Click(Row(1, "BuyButton"));
    EXPECT_EQ(hero.myWingObject(), nullptr);   // bought, not worn

    Click(Row(0, "EquipButton"));
    EXPECT_EQ(user().GetEquipIndex(Kind::WING), 1);
    ASSERT_NE(hero.myWingObject(), nullptr);
    EXPECT_FLOAT_EQ(hero.attackSpeed, baseSpeed + 2.0f);
    EXPECT_TRUE(Shows(Row(0, "UnequipButton")));
    EXPECT_EQ(Label(Row(0, "State")), "장착중");

    Click(Row(1, "EquipButton"));
    EXPECT_EQ(user().GetEquipIndex(Kind::WING), 2);
    EXPECT_FLOAT_EQ(hero.attackSpeed, baseSpeed + 4.0f);
    EXPECT_EQ(user().GetWingModelPath(), Artifact(2).modelPath);
    EXPECT_TRUE(Shows(Row(0, "EquipButton")));
    EXPECT_FALSE(Shows(Row(0, "UnequipButton")));
    EXPECT_EQ(Label(Row(0, "State")), "보유중");
    EXPECT_TRUE(Shows(Row(1, "UnequipButton")));

    Click(Row(1, "UnequipButton"));
    EXPECT_EQ(user().GetEquipIndex(Kind::WING), -1);
    EXPECT_EQ(hero.myWingObject(), nullptr);
    EXPECT_FLOAT_EQ(hero.attackSpeed, baseSpeed);
    EXPECT_TRUE(Shows(Row(1, "EquipButton")));
}

// The pets: the worn one stands beside the character and multiplies its attack; the battle's hits
// deal the multiplied attack.
TEST_F(ArtifactTest, EquippingAPetMultipliesTheAttackAndStandsBesideTheCharacter) {
    PlayWith(1, 10);
    Open();
    Tab("PetTab");
    PlayerControl& hero = *gm().player;
    const BigInteger base = hero.atkDmg;
    Click(Row(0, "BuyButton"));
    Click(Row(0, "EquipButton"));
    EXPECT_EQ(user().GetEquipIndex(Kind::PET), 5);
    ASSERT_NE(hero.myPetObject(), nullptr);
    EXPECT_EQ(hero.atkDmg, base * 2);   // atk 200: twice the attack

    // The next hit of the battle takes off at least twice the attack (a monster tough enough to
    // live through it).
    Click(std::string(POPUP) + "/Panel/CloseButton");
    ASSERT_TRUE(WaitReady());
    monster().maxHP = base * 100000;
    monster().curHP = monster().maxHP;
    const BigInteger before = monster().curHP;
    for (int i = 0; i < 600 && monster().curHP == before; ++i) Frames(1);
    ASSERT_LT(monster().curHP, before);
    EXPECT_GE(before - monster().curHP, base * 2);

    Open();
    Tab("PetTab");
    Click(Row(0, "UnequipButton"));
    EXPECT_EQ(user().GetEquipIndex(Kind::PET), -1);
    EXPECT_EQ(hero.myPetObject(), nullptr);
    EXPECT_EQ(hero.atkDmg, base);
}

// Equipping what is not owned (a row whose control a stale list still shows, a hand-made call) or
// what the table does not have, and taking off what is not worn: nothing changes.
TEST_F(ArtifactTest, AnEquipThatIsNotAllowedChangesNothing) {
    PlayWith(1, 10);
    Open();
    PlayerControl& hero = *gm().player;
    const float speed = hero.attackSpeed;
    const BigInteger atk = hero.atkDmg;
    EXPECT_FALSE(popup().EquipArtifact(Artifact(4)));
    EXPECT_FALSE(popup().EquipArtifact(Artifact(8)));
    Cell(1).OnEquipArtifact();   // the row of a wing not owned
    ArtifactItem forged = Artifact(1);
    forged.itemIndex = 999;
    user().AddBuyedArtifact(999);   // even a record that says it owns it
    EXPECT_FALSE(popup().EquipArtifact(forged));
    EXPECT_EQ(user().GetEquipIndex(Kind::WING), -1);
    EXPECT_EQ(user().GetEquipIndex(Kind::PET), -1);
    EXPECT_EQ(hero.myWingObject(), nullptr);
    EXPECT_EQ(hero.myPetObject(), nullptr);
    EXPECT_FLOAT_EQ(hero.attackSpeed, speed);
    EXPECT_EQ(hero.atkDmg, atk);

    // Taking off a wing that is not the one worn leaves the worn one on.
    Click(Row(0, "BuyButton"));
    Click(Row(0, "EquipButton"));
    user().AddBuyedArtifact(2);
    EXPECT_FALSE(popup().UnequipArtifact(Artifact(2)));
    EXPECT_FALSE(popup().UnequipArtifact(Artifact(5)));
    EXPECT_EQ(user().GetEquipIndex(Kind::WING), 1);
    EXPECT_NE(hero.myWingObject(), nullptr);
    // Buying adds an artifact once, however often it is added.
    user().AddBuyedArtifact(1);
    EXPECT_EQ(std::count(user().userInfo().buyedArtifacts.begin(), user().userInfo().buyedArtifacts.end(), 1), 1);
}

// The worn artifacts come back with the record: a fresh run wears them from the start.
TEST_F(ArtifactTest, TheWornArtifactsAreWornAgainInAFreshRun) {
    PlayWith(1, 100);
    Open();
    Click(Row(3, "BuyButton"));
    Click(Row(3, "EquipButton"));
    Tab("PetTab");
    Click(Row(0, "BuyButton"));
    Click(Row(0, "EquipButton"));
    ASSERT_TRUE(user().SaveData());   // equipping leaves the saving to the periodic save
    Play();
    Seconds(1.0);
    EXPECT_NE(gm().player->myWingObject(), nullptr);
    EXPECT_NE(gm().player->myPetObject(), nullptr);
    EXPECT_EQ(user().GetAddAtkSpeed(), 10);
    EXPECT_EQ(user().GetArtifcatAtkMul(), 2);
}

}  // namespace
