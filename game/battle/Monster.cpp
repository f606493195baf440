#include "battle/Monster.h"

void Monster::ApplyDemage(const BigInteger& dmg, bool /*isCritical*/) { curHP -= dmg; }
