#include "battle/GameManager.h"
