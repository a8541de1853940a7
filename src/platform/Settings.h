// Key-value settings that outlive the process: ints, floats and strings by key, kept in
// `settings.json` in the user's config folder ($XDG_CONFIG_HOME/voltisle, else ~/.config/voltisle).
//
// - The file is read on first use. A damaged file never stops the game: one warning names it, a copy
//   is kept next to it as `settings.json.bad`, and the store starts empty (every getter gives its default).
// - Changes stay in memory until Flush, which replaces the file atomically (DataFolder::WriteFileAtomically).
//   The application flushes on quit and after the player changes a setting.
// - Types are kept: a getter for another type than the stored one returns its default. In particular
//   GetFloat on a key set with SetInt returns the default (no conversion). GetInt alone reads what a hand
//   may have written for an integer: a number (rounded, and held within the int range), true or false
//   (1, 0), or a string holding a number ("1").
// - Only a regular file is read as the settings (a folder, a FIFO or a device is not), of at most
//   kMostFileBytes.
// - Calls may come from any thread.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine::Settings {

constexpr long long kMostFileBytes = 1 << 20;

// What a key holds, as SetInt/SetFloat/SetString store it (Other: something a hand wrote).
enum class Kind { None, Int, Float, String, Other };
Kind KindOf(std::string_view key);

int GetInt(std::string_view key, int def = 0);
float GetFloat(std::string_view key, float def = 0.0f);
std::string GetString(std::string_view key, std::string def = "");

void SetInt(std::string_view key, int value);
void SetFloat(std::string_view key, float value);
void SetString(std::string_view key, std::string_view value);

// Stores a value typed as text (the console's `pref`, the start option --pref): it keeps the type of the
// stored value; a new key takes an integer for a whole number and a float otherwise. Returns an empty
// string when the value fits, else a message saying why (then nothing is stored). With `checkOnly` it
// only judges the value.
std::string SetFromText(std::string_view key, std::string_view text, bool checkOnly = false);

bool HasKey(std::string_view key);
void DeleteKey(std::string_view key);
void DeleteAll();

// Writes pending changes to the file (nothing happens when there are none). A failure is logged and the
// changes stay pending.
void Flush();

// Uses `dir` as the folder from now on (an empty path restores the default). Unflushed changes are
// dropped, and the next use reads the file found in `dir`. The folder is created by the first Flush.
void SetFolder(std::filesystem::path dir);
std::filesystem::path Folder();

}  // namespace engine::Settings
