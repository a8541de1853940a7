// Resources: files under the asset root, named by a resource path without extension
// ("Paths/Route1" finds assets/Paths/Route1.bytes), and templates (object trees made to be copied).
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

namespace Resources {

// The asset root. Default: the VOLTISLE_ASSETS environment variable, else the content folder beside the
// executable (ContentRootBeside), else the source tree's assets folder (a build for installing has no such
// fallback: its root is then the install layout's content folder, so that missing files say where they
// were looked for). SetRoot("") returns to the default. Engine::Reset also returns to the default.
void SetRoot(std::string path);
const std::string& Root();
// The content folder for the executable at `executable`, the first that exists of: the installed
// layout's <prefix>/share/voltisle (from <prefix>/bin), <exe dir>/../assets, <exe dir>/assets.
std::optional<std::string> ContentRootBeside(const std::string& executable);

// The file for a resource path: the path as given if that file exists, else the path with each
// extension in turn (".json", ".bytes", ...). Absolute paths are taken as they are. Missing: empty and,
// with logMissing, one error line naming the path and the extensions tried.
std::optional<std::string> ResolvePath(std::string_view resourcePath, std::initializer_list<std::string_view> extensions,
                                       bool logMissing = true);
// A file path for messages: under the root it reads "assets/Scenes/game.json".
std::string DisplayPath(const std::string& filePath);

// The bytes of a resource (".bytes", ".json" or ".txt").
std::optional<std::vector<uint8_t>> LoadBytes(std::string_view resourcePath);
// A file's bytes by file path (no root, no extension search).
std::optional<std::vector<uint8_t>> ReadFile(const std::string& filePath);

// The file of a resource and its bytes, for a loader of one kind of resource ("sprite", "audio clip").
// Missing: one error line such as `sprite "Icons/x": no file "Icons/x" or "Icons/x.png" under <root>`;
// unreadable: ReadFile's error line.
struct ResourceFile {
    std::string path;  // the file found
    std::vector<uint8_t> bytes;
};
std::optional<ResourceFile> ReadResource(std::string_view kind, std::string_view resourcePath,
                                         std::initializer_list<std::string_view> extensions);
// A parsed ".json" resource (comments allowed); malformed files log file, line and column.
std::optional<nlohmann::json> LoadJson(std::string_view resourcePath);

// A template tree (".json" in the object-tree format), loaded once and kept dormant outside every scene:
// copy it with Instantiate. Its own hooks never run. Cached by path (ResourceCache.h). Null when missing
// or bad: logged once per path (again only after Engine::Reset).
GameObject* LoadTemplate(std::string_view resourcePath);
// Number of templates in the store (diagnostics).
size_t LoadedTemplateCount();

}  // namespace Resources
}  // namespace engine
