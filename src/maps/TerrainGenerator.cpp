/*
 * Computes a terrain from a seed and a few shape numbers, scatters trees and rocks on it, cuts a
 * water grid to fit it and sets the scene's light and fog. ShapeHeight picks the island or valley
 * formula and presses in the flat areas; Generate samples it into heightmap_, which then feeds the
 * mesh, the collider, the scenery and the water. trees_ and rocks_ fix the numbering: entry i
 * belongs to child i under "Trees" or "Rocks". Generate has to run before height queries and piece
 * meshes give results, so a WaterSurface with a ground waits for Start.
 */
#include "maps/TerrainGenerator.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "maps/RemovableSceneObject.h"
#include "platform/Content.h"
#include "platform/Log.h"
#include "platform/Physics.h"


namespace {

// ---------------------------------------------------------------------------------------------------
// Deterministic noise: integer hashing only, so the same seed gives the same map everywhere.

uint32_t Hash(uint32_t seed, int32_t x, int32_t z) {
    // All arithmetic is unsigned, so overflow wraps in a defined way and negative lattice
    // coordinates are fine after the cast. Seed 0 at (0, 0) would hash to 0, since nothing is
    // added along the way.
    uint32_t h = seed * 0x9E3779B1u;
    h ^= static_cast<uint32_t>(x) * 0x85EBCA77u;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(z) * 0xC2B2AE3Du;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

// The top 24 bits fit a float exactly, so both ends of the range can occur.
float Unit(uint32_t h) { return static_cast<float>(h >> 8) * (1.0f / 16777215.0f); }  // [0, 1]

// Runs from 0 to 1 with no slope and no curvature at either end, so neighbouring noise cells join
// without a visible crease; t = 0.5 gives 0.5.
float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

// Value noise in [0, 1], one lattice cell per unit.
float ValueNoise(uint32_t seed, float x, float z) {
    // Floor, not a plain cast, so that cells stay even across zero: x = -0.3 lies in cell -1 with
    // fraction 0.7.
    const float fx = std::floor(x), fz = std::floor(z);
    const auto ix = static_cast<int32_t>(fx), iz = static_cast<int32_t>(fz);
    const float tx = Fade(x - fx), tz = Fade(z - fz);
    const float a = Unit(Hash(seed, ix, iz)), b = Unit(Hash(seed, ix + 1, iz));
    const float c = Unit(Hash(seed, ix, iz + 1)), d = Unit(Hash(seed, ix + 1, iz + 1));
    return glm::mix(glm::mix(a, b, tx), glm::mix(c, d, tx), tz);
}

// Fractal sum of octaves, roughly in [-1, 1].
float Fbm(uint32_t seed, float x, float z, int octaves) {
    // Each octave has half the height and about twice the frequency of the one before. The shifts
    // keep the octaves' lattices from lining up at the origin, and dividing by the summed
    // amplitudes (1.75 for three octaves) keeps the range. Needs at least one octave, or the
    // division is 0 / 0.
    float sum = 0.0f, amplitude = 1.0f, norm = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += (ValueNoise(seed + static_cast<uint32_t>(i) * 101u, x, z) * 2.0f - 1.0f) * amplitude;
        norm += amplitude;
        amplitude *= 0.5f;
        x = x * 2.03f + 17.1f;
        z = z * 2.03f - 9.7f;
    }
    return sum / norm;
}

// Sharp crests where the noise crosses its middle, in [0, 1].
float Ridged(uint32_t seed, float x, float z, int octaves) {
    float sum = 0.0f, amplitude = 1.0f, norm = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        // Noise 0.5 gives 1, the crest; 0 and 1 give 0. Squaring narrows the crest: noise 0.25
        // gives 0.5, which counts as 0.25.
        const float n = 1.0f - std::fabs(ValueNoise(seed + static_cast<uint32_t>(i) * 131u, x, z) * 2.0f - 1.0f);
        sum += n * n * amplitude;
        norm += amplitude;
        amplitude *= 0.5f;
        x = x * 2.1f + 5.3f;
        z = z * 2.1f + 11.9f;
    }
    return sum / norm;
}

