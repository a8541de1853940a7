// Writes and reads the save file.
#pragma once

#include <vector>

class SO_Base;

class SaveGameManager {
public:
    // Saving does nothing while this is false; loading sets it once the save file has been applied.
    static bool SafeToSaveGame;

    // Writes the whole game; items is the build menu's record list. The save file work fills it in.
    static void SaveGame(const std::vector<SO_Base*>& /*so_ui_root_items*/) {}

    static void ResetStatics();
};
