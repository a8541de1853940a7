// The folder for data the game keeps between runs (the save file): $XDG_DATA_HOME/voltisle, else
// ~/.local/share/voltisle, or the folder given on the command line. Path() creates it the first time
// it hands it out; a folder that cannot be created is logged once and still returned.
//
// Also the user-folder rules both stores share (this folder and the settings' config folder), and the
// one way they replace a file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace engine {

// The game's folder under one of the user's XDG base folders: $<variable>/voltisle when the variable
// holds an absolute path (a relative one is invalid and ignored), else <home>/<homeRelative>/voltisle with
// the home folder from $HOME, else the user database, else the working folder.
// XdgUserFolder("XDG_CONFIG_HOME", ".config") is ~/.config/voltisle by default.
std::filesystem::path XdgUserFolder(const char* variable, const std::filesystem::path& homeRelative);

namespace DataFolder {

std::filesystem::path Path();
// Uses `dir` from now on; an empty path restores the default.
void SetPath(std::filesystem::path dir);

// Takes an advisory lock (flock) on the folder for as long as the process runs, so that two copies of the
// game never share one data folder. False when another process holds it or the folder cannot be locked;
// `why` then says so in words for the player.
bool Lock(std::string& why);
// Lets the lock go (tests; a process's lock ends with it).
void Unlock();

// Replaces `file` with `bytes` in one step: they are written to a temporary file in the same folder,
// flushed to the disk, renamed over `file`, and the folder is flushed too. A reader sees the old content
// or the new, never a part, even if the game or the machine stops half-way. The folder must exist.
// A symbolic link is written through: its target is replaced and the link stays.
// `beforeReplace`, when given, runs once the new content is complete and flushed, just before the rename
// (the save keeps the file about to be replaced as its backup there).
// Throws std::system_error naming the file and the step that failed; until the rename the old file is
// left as it was, and no temporary file stays behind.
void WriteFileAtomically(const std::filesystem::path& file, std::span<const uint8_t> bytes,
                         const std::function<void(const std::filesystem::path& replaced)>& beforeReplace = {});
void WriteFileAtomically(const std::filesystem::path& file, std::string_view text);

// Where writing `file` lands: the file itself, or the final target of a chain of symbolic links.
std::filesystem::path WriteTarget(const std::filesystem::path& file);

}  // namespace DataFolder
}  // namespace engine
