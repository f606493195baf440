// The floating damage number of one hit (ui/FloatingText.h): a label under the HUD's damage area that
// rises and fades, then goes back to the object pool "EffectPool". Monster spawns the instances from
// its two templates.
#pragma once

#include "ui/FloatingText.h"

class DemageText : public FloatingText {};