// Smooth step that also works with e0 > e1 (a falling edge).
float Smooth(float e0, float e1, float x) {
    // With a falling edge both differences turn negative and the quotient stays right: Smooth(0.9,
    // 0.6, 0.75) is -0.15 / -0.3, so t = 0.5. The two edges must differ.
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// A small deterministic random sequence for the decoration.
class Sequence {
public:
    explicit Sequence(uint32_t seed) : seed_(seed) {}
    // A draw depends only on the seed and on how many came before it. Adding, removing or
    // reordering a draw changes all later ones, and with them the map that a given seed makes.
    float Next() { return Unit(Hash(seed_, counter_++, 0x5EED)); }
    float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }

private:
    uint32_t seed_;
    int32_t counter_ = 0;
};

// The salt gives each feature its own noise, so that hills, coast and scenery of one map do not
// follow the same pattern. A new feature needs a salt not used yet; reusing one ties the two
// together.
uint32_t SeedOf(int seed, uint32_t salt) { return static_cast<uint32_t>(seed) * 2654435761u + salt * 40503u + 1u; }

// Mesh::Append without its bounds pass (which makes many appends quadratic): the caller computes the
// bounds once at the end. Both meshes have normals and colours for every vertex.
void AppendPart(engine::Mesh& into, const engine::Mesh& part, const glm::mat4& transform, glm::vec4 tint = glm::vec4(1.0f)) {
    // Taken before the vertices are added: with 100 vertices already there, the part's index 3
    // becomes 103.
    const auto base = static_cast<uint32_t>(into.positions.size());
    // Pieces are scaled differently per axis, which would tilt normals off their faces under the
    // plain matrix; the inverse transpose keeps them perpendicular. No scale may be 0, as the
    // matrix could not be inverted.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
    for (size_t i = 0; i < part.positions.size(); ++i) {
        into.positions.push_back(glm::vec3(transform * glm::vec4(part.positions[i], 1.0f)));
        into.normals.push_back(glm::normalize(normalMatrix * part.normals[i]));
        into.colors.push_back(part.colors[i] * tint);
        into.uvs.emplace_back(0.0f);
    }
    for (const uint32_t index : part.indices) into.indices.push_back(base + index);
}

glm::mat4 Place(glm::vec3 at, float yawDegrees, glm::vec3 scale) {
    // A point is scaled first, then turned about Y, then moved, so the scale acts along the
    // piece's own axes.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), at);
    m = glm::rotate(m, glm::radians(yawDegrees), glm::vec3(0, 1, 0));
    return glm::scale(m, scale);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// TerrainGenerator

void TerrainGenerator::FlatArea::Reflect(engine::FieldVisitor& v) {
    v("center", center);
    v("radius", radius);
    v("height", height);
}

// A parameter that is not listed here stays unknown to the visitor, so a new field in the header
// needs its line as well.
void TerrainGenerator::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("shape", shape);
    v("size", size);
    v("resolution", resolution);
    v("seed", seed);
    v("coastRadius", coastRadius);
    v("beachWidth", beachWidth);
    v("beachHeight", beachHeight);
    v("seaDepth", seaDepth);
    v("hillHeight", hillHeight);
    v("riverWidth", riverWidth);
    v("riverDepth", riverDepth);
    v("riverMeander", riverMeander);
    v("floorHeight", floorHeight);
    v("floorWidth", floorWidth);
    v("flats", flats);
    v("trees", trees);
    v("rocks", rocks);
    v("sandHeight", sandHeight);
    v("forestHeight", forestHeight);
    v("rockHeight", rockHeight);
    v("steepSlope", steepSlope);
    v("positionJitter", positionJitter);
}

void TerrainGenerator::Awake() { Generate(); }

