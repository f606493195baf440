/*
 * Saves whichever managers exist; each SaveData() stands left of `&& ok`, so a failed first save
 * never skips the second.
 */
#include "scene/ApplicationQuit.h"

#include "features/BuffManager.h"
#include "player/UserDataManager.h"

#include "engine/log/Log.h"

bool SaveOnApplicationQuit() {
    bool ok = true;
    if (UserDataManager::IsCreated()) ok = UserDataManager::instance().SaveData() && ok;
    if (BuffManager::IsCreated()) ok = BuffManager::instance().SaveData() && ok;
    engine::Log::Info("Quit: progress saved{}", ok ? "" : " in part (see above)");
    return ok;
}
