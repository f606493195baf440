// The battlefield's backgrounds: the eight environments the stages are fought in, one for every ten
// stages, and the fever look that replaces them while the fever runs.
//
//   std::vector<engine::GameObject*> envs = BuildBackgrounds(scene);   // GameManager's BG_Envis
//   engine::GameObject& fever = BuildFeverEffect(scene);               // EffectManager's feverEffect
//   mainCam.backgroundColor = FEVER_CLEAR_COLOR;                       // the fever's solid clear
//
// Both are made for the battle camera: behind and above the hero (about (0, 2.2, -3.2) looking at
// (0, 1, 2.5), 50 degrees), the hero at the origin facing +Z, the monster at (0, 0, 3.5) facing -Z,
// with the player free to orbit the camera around the hero.
//
// Objects of BuildBackgrounds (roots, every one inactive after the build; the entry of a stage index
// i is i / 10 + 1). Each root holds its model "Backgrounds/<Name>" (assets/models/Backgrounds) and
// its ambient particles, every object on the layer "BG", and carries a BackgroundLook: its sky and
// fog on the main camera while it is active.
//   [0] Field        never used by the stage flow: the meadow's look, so that it shows a sound
//                    battlefield should anything ever turn it on
//   [1] Meadow       stages 1-10 (Slime, Mushroom): a dirt path through green fields, round trees,
//                    giant mushrooms, flowers, a windmill on the hills; blue sky, sun, clouds;
//                    pollen drifting
//   [2] NightForest  stages 11-20 (Bat, Wolf): a moonlit clearing in dark pines, glowing mushrooms,
//                    a big moon and stars; fireflies
//   [3] Cave         stages 21-30 (Goblin, Spider): a stone floor under a cave roof, stalagmites
//                    and stalactites, teal glowing crystals, braziers; drifting motes
//   [4] Desert       stages 31-40 (Skeleton, Scorpion): dunes, sandstone ruins and obelisks, a
//                    pyramid, cacti, a giant ribcage and skulls; blowing sand
//   [5] Swamp        stages 41-50 (Orc, Treant): mud islands between murky pools, dead trees with
//                    moss, reeds, lanterns; green haze and rising wisps
//   [6] Snowfield    stages 51-60 (Yeti, Golem): trampled snow, snowy pines and rocks, ice spikes,
//                    snow-capped mountains, a snowman; falling snow
//   [7] Volcano      stages 61-70 (Minotaur, Demon): a basalt plain with lava pools and glowing
//                    cracks, obsidian spires, a fuming volcano under a red sky; rising embers
//   [8] SkyCastle    stages 71-80 (Lich, Dragon): a marble courtyard above the clouds, towers with
//                    violet roofs, floating islands, pink clouds at dusk; sparkles
//
// The fighters' clear area: nothing standing (higher than BACKGROUND_GROUND_COVER above the ground)
// comes within BACKGROUND_CLEAR_RADIUS of the line on x = 0 from z = BACKGROUND_CLEAR_BACK (behind
// the hero, where the camera is) to z = BACKGROUND_CLEAR_FRONT (behind the monster), nor within
// BACKGROUND_ORBIT_RADIUS of the hero, below BACKGROUND_CLEAR_HEIGHT: the camera circles the hero at
// its usual distance inside that area, so nothing ever stands between it and the fighters. Only
// ground (the path, flowers, pebbles, pools), drifting particles and a cave's roof high above are
// inside it.
//
// BuildFeverEffect: a root "FeverEffect" on the layer "FEVER_EFFECT" (inactive after the build),
// drawn on the solid clear FEVER_CLEAR_COLOR in place of the background: the model
// "Backgrounds/Fever" (a dark violet floor with a glowing double ring of runes around the fighters,
// golden light pillars and beams along the battle line), the rings turning, flames and sparks
// rising around the fighters. Its BackgroundLook fades the floor's far edge into the clear colour.
#pragma once

#include <glm/vec4.hpp>

#include <string>
#include <vector>

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

inline constexpr int BACKGROUND_COUNT = 9;
inline constexpr float BACKGROUND_CLEAR_RADIUS = 3.5f;
inline constexpr float BACKGROUND_CLEAR_BACK = -6.0f;
inline constexpr float BACKGROUND_CLEAR_FRONT = 6.0f;
inline constexpr float BACKGROUND_ORBIT_RADIUS = 4.5f;
inline constexpr float BACKGROUND_GROUND_COVER = 0.15f;
inline constexpr float BACKGROUND_CLEAR_HEIGHT = 10.0f;  // above the highest the camera goes (a cave's roof)
inline constexpr glm::vec4 FEVER_CLEAR_COLOR{0.10f, 0.02f, 0.16f, 1.0f};

std::vector<engine::GameObject*> BuildBackgrounds(engine::Scene& scene);
// The models the backgrounds and the fever look are built from ("Backgrounds/<Name>"), for the
// start-up check.
std::vector<std::string> BackgroundModelPaths();
engine::GameObject& BuildFeverEffect(engine::Scene& scene);