float TerrainGenerator::RiverCenterX(float localZ) const {
    // One full turn over the length of the map: the main swing makes 0.9 of a wave from end to
    // end, the small one 2.3. Together they reach at most 1.3 times riverMeander from the middle,
    // so 256 ± 49.4 with the defaults.
    const float turn = glm::two_pi<float>() * localZ / std::max(size, 1.0f);
    const float phase = Unit(Hash(SeedOf(seed, 7), 0, 0)) * glm::two_pi<float>();
    const float phase2 = Unit(Hash(SeedOf(seed, 8), 0, 0)) * glm::two_pi<float>();
    return size * 0.5f + riverMeander * (std::sin(turn * 0.9f + phase) + 0.3f * std::sin(turn * 2.3f + phase2));
}

float TerrainGenerator::RiverDistance(float localX, float localZ) const {
    // Measured along X, not square to the stream, so where the river runs diagonally it is
    // narrower than riverWidth.
    return std::fabs(localX - RiverCenterX(localZ));
}

float TerrainGenerator::IslandHeight(float x, float z) const {
    const float c = size * 0.5f;
    const float dx = x - c, dz = z - c;
    const float dist = std::sqrt(dx * dx + dz * dz);
    // A wobbly coastline: noise sampled on a circle, so it closes without a seam.
    const float angle = std::atan2(dz, dx);
    const float ca = std::cos(angle), sa = std::sin(angle);
    // The frequency is the radius of the circle in noise space: a larger one crosses more cells
    // and gives finer bays. The result is in [-1, 1].
    auto ring = [&](uint32_t salt, float frequency) {
        return ValueNoise(SeedOf(seed, salt), ca * frequency + 7.0f, sa * frequency + 7.0f) * 2.0f - 1.0f;
    };
    // The weights add up to 0.265, so the coast lies between 73.5 % and 126.5 % of the base
    // radius. With the defaults that is about 143 to 246 units from the centre, inside the half
    // size of 256.
    const float wobble = 0.16f * ring(1, 1.7f) + 0.07f * ring(2, 4.3f) + 0.035f * ring(13, 9.5f);
    const float baseRadius = std::max(coastRadius * size, 1.0f);
    const float radius = baseRadius * (1.0f + wobble);
    const float d = dist / radius;  // 1 on the water line
    // Wide sandy bays and narrow beaches under steeper shores.
    const float beach = std::max(beachWidth * (1.0f + 0.55f * ring(14, 3.1f)), 4.0f);
    const float bw = beach / radius;  // the beach in units of d
    if (d > 1.0f) {
        // Under the sea: the beach slope goes on, then the floor falls to the full depth.
        const float t = (d - 1.0f) / bw;
        float h = glm::mix(-beachHeight * t, -seaDepth, Smooth(0.0f, 4.0f, t));
        h += 0.8f * Fbm(SeedOf(seed, 3), x * 0.03f, z * 0.03f, 2) * Smooth(0.5f, 2.5f, t);
        // Keeps the bed just under the surface even where t is near 0 or the noise lifts it.
        return std::min(h, -0.05f);
    }
    // Rises evenly from 0 at the water line to beachHeight one beach width inland and stays there;
    // the hills are added on top.
    float h = beachHeight * std::min((1.0f - d) / bw, 1.0f);
    // Inland the hills rise from the top of the beach.
    const float inland = Smooth(1.0f - bw, 1.0f - bw - 0.3f, d);
    if (inland <= 0.0f) return h;
    float hills = (Fbm(SeedOf(seed, 4), x * 0.009f, z * 0.009f, 4) * 0.5f + 0.5f) * hillHeight * 0.35f;
    // Seeded anew for every sample, so all samples agree on the same three peaks. For the same
    // reason the peaks use baseRadius: radius changes with the direction of the sample and would
    // smear them.
    Sequence rng(SeedOf(seed, 5));
    for (int i = 0; i < 3; ++i) {
        const float a = rng.Range(0.0f, glm::two_pi<float>());
        const float r = baseRadius * rng.Range(0.25f, 0.55f);
        const glm::vec2 peak(c + r * std::cos(a), c + r * std::sin(a));
        const float width = baseRadius * rng.Range(0.18f, 0.28f);
        const float top = hillHeight * rng.Range(0.6f, 1.0f);
        // Distance in peak widths: one width out, exp(-2.2) leaves about 11 % of the top. Peaks
        // that overlap add up, so the sum can exceed hillHeight.
        const float q = glm::distance(peak, glm::vec2(x, z)) / width;
        hills += top * std::exp(-q * q * 2.2f) * (0.85f + 0.3f * Fbm(SeedOf(seed, 6), x * 0.03f, z * 0.03f, 3));
    }
    hills += 0.6f * Fbm(SeedOf(seed, 9), x * 0.05f, z * 0.05f, 2);
    return h + inland * hills;
}

