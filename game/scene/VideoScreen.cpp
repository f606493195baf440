/*
 * Fills in the options of the engine's rewarded video screen; {0} in the countdown text is the
 * place of the seconds.
 */
#include "scene/VideoScreen.h"

engine::ScreenVideoOptions GameVideoScreen() {
    engine::ScreenVideoOptions o;
    o.placements = {"stageClear"};
    o.durationSeconds = 5.0f;
    o.skipAfterSeconds = 2.0f;
    o.texts = {.tag = "광고",
               .headline = "보스 보상 30배!",
               .tagline = "끝까지 보면 이번 보스의 골드를 30배로 받습니다",
               .countdown = "보상까지 {0}초",
               .skip = "건너뛰기 ▶"};
    return o;
}
