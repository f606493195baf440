// The application's last step when the player closes the game (the window closed, the update
// alert's quit): what would otherwise wait for the next periodic save is written now.
//
//   engine.Run();                 // until the window closes
//   SaveOnApplicationQuit();      // then, with the scene still alive
//
// It saves the player record (UserDataManager::SaveData) and the buff state (BuffManager::SaveData)
// of the running scene; a manager that is not in the scene is skipped (nothing is created for it).
// Returns false when a save was refused by the store (each failure is logged by its manager).
#pragma once

bool SaveOnApplicationQuit();