float TerrainGenerator::ValleyHeight(float x, float z) const {
    const float u = RiverDistance(x, z);
    const float half = std::max(riverWidth * 0.5f, 1.0f);
    const float bank = std::max(6.0f, riverWidth * 0.4f);
    // The bed formula gives this same height at t = 1 (1 - 0.35 = 0.65), so bed and bank meet
    // without a step. Change both together. With the defaults the bed goes from -4 in the middle
    // to -2.6 here.
    const float edge = -riverDepth * 0.65f;
    if (u < half) {
        const float t = u / half;
        return -riverDepth * (1.0f - 0.35f * t * t);
    }
    // With the defaults the bank climbs from -2.6 to 2.5 between 11 and 19.8 units from the centre
    // line.
    if (u < half + bank) return glm::mix(edge, floorHeight, Smooth(half, half + bank, u));
    // The valley floor: meadows rising gently towards the mountains, never down to the water.
    float h = floorHeight + 3.0f * Smooth(half + bank, floorWidth, u);
    // The bumps fade in over the first 12 units past the bank, so the floor starts exactly at the
    // height where the bank ends.
    h += 1.2f * Fbm(SeedOf(seed, 10), x * 0.02f, z * 0.02f, 3) * Smooth(half + bank, half + bank + 12.0f, u);
    h = std::max(h, floorHeight * 0.6f);
    // The mountains: ridges that rise from the foot of the slopes.
    const float slope = Smooth(floorWidth * 0.75f, floorWidth + 110.0f, u);
    if (slope > 0.0f) {
        const float ridge = Ridged(SeedOf(seed, 11), x * 0.011f, z * 0.011f, 4);
        const float bulk = Fbm(SeedOf(seed, 12), x * 0.006f, z * 0.006f, 3) * 0.5f + 0.5f;
        // The three weights add up to 1.15, so the mountains add between 0.35 and 1.15 times
        // hillHeight once slope is 1.
        h += slope * hillHeight * (0.35f + 0.45f * ridge + 0.35f * bulk);
    }
    return h;
}

float TerrainGenerator::ShapeHeight(float x, float z) const {
    float h = shape == Shape::Valley ? ValleyHeight(x, z) : IslandHeight(x, z);
    // Flat areas are applied in list order, each on the result of the one before, so where two
    // overlap at full weight the later one wins. With radius 20 the ground is level up to 11 units
    // and half blended at 15.5.
    for (const FlatArea& f : flats) {
        const float q = glm::distance(f.center, glm::vec2(x, z));
        const float w = 1.0f - Smooth(f.radius * 0.55f, f.radius, q);
        if (w > 0.0f) h = glm::mix(h, f.height, w);
    }
    return h;
}

engine::Heightmap TerrainGenerator::BuildHeightmap() const {
    engine::Heightmap hm;
    // One sample per side would divide by zero below, and the negated test also turns away a size
    // that is not a number. The caller gets an empty map.
    if (resolution < 2 || !(size > 0.0f)) return hm;
    hm.width = hm.depth = resolution;
    // There is one cell fewer than samples: 512 / 128 gives cells of 4, and the last sample lies
    // exactly on the far edge.
    hm.cellSize = size / static_cast<float>(resolution - 1);
    hm.heights.resize(static_cast<size_t>(resolution) * static_cast<size_t>(resolution));
    for (int z = 0; z < resolution; ++z)
        for (int x = 0; x < resolution; ++x)
            hm.At(x, z) = ShapeHeight(static_cast<float>(x) * hm.cellSize, static_cast<float>(z) * hm.cellSize);
    return hm;
}

