/*
 * Decodes PNG resources into RGBA sprites, four bytes a pixel, and shares them through a cache
 * keyed by path. Load hands the cache a function that reads the file and passes its bytes to
 * Decode, which ends in Create; Register puts a sprite built elsewhere into the same cache.
 */
#include "platform/Sprites.h"

#include <stb_image.h>

#include <algorithm>
#include <climits>

#include "platform/Log.h"
#include "platform/ResourceCache.h"
#include "platform/Resources.h"

namespace engine {

namespace {

uint64_t g_nextSpriteId = 1;

ResourceCache<std::shared_ptr<const Sprite>>& Cache() {
    static auto* c = new ResourceCache<std::shared_ptr<const Sprite>>();  // never destroyed: holders may outlive it
    return *c;
}

std::string LastPart(std::string_view path) {
    size_t slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

glm::vec4 Sprite::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return glm::vec4(0.0f);
    // Rows follow one another from y = 0: with width 4, pixel (1, 2) starts at byte (2 * 4 + 1) *
    // 4 = 36.
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    if (i + 3 >= pixels.size()) return glm::vec4(0.0f);
    return glm::vec4(pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]) / 255.0f;
}

std::shared_ptr<const Sprite> Sprite::Load(std::string_view path) {
    if (path.empty()) return nullptr;
    return Cache().Get(path, [](const std::string& path) -> std::shared_ptr<const Sprite> {
        auto file = Resources::ReadResource("sprite", path, {".png"});
        if (!file) return nullptr;  // said why
        std::string why;
        auto sprite = Decode(file->bytes.data(), file->bytes.size(), path, &why);
        if (!sprite) Log::Error("sprite \"{}\": {}: {}", path, Resources::DisplayPath(file->path), why);
        return sprite;
    });
}

std::shared_ptr<Sprite> Sprite::Create(std::string path, int width, int height, std::vector<uint8_t> rgba) {
    auto s = std::make_shared<Sprite>();
    s->name = LastPart(path);
    s->path = std::move(path);
    s->width = std::max(0, width);
    s->height = std::max(0, height);
    s->pixels = std::move(rgba);
    // Makes the buffer fit the size whatever was passed: a 2 by 2 sprite needs 16 bytes, so 12 are
    // padded with a transparent pixel and 20 are cut.
    s->pixels.resize(static_cast<size_t>(s->width) * static_cast<size_t>(s->height) * 4, 0);
    s->id = g_nextSpriteId++;
    return s;
}

void Sprite::Register(std::shared_ptr<const Sprite> sprite) {
    if (!sprite) return;
    // Copied because the sprite that owns the string is moved away in the same call.
    const std::string path = sprite->path;
    Cache().Put(path, std::move(sprite));
}

std::shared_ptr<Sprite> Sprite::Decode(const uint8_t* bytes, size_t size, std::string path, std::string* error) {
    if (size == 0 || size > static_cast<size_t>(INT_MAX)) {
        if (error) *error = "empty or too large";
        return nullptr;
    }
    int w = 0, h = 0, comp = 0;
    // The final 4 asks for RGBA whatever the file holds; comp receives the file's own channel
    // count. The size check above keeps the cast to int from overflowing.
    stbi_uc* data = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &comp, 4);
    if (!data) {
        if (error) *error = stbi_failure_reason() ? stbi_failure_reason() : "cannot decode";
        return nullptr;
    }
    std::vector<uint8_t> rgba(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(data);
    return Create(std::move(path), w, h, std::move(rgba));
}

void Sprite::ClearCache() { Cache().Clear(); }

}  // namespace engine
