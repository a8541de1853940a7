// The folder for data the game keeps between runs (the save file): $XDG_DATA_HOME/voltisle, else
// ~/.local/share/voltisle, or the folder given on the command line. Path() creates it the first time
// it hands it out; a folder that cannot be created is logged once and still returned.
#pragma once

#include <filesystem>

namespace engine::DataFolder {

std::filesystem::path Path();
// Uses `dir` from now on; an empty path restores the default.
void SetPath(std::filesystem::path dir);

}  // namespace engine::DataFolder