engine::TerrainPalette TerrainGenerator::Palette() const {
    engine::TerrainPalette p;
    // Must stay 0, as both shape formulas take height 0 as the water line.
    p.waterLevel = 0.0f;
    p.sandHeight = sandHeight;
    p.forestHeight = forestHeight;
    p.rockHeight = rockHeight;
    p.snowHeight = std::max(rockHeight * 4.0f, 1000.0f);  // no snow on these maps
    p.steepSlope = steepSlope;
    p.positionJitter = positionJitter;
    p.jitter = 0.06f;
    return p;
}

float TerrainGenerator::HeightAt(float worldX, float worldZ) const {
    if (heightmap_.heights.empty()) return 0.0f;
    const glm::vec3 origin = transform().position();
    return origin.y + heightmap_.HeightAt(worldX - origin.x, worldZ - origin.z);
}

// Tries random spots and drops the unsuitable ones, with at most 40 tries per wanted piece, so a
// map with little fitting ground ends up with fewer than asked for. Reads heightmap_, which must
// be built by then.
void TerrainGenerator::PlaceScenery() {
    trees_.clear();
    rocks_.clear();
    if (trees <= 0 && rocks <= 0) return;
    const engine::Heightmap& hm = heightmap_;
    auto nearFlat = [&](float x, float z, float margin) {
        for (const FlatArea& f : flats)
            if (glm::distance(f.center, glm::vec2(x, z)) < f.radius + margin) return true;
        return false;
    };
    auto nearRiver = [&](float x, float z) {
        return shape == Shape::Valley && RiverDistance(x, z) < riverWidth * 0.5f + 14.0f;
    };
    // Trees and rocks share this sequence, so changing the number of trees also moves the rocks.
    Sequence rng(SeedOf(seed, 20));
    int placed = 0;
    for (int attempt = 0; placed < trees && attempt < trees * 40; ++attempt) {
        const float x = rng.Range(0.0f, size), z = rng.Range(0.0f, size);
        const float keep = rng.Next();
        const float h = hm.HeightAt(x, z);
        // With the default colour heights trees stand between 2.7 and 23, clear of both the sand
        // and the bare rock.
        if (h < sandHeight + 1.2f || h > rockHeight - 3.0f) continue;
        // A normal with y under 0.86 means a slope steeper than about 31 degrees.
        if (hm.NormalAt(x, z).y < 0.86f || nearFlat(x, z, 10.0f) || nearRiver(x, z)) continue;
        // Woods: trees gather where a slow noise is high.
        const float woods = Fbm(SeedOf(seed, 21), x * 0.012f, z * 0.012f, 3) * 0.5f + 0.5f;
        // The draw is compared with the local density: at woods 0.525 half of the candidates stay,
        // from 0.7 up all of them.
        if (keep > Smooth(0.35f, 0.7f, woods)) continue;
        SceneryPiece t;
        t.tree = true;
        t.scale = rng.Range(0.8f, 1.45f);
        t.yaw = rng.Range(0.0f, 360.0f);
        t.shade = rng.Range(0.85f, 1.12f);
        t.base = glm::vec3(x, h - 0.3f, z);
        t.pine = rng.Next() < 0.65f;
        trees_.push_back(t);
        ++placed;
    }
    placed = 0;
    for (int attempt = 0; placed < rocks && attempt < rocks * 40; ++attempt) {
        const float x = rng.Range(0.0f, size), z = rng.Range(0.0f, size);
        const float h = hm.HeightAt(x, z);
        // Unlike trees, rocks have no slope or upper height limit and may lie on the beach, from
        // 0.6 above the water.
        if (h < 0.6f || nearFlat(x, z, 6.0f) || nearRiver(x, z)) continue;
        SceneryPiece r;
        r.scale = rng.Range(0.7f, 2.2f);
        r.shade = rng.Range(0.85f, 1.1f);
        // The sinking grows with the scale, so large rocks sit in the ground to the same
        // proportion as small ones.
        r.base = glm::vec3(x, h - 0.25f * r.scale, z);
        r.yaw = rng.Range(0.0f, 360.0f);
        rocks_.push_back(r);
        ++placed;
    }
}

