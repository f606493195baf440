// Closing the game saves what the periodic saves had not written yet.
#include "game/scene/MainSceneFixture.h"

#include "core/GameDataConfig.h"
#include "player/UserDataManager.h"
#include "scene/ApplicationQuit.h"

namespace {

using gametest::MainSceneTest;

TEST_F(MainSceneTest, QuittingSavesThePlayerRecordAndTheBuffState) {
    Play();  // no periodic saves
    Seconds(1);
    user().SetGold(BigInteger(123456789));
    store->DeleteKey(GameDataConfig::ACTIVE_BUFF_KEY);
    store->DeleteKey(GameDataConfig::BUFF_TIME_KEY);
    ASSERT_EQ(engine::Prefs::GetString(GameDataConfig::USER_INFO_KEY).find("123456789"), std::string::npos);

    EXPECT_TRUE(SaveOnApplicationQuit());
    EXPECT_NE(engine::Prefs::GetString(GameDataConfig::USER_INFO_KEY).find("123456789"), std::string::npos);
    EXPECT_TRUE(store->HasKey(GameDataConfig::ACTIVE_BUFF_KEY));
    EXPECT_TRUE(store->HasKey(GameDataConfig::BUFF_TIME_KEY));

    Play();  // the next run starts from what was saved
    EXPECT_EQ(user().gold(), BigInteger(123456789));
}

TEST(ApplicationQuit, WithoutAGameThereIsNothingToSave) {
    engine::Engine engine(engine::EngineOptions::Headless());
    EXPECT_TRUE(SaveOnApplicationQuit());
    EXPECT_FALSE(UserDataManager::IsCreated()) << "nothing is made just to be saved";
}

}  // namespace
