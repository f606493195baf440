#include "battle/GameManager.h"

#include "battle/Monster.h"
#include "battle/PlayerControl.h"