void TerrainGenerator::AppendPiece(engine::Mesh& mesh, const SceneryPiece& piece, glm::vec3 origin) {
    // The unit shapes are made once and shared by every piece; size, turn and shade come in when
    // they are copied.
    static const auto pine = engine::Meshes::Cone(1.0f, 1.0f, 7, glm::vec4(0.20f, 0.45f, 0.24f, 1.0f));
    static const auto leafy = engine::Meshes::Sphere(1.0f, 0, glm::vec4(0.34f, 0.58f, 0.26f, 1.0f));
    static const auto stem = engine::Meshes::Cylinder(1.0f, 1.0f, 6, glm::vec4(0.45f, 0.32f, 0.22f, 1.0f));
    static const auto stone = engine::Meshes::Sphere(1.0f, 0, glm::vec4(0.56f, 0.55f, 0.52f, 1.0f));
    const float s = piece.scale, yaw = piece.yaw;
    const glm::vec4 tint(piece.shade, piece.shade, piece.shade, 1.0f);
    // A zero origin leaves the piece where it stands on the terrain; its own base moves it to the
    // origin.
    const glm::vec3 base = piece.base - origin;
    if (!piece.tree) {
        AppendPart(mesh, *stone, Place(base, yaw, {1.3f * s, 0.75f * s, 1.0f * s}), tint);
        return;
    }
    AppendPart(mesh, *stem, Place(base, yaw, {0.32f * s, 1.8f * s, 0.32f * s}));
    if (piece.pine) {
        AppendPart(mesh, *pine, Place(base + glm::vec3(0, 1.4f * s, 0), yaw, {2.0f * s, 4.0f * s, 2.0f * s}), tint);
        // Turned 25 degrees against the lower cone so that the facets of the two do not line up.
        AppendPart(mesh, *pine, Place(base + glm::vec3(0, 3.4f * s, 0), yaw + 25.0f, {1.45f * s, 3.2f * s, 1.45f * s}), tint);
    } else {
        AppendPart(mesh, *leafy, Place(base + glm::vec3(0, 3.0f * s, 0), yaw, {2.1f * s, 1.9f * s, 2.1f * s}), tint);
    }
}

std::shared_ptr<engine::Mesh> TerrainGenerator::PieceMesh(bool tree, int index) const {
    const std::vector<SceneryPiece>& list = tree ? trees_ : rocks_;
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    auto mesh = std::make_shared<engine::Mesh>();
    // The piece's yaw and scale are baked into the vertices, so an object that shows this mesh
    // must not apply them again.
    AppendPiece(*mesh, list[static_cast<size_t>(index)], list[static_cast<size_t>(index)].base);
    mesh->RecalculateBounds();
    return mesh;
}

std::shared_ptr<engine::Mesh> TerrainGenerator::BuildDecoration() const {
    auto mesh = std::make_shared<engine::Mesh>();
    const auto append = [&](const std::vector<SceneryPiece>& list, const engine::Transform* parent) {
        for (size_t i = 0; i < list.size(); ++i) {
            // Pieces are matched to objects by child position. Clearing must switch an object off,
            // not destroy or reorder it, or the later pieces would be matched to the wrong
            // objects. Without an object the piece counts as standing.
            const engine::GameObject* piece =
                parent && static_cast<int>(i) < parent->gameObject()->childObjectCount() ? parent->gameObject()->childObject(static_cast<int>(i)) : nullptr;
            if (piece && !piece->activeSelf()) continue;  // cleared
            AppendPiece(*mesh, list[i], glm::vec3(0.0f));
        }
    };
    append(trees_, transform().Find("Trees"));
    append(rocks_, transform().Find("Rocks"));
    // Null when nothing stands any more; RefreshDecoration passes that on, so the old mesh goes
    // away with the last piece.
    if (mesh->vertexCount() == 0) return nullptr;
    mesh->RecalculateBounds();
    return mesh;
}

