// Writes and reads the save file, savegame.data in the data folder.
//
// Saving assembles the whole payload in memory from every owner's record and replaces the file in one
// step (DataFolder::WriteFileAtomically); the file it replaces stays beside it as savegame.data.bak. A
// failed write is logged and leaves the old file as it was.
//
// Loading reads the whole payload into a plain description first (ParseSaveFile) and applies it only when
// it reads completely. A damaged file is logged with what is wrong and where, set aside as
// savegame.data.damaged (never deleted), and the backup is tried; when that does not read either, a new
// game starts. The files themselves (what is read, the backup, what is set aside, the order of a write)
// are SaveSlot's.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "persistence/SaveFile.h"

class SO_Base;
class SO_UI_Root;
namespace engine {
class Transform;
}

class SaveGameManager {
public:
    // Saving does nothing while this is false; loading sets it once the save file has been applied.
    static bool SafeToSaveGame;

    // The file's full path (data folder + "/savegame.data"), fixed at first use; the backup beside it.
    static std::filesystem::path SavePath();
    static std::filesystem::path BackupPath();

    // The build menu's building list (GameManager.souiRoot, else the scene's list with ThisWindowIndex 0),
    // and its items; without a build menu (tools, benchmarks), every building record of the catalog in name
    // order.
    static const SO_UI_Root* BuildingMenu();
    static const std::vector<SO_Base*>& BuildingItems();

    // Writes the whole game when saving is allowed; items is the build menu's record list. True when a file
    // was written; then `written`, when given, holds its payload (the file without its length).
    static bool SaveGame(const std::vector<SO_Base*>& so_ui_root_items, std::vector<uint8_t>* written = nullptr);
    // The file's bytes (payload length, then payload), as SaveGame writes them.
    static std::vector<uint8_t> BuildFile(const std::vector<SO_Base*>& so_ui_root_items);

    // Reads and applies the file (once, at start); loaded buildings go under buildingParent (null: the
    // active scene's root). What happened is in LastLoad().
    static void LoadGame(const std::vector<SO_Base*>& so_ui_root_items, engine::Transform* buildingParent);

    // What the game's content says about lengths the file does not store, as the game stands now: the
    // one place the game (saving and loading), the inspector and the fuzz target's schema take them from.
    static SaveSchema CurrentSchema(const std::vector<SO_Base*>& so_ui_root_items);
    // The schema that the file written now is read with at the next start: the scene's centrals stand
    // first in the building list. A file is written only once it reads back with it.
    static SaveSchema ReadBackSchema(const std::vector<SO_Base*>& so_ui_root_items);
    // Its counts alone (harbor container areas by level, the ship's areas, the land plots of both maps),
    // without the building lists.
    static SaveSchema ContentLengths();
    // Applies a payload that reads completely (ParsePayload gave `file`).
    static void Apply(const SaveFile& file, const std::vector<uint8_t>& payload,
                      const std::vector<SO_Base*>& so_ui_root_items, engine::Transform* buildingParent);

    enum class LoadResult { NotLoaded, NewGame, Loaded, LoadedBackup, DamagedNewGame };
    static LoadResult LastLoad() { return lastLoad_; }
    static const char* LoadResultName(LoadResult r);

    static void ResetStatics();

private:
    static std::optional<std::filesystem::path> savePath_;
    static LoadResult lastLoad_;
};
