// Sprites: RGBA images by resource path ("Icons/solar" finds assets/Icons/solar.png), for the interface
// and for textures. The model keeps the pixels; a renderer uploads each sprite once, keyed by its id, and
// again when its version moves on.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Sprite {
public:
    std::string path;  // resource path, e.g. "Outline/outline_solar"
    std::string name;  // last part of the path, e.g. "outline_solar"
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // RGBA8, width × height × 4, top row first
    // Nine-slice borders in pixels (left, bottom, right, top): the interface stretches only the middle.
    glm::vec4 border{0.0f};
    uint64_t id = 0;  // unique for the process

    // The colour at (x, y), top row 0, in [0, 1]; transparent black outside.
    glm::vec4 Pixel(int x, int y) const;

    // Call after editing the pixels: the renderer uploads the sprite again when the version moves on.
    void MarkChanged() { ++version_; }
    uint64_t version() const { return version_; }

    // The sprite of a resource path: the file as named, else with ".png", under the asset root
    // (Resources.h). Cached by path. Null when missing or undecodable: one error line per path names the
    // path and the files tried (again only after Engine::Reset or ClearCache). An empty path is null
    // without an error.
    static std::shared_ptr<const Sprite> Load(std::string_view path);
    // A sprite made in memory (generated icons, tests); rgba may be empty (transparent). Not cached until
    // Register.
    static std::shared_ptr<Sprite> Create(std::string path, int width, int height, std::vector<uint8_t> rgba = {});
    // Makes Load(sprite->path) return this sprite (replacing a cached one; holders of the old keep theirs).
    static void Register(std::shared_ptr<const Sprite> sprite);
    // Decodes PNG (or any format stb_image reads) bytes. Null and a reason in *error when they are broken.
    static std::shared_ptr<Sprite> Decode(const uint8_t* bytes, size_t size, std::string path, std::string* error);
    // Forgets every cached sprite and every remembered missing path (Engine::Reset does it too).
    static void ClearCache();

private:
    uint64_t version_ = 1;
};

}  // namespace engine