void TerrainGenerator::RefreshDecoration() {
    engine::Transform* holder = transform().Find("Decoration");
    // Reuses the child from an earlier call, so that repeated clearing swaps the mesh and does not
    // pile up objects.
    engine::GameObject* d = holder ? holder->gameObject() : engine::GameObject::Create("Decoration", &transform());
    auto* f = d->GetComponent<engine::MeshFilter>();
    if (!f) f = d->AddComponent<engine::MeshFilter>();
    f->SetMesh(BuildDecoration());
    auto* scenery = d->GetComponent<engine::MeshRenderer>();
    if (!scenery) scenery = d->AddComponent<engine::MeshRenderer>();
    scenery->group = engine::RenderGroup::Scenery;
}

void TerrainGenerator::MakeSceneryObjects() {
    for (const char* group : {"Trees", "Rocks"}) {
        const bool tree = group[0] == 'T';
        const std::vector<SceneryPiece>& list = tree ? trees_ : rocks_;
        engine::Transform* holder = transform().Find(group);
        if (holder) {
            // Removed at once, not at a later point: BuildDecoration looks the group up by name
            // right after this and must find the new one.
            engine::DestroyImmediate(holder->gameObject());
            holder = nullptr;
        }
        if (list.empty()) continue;
        engine::GameObject* parent = engine::GameObject::Create(group, &transform());
        for (size_t i = 0; i < list.size(); ++i) {
            const SceneryPiece& p = list[i];
            engine::GameObject* go = engine::GameObject::Create(fmt::format("{}{}", tree ? "Tree" : "Rock", i), &parent->transform());
            go->SetTag("PlaceableObject");
            go->transform().SetPosition(p.base);
            go->transform().SetEulerAngles({0.0f, p.yaw, 0.0f});
            auto* capsule = go->AddComponent<engine::CapsuleCollider>();
            if (tree) {
                // At scale 1 the capsule reaches from the base to 6 units up.
                capsule->SetCenter({0.0f, 3.0f * p.scale, 0.0f});
                capsule->SetRadius(1.1f * p.scale);
                capsule->SetHeight(6.0f * p.scale);
            } else {
                capsule->SetCenter({0.0f, 0.2f * p.scale, 0.0f});
                capsule->SetRadius(1.1f * p.scale);
                // Twice the radius, so the capsule has no straight part and is a ball around the
                // rock.
                capsule->SetHeight(2.2f * p.scale);
            }
            auto* removable = go->AddComponent<RemovableSceneObject>();
            removable->SceneObjectType = tree ? RemovableSceneObject::SceneObject::Tree : RemovableSceneObject::SceneObject::Rock;
        }
    }
}

void TerrainGenerator::Generate() {
    if (resolution < 2 || !(size > 0.0f)) {
        engine::Log::Error("{}: TerrainGenerator: a terrain needs a size above 0 and a resolution of at least 2 "
                           "(size {}, resolution {})",
                           transform().Path(), size, resolution);
        return;
    }
    // The order from here on matters: mesh, collider and placement all read these samples, and the
    // decoration needs the objects to see which pieces stand.
    heightmap_ = BuildHeightmap();
    engine::GameObject* go = gameObject();

    auto mesh = engine::BuildTerrainMesh(heightmap_, Palette());
    // Components already there are kept and only refilled, so Generate can be called again with
    // other parameters.
    auto* filter = go->GetComponent<engine::MeshFilter>();
    if (!filter) filter = go->AddComponent<engine::MeshFilter>();
    filter->SetMesh(mesh);
    auto* renderer = go->GetComponent<engine::MeshRenderer>();
    if (!renderer) renderer = go->AddComponent<engine::MeshRenderer>();
    renderer->group = engine::RenderGroup::Terrain;

    auto* collider = go->GetComponent<engine::TerrainCollider>();
    if (!collider) collider = go->AddComponent<engine::TerrainCollider>();
    collider->SetHeights(heightmap_.width, heightmap_.depth, heightmap_.cellSize, heightmap_.heights);

    // Trees and rocks: one object each (to tap, to clear, to keep building away), drawn together in one mesh.
    PlaceScenery();
    MakeSceneryObjects();
    if (!trees_.empty() || !rocks_.empty()) RefreshDecoration();
}

