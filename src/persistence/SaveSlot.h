// The save file on disk, beside what it holds: reading it safely, its backup, the files set aside, the
// temporaries a killed save leaves, and the order of a write.
//
// - Only a regular file is read as the save (a folder, a FIFO or a device is not), and only as much of it
//   as its length field says, up to kMostPayloadBytes.
// - Loading tries the save file, then its backup, whatever the tutorial has shown (a player who quits in
//   the middle of it keeps the game). A backup that is loaded is written back as the save file at once. A
//   file that does not read is set aside as <name>.damaged (never deleted).
// - Saving writes the new file completely and flushes it, then keeps the file it replaces as the backup,
//   then puts the new one in place. A symbolic link as the save file stays a link: its target is written.
// - The player hears of a loaded backup, of a new game started because nothing could be read, and of a
//   failed save, in the game's language.
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "persistence/SaveGameManager.h"

namespace SaveSlot {

// A payload above this is no save of this game (one of 100,000 buildings stays far below it).
constexpr int64_t kMostPayloadBytes = 256LL << 20;

struct FileRead {
    enum class Status { Missing, Empty, Read, Unreadable };
    Status status = Status::Missing;
    std::vector<uint8_t> bytes;  // Read: the length field and the payload it announces (or what there is)
    std::string problem;         // Unreadable: why, in the system's words
};
// Reads a save file: regular files only, the 4 bytes of the length, then that many bytes at most.
FileRead ReadFile(const std::filesystem::path& path);

// Moves `path` out of the way as <path><suffix> (".damaged"), numbered when that is taken.
// Returns the new name, or `path` itself when it could not be moved (logged).
std::filesystem::path SetAside(const std::filesystem::path& path, const char* suffix);

// Removes the temporary files that saves killed half-way left beside `save` (another process's only:
// this process's own are in use).
void RemoveStaleTemporaries(const std::filesystem::path& save);

// Applies a whole file (length and payload); throws SaveFileError when it does not read.
using ApplyFile = std::function<void(std::span<const uint8_t> file)>;
// Loads the save at `save` (backup at `backup`) as described above. Returns what happened.
SaveGameManager::LoadResult Load(const std::filesystem::path& save, const std::filesystem::path& backup,
                                 const ApplyFile& apply);

// Writes the file that `build` makes as the save, keeping the replaced one as the backup. `readBack` (when
// given) reads the file in memory first, as the next start will, and throws when it would not load: the
// file is then not written and the previous save stays. False (logged, remembered in LastSaveFailure, and
// told to the player) when it fails.
using ReadBack = std::function<void(std::span<const uint8_t> file)>;
bool Save(const std::filesystem::path& save, const std::filesystem::path& backup,
          const std::function<std::vector<uint8_t>()>& build, const ReadBack& readBack = {});

// Why the latest save failed; empty when it was written, or when none was tried since ForgetLastSave.
std::optional<std::string> LastSaveFailure();
void ForgetLastSave();

// Tells the player what loading did (nothing for an ordinary load or a first start).
void TellPlayer(SaveGameManager::LoadResult result);

// An exception's reason in words for the player: the system's message for system errors, "not enough
// memory" rather than std::bad_alloc, and so on.
std::string Reason(const std::exception& e);

}  // namespace SaveSlot