// ---------------------------------------------------------------------------------------------------
// WaterSurface

void WaterSurface::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("size", size);
    v("cells", cells);
    v("ground", ground);
}

// Without ground the grid is there from the start; with it, once every terrain of the scene has woken
// (and generated its heights).
void WaterSurface::Awake() {
    if (ground.IsUnset()) Build();
}

void WaterSurface::Start() {
    if (!ground.IsUnset()) Build();
}

// A ground that does not resolve or has no heights leaves the grid whole.
void WaterSurface::Build() {
    const int n = std::clamp(cells, 1, 1000);
    auto mesh = engine::Meshes::PlaneGrid(size, n, n);
    if (const TerrainGenerator* terrain = ground.Get(); terrain && !terrain->heightmap().heights.empty()) {
        const engine::Transform& t = transform();
        auto dry = [&](glm::vec3 local) {
            // HeightAt takes world coordinates. For water at height 0, ground at 1.5 counts as dry
            // and ground at 0.8 does not.
            const glm::vec3 p = t.TransformPoint(local);
            return terrain->HeightAt(p.x, p.z) > p.y + kDryClearance;
        };
        std::vector<uint32_t> kept;
        kept.reserve(mesh->indices.size());
        for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
            const glm::vec3& a = mesh->positions[mesh->indices[i]];
            const glm::vec3& b = mesh->positions[mesh->indices[i + 1]];
            const glm::vec3& c = mesh->positions[mesh->indices[i + 2]];
            // The middle is tested as well, since the ground can dip below the water between three
            // dry corners.
            if (dry(a) && dry(b) && dry(c) && dry((a + b + c) / 3.0f)) continue;
            kept.insert(kept.end(), {mesh->indices[i], mesh->indices[i + 1], mesh->indices[i + 2]});
        }
        // Only triangles are dropped. The vertices all stay, so the kept indices remain valid.
        mesh->indices.swap(kept);
        mesh->MarkChanged();
    }
    auto* filter = GetComponent<engine::MeshFilter>();
    if (!filter) filter = gameObject()->AddComponent<engine::MeshFilter>();
    filter->SetMesh(mesh);
}

// ---------------------------------------------------------------------------------------------------
// SceneAtmosphere

void SceneAtmosphere::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("ambientLight", ambientLight);
    v("ambientIntensity", ambientIntensity);
    v("skyTopColor", skyTopColor);
    v("skyHorizonColor", skyHorizonColor);
    v("skyBottomColor", skyBottomColor);
    v("fog", fog);
    v("fogColor", fogColor);
    v("fogMode", fogMode);
    v("fogDensity", fogDensity);
    v("fogStartDistance", fogStartDistance);
    v("fogEndDistance", fogEndDistance);
    v("sun", sun);
}

// RenderSettings is shared by everything, so the last atmosphere applied wins, and a field changed
// later shows only after another call.
void SceneAtmosphere::Apply() const {
    using engine::RenderSettings;
    RenderSettings::ambientLight = ambientLight;
    RenderSettings::ambientIntensity = ambientIntensity;
    RenderSettings::skyTopColor = skyTopColor;
    RenderSettings::skyHorizonColor = skyHorizonColor;
    RenderSettings::skyBottomColor = skyBottomColor;
    RenderSettings::fog = fog;
    RenderSettings::fogColor = fogColor;
    RenderSettings::fogMode = fogMode;
    RenderSettings::fogDensity = fogDensity;
    RenderSettings::fogStartDistance = fogStartDistance;
    RenderSettings::fogEndDistance = fogEndDistance;
    // Without a sun of its own it leaves the setting as it is.
    if (sun) RenderSettings::sun = sun;
}
