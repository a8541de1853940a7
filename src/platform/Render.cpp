// The render model: bounds, meshes and their builders, the built-in mesh library, materials, the
// renderer components, lights, the scene's render settings and render textures. Drawing is the
// backend's (platform/desktop/SceneRenderer.cpp).
//
// Sections:
//   Bounds
//   Mesh
//   Builders
//   Terrain
//   Mesh library
//   Material
//   MeshFilter / MeshRenderer
//   LineRenderer
//   Light
//   Settings
//   RenderTexture
#include "platform/Render.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/LiveList.h"
#include "platform/Log.h"

namespace engine {

// ---------------------------------------------------------------------------------------------------
// Bounds

void Bounds::Encapsulate(glm::vec3 p) {
    // The first point becomes both corners, so whatever min and max held while the box was empty
    // is never mixed in. After (1,2,3) and then (0,5,3) the box runs from (0,2,3) to (1,5,3).
    if (empty) {
        min = max = p;
        empty = false;
    } else {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
}

void Bounds::Encapsulate(const Bounds& b) {
    // The corners of an empty box mean nothing; taking them in would stretch this box towards a
    // point that nobody added.
    if (b.empty) return;
    Encapsulate(b.min);
    Encapsulate(b.max);
}

bool Bounds::Contains(glm::vec3 p) const {
    // The faces belong to the box: a point exactly on min or max is inside. An empty box contains
    // nothing.
    return !empty && glm::all(glm::greaterThanEqual(p, min)) && glm::all(glm::lessThanEqual(p, max));
}

bool Bounds::Intersects(const Bounds& b) const {
    // The boxes overlap when their ranges overlap on all three axes. Boxes that only touch count
    // as intersecting, and an empty one intersects nothing.
    return !empty && !b.empty && glm::all(glm::lessThanEqual(min, b.max)) && glm::all(glm::lessThanEqual(b.min, max));
}

Bounds Bounds::Transformed(const glm::mat4& m) const {
    Bounds out;
    // Without this an empty box would come out as a real one around its meaningless centre, since
    // the end of the method marks the result as not empty.
    if (empty) return out;
    // Arvo's method: the centre moves, the extents go through the absolute matrix.
    glm::vec3 c = glm::vec3(m * glm::vec4(center(), 1.0f));
    glm::vec3 e = extents();
    glm::vec3 ne(0.0f);
    // glm stores columns first, so m[j][i] is what local axis j adds to world axis i. Extents
    // (1,1,1) turned 45° about Y give an x extent of 0.707 + 0.707 = 1.414. The result encloses
    // the turned box and can be larger than a tight box round the vertices.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) ne[i] += std::abs(m[j][i]) * e[j];
    out.min = c - ne;
    out.max = c + ne;
    out.empty = false;
    return out;
}

// ---------------------------------------------------------------------------------------------------
// Mesh

SubMesh Mesh::subMesh(int i) const {
    // A mesh without a submesh table is one range over all its indices; Append relies on this when
    // it clears the table.
    if (subMeshes.empty()) return {0, static_cast<uint32_t>(indices.size())};
    // An index outside the table goes to the nearest end: with two submeshes, 5 gives the second
    // and -1 the first.
    return subMeshes[static_cast<size_t>(std::clamp(i, 0, static_cast<int>(subMeshes.size()) - 1))];
}

// Normals are averaged over the triangles that share a vertex by index. Meshes made of FlatTri and
// FlatQuad share none between facets, so they keep their hard edges.
void Mesh::RecalculateNormals() {
    normals.assign(positions.size(), glm::vec3(0.0f));
    // Written as t + 2 < size so that an empty index list does not wrap round in unsigned
    // arithmetic; one or two indices left over at the end are ignored.
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        // A triangle that points outside the vertices is skipped whole, leaving its valid corners
        // without its share.
        if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
        // The cross product's length is twice the area: the sum is area-weighted.
        glm::vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (auto& n : normals) {
        float l = glm::length(n);
        // A vertex used by no triangle, or only by triangles without area, has a zero sum. It gets
        // the up vector, as dividing by its length would give NaN.
        n = l > 1e-20f ? n / l : glm::vec3(0.0f, 1.0f, 0.0f);
    }
    MarkChanged();
}

void Mesh::RecalculateBounds() {
    // Starting from an empty box lets the bounds shrink too, which extending the old ones could
    // not do.
    bounds_ = {};
    for (const auto& p : positions) bounds_.Encapsulate(p);
    // The number of vertices the bounds cover. Append compares it with the vertex count to see
    // whether it may extend them; it says nothing of vertices moved in place, so those need this
    // method called again.
    boundsCount_ = positions.size();
    MarkChanged();
}

// Adds a transformed copy of the other mesh. The vertex arrays are first brought to equal length,
// because the loop pushes one entry to each and a short array would pair the new values with the
// wrong vertices.
void Mesh::Append(const Mesh& other, const glm::mat4& transform, glm::vec4 tint) {
    // The vertex count before the copy: it shifts the other mesh's indices, so that its index 0
    // becomes base.
    const uint32_t base = static_cast<uint32_t>(positions.size());
    const bool hadColors = !colors.empty() || positions.empty();
    // Vertices already here without colours become white, the neutral value, so only the appended
    // ones show the tint. An empty mesh has nothing to fill.
    if (!hadColors) colors.assign(positions.size(), glm::vec4(1.0f));
    if (normals.size() != positions.size()) {
        // Normals that do not match the vertices are not patched but computed afresh; in a mesh
        // with no vertices they are leftovers and are dropped.
        if (positions.empty()) normals.clear();
        else RecalculateNormals();
    }
    uvs.resize(positions.size(), glm::vec2(0.0f));
    // Normals go through the inverse transpose so that they stay perpendicular under uneven scale.
    // With scale (2,1,1) the direction (1,1,0) becomes (0.5,1,0) before normalizing. The transform
    // has to be invertible, so no axis may be scaled to zero.
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(transform)));
    for (size_t i = 0; i < other.positions.size(); ++i) {
        positions.push_back(glm::vec3(transform * glm::vec4(other.positions[i], 1.0f)));
        // Data the other mesh lacks is filled in per vertex: an up normal here, white and a zero
        // UV below.
        glm::vec3 n = i < other.normals.size() ? other.normals[i] : glm::vec3(0, 1, 0);
        normals.push_back(glm::normalize(nm * n));
        colors.push_back((i < other.colors.size() ? other.colors[i] : glm::vec4(1.0f)) * tint);
        uvs.push_back(i < other.uvs.size() ? other.uvs[i] : glm::vec2(0.0f));
    }
    // A mirroring transform turns the winding over.
    const bool flip = glm::determinant(glm::mat3(transform)) < 0.0f;
    // With a mirroring transform the triangle 0, 1, 2 is stored as 0, 2, 1, so it still faces
    // outwards.
    for (size_t t = 0; t + 2 < other.indices.size(); t += 3) {
        indices.push_back(base + other.indices[t]);
        indices.push_back(base + other.indices[t + (flip ? 2 : 1)]);
        indices.push_back(base + other.indices[t + (flip ? 1 : 2)]);
    }
    // The old ranges would not cover the new triangles. Without a table the whole mesh is one
    // range, so any split of it into submeshes is lost.
    subMeshes.clear();
    // The bounds can be extended by the new vertices alone only if they covered exactly those
    // present before. Otherwise everything is measured again, and RecalculateBounds marks the
    // change itself.
    if (boundsCount_ != base) {
        RecalculateBounds();
        return;
    }
    for (size_t i = base; i < positions.size(); ++i) bounds_.Encapsulate(positions[i]);
    boundsCount_ = positions.size();
    MarkChanged();
}

void Mesh::SetColor(glm::vec4 color) {
    // Replaces all vertex colours, tints from Append included, and brings the array to the vertex
    // count.
    colors.assign(positions.size(), color);
    MarkChanged();
}

void Mesh::Clear() {
    positions.clear();
    normals.clear();
    colors.clear();
    uvs.clear();
    indices.clear();
    subMeshes.clear();
    bounds_ = {};
    // Zero matches the empty vertex list, so the next Append can extend the bounds directly. The
    // name and the lods are left as they are.
    boundsCount_ = 0;
    MarkChanged();
}

// ---------------------------------------------------------------------------------------------------
// Builders

namespace {

// Appends one flat triangle (own vertices, face normal).
void FlatTri(Mesh& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec4 col, glm::vec2 ua = {0, 0},
             glm::vec2 ub = {1, 0}, glm::vec2 uc = {0, 1}) {
    // Corners given counter-clockwise as seen from the front make the normal point at the viewer;
    // the callers order their corners by this.
    glm::vec3 n = glm::cross(b - a, c - a);
    float l = glm::length(n);
    // A triangle without area has no direction of its own and gets the up vector instead of NaN.
    n = l > 1e-20f ? n / l : glm::vec3(0, 1, 0);
    uint32_t base = static_cast<uint32_t>(m.positions.size());
    m.positions.insert(m.positions.end(), {a, b, c});
    m.normals.insert(m.normals.end(), {n, n, n});
    m.colors.insert(m.colors.end(), {col, col, col});
    m.uvs.insert(m.uvs.end(), {ua, ub, uc});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
}

// A flat quad a-b-c-d (counter-clockwise seen from the front).
void FlatQuad(Mesh& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec4 col) {
    // The normal comes from a, b and c alone: these three must not lie on one line, and d has to
    // be in their plane.
    glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
    uint32_t base = static_cast<uint32_t>(m.positions.size());
    m.positions.insert(m.positions.end(), {a, b, c, d});
    m.normals.insert(m.normals.end(), {n, n, n, n});
    m.colors.insert(m.colors.end(), {col, col, col, col});
    m.uvs.insert(m.uvs.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // The quad is split along the diagonal a-c, and both halves keep the winding of a-b-c-d.
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// The last step of each builder. Bounds can only be measured once all vertices are in; the shapes
// in Meshes pass an empty name, which MeshLibrary::Register later replaces with a generated one.
std::shared_ptr<Mesh> Finish(std::shared_ptr<Mesh> m, std::string name) {
    m->name = std::move(name);
    m->RecalculateBounds();
    return m;
}

}  // namespace

namespace Meshes {

std::shared_ptr<Mesh> Box(glm::vec3 size, glm::vec4 color) {
    auto m = std::make_shared<Mesh>();
    glm::vec3 h = size * 0.5f;
    // Corners 0 to 3 lie at -Z and 4 to 7 behind them at +Z, each four running round from the
    // lower left. Every face adds its own four vertices, 24 in all, so that the edges stay hard.
    glm::vec3 p[8] = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z},
                      {-h.x, -h.y, h.z},  {h.x, -h.y, h.z},  {h.x, h.y, h.z},  {-h.x, h.y, h.z}};
    FlatQuad(*m, p[1], p[0], p[3], p[2], color);  // -Z
    FlatQuad(*m, p[4], p[5], p[6], p[7], color);  // +Z
    FlatQuad(*m, p[0], p[4], p[7], p[3], color);  // -X
    FlatQuad(*m, p[5], p[1], p[2], p[6], color);  // +X
    FlatQuad(*m, p[3], p[7], p[6], p[2], color);  // +Y
    FlatQuad(*m, p[0], p[1], p[5], p[4], color);  // -Y
    return Finish(m, {});
}

// The grid lies in the XZ plane, centred on the origin and facing up; size.y is its length along
// Z.
std::shared_ptr<Mesh> PlaneGrid(glm::vec2 size, int cellsX, int cellsZ, glm::vec4 color) {
    auto m = std::make_shared<Mesh>();
    // Zero or negative cell counts become one cell, which also keeps the divisions below from
    // dividing by zero.
    cellsX = std::max(1, cellsX);
    cellsZ = std::max(1, cellsZ);
    // Shared vertices: a flat grid has one normal, and a water surface moves its vertices as a sheet.
    for (int z = 0; z <= cellsZ; ++z)
        for (int x = 0; x <= cellsX; ++x) {
            float u = static_cast<float>(x) / cellsX, v = static_cast<float>(z) / cellsZ;
            m->positions.push_back({(u - 0.5f) * size.x, 0.0f, (v - 0.5f) * size.y});
            m->normals.push_back({0, 1, 0});
            m->colors.push_back(color);
            m->uvs.push_back({u, v});
        }
    // A row of n cells has n + 1 vertices, so this is the step from a vertex to the one behind it.
    const uint32_t row = static_cast<uint32_t>(cellsX + 1);
    for (int z = 0; z < cellsZ; ++z)
        for (int x = 0; x < cellsX; ++x) {
            // With cellsX = 2 a row is 3 vertices, and cell (1, 0) gets a = 1, b = 2, c = 4, d =
            // 5. The order a, c, d turns the face upwards.
            uint32_t a = z * row + x, b = a + 1, c = a + row, d = c + 1;
            m->indices.insert(m->indices.end(), {a, c, d, a, d, b});
        }
    return Finish(m, {});
}

// The cylinder stands on y = 0 and reaches up to height. Its sides are flat facets; n segments
// take 2n triangles for the sides and 2(n - 2) for the caps.
std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments, glm::vec4 color) {
    auto m = std::make_shared<Mesh>();
    // Fewer than three segments would enclose no volume.
    segments = std::max(3, segments);
    auto ring = [&](int i, float y) {
        float a = glm::two_pi<float>() * static_cast<float>(i) / segments;
        return glm::vec3(std::cos(a) * radius, y, std::sin(a) * radius);
    };
    for (int i = 0; i < segments; ++i) {
        glm::vec3 b0 = ring(i, 0), b1 = ring(i + 1, 0), t0 = ring(i, height), t1 = ring(i + 1, height);
        // Going from the later rim corner to the earlier one makes the side face outwards.
        FlatQuad(*m, b1, b0, t0, t1, color);
    }
    // The caps fan out from one rim corner: n - 2 triangles each rather than n round a centre.
    for (int i = 1; i + 1 < segments; ++i) {
        // The ring's angle grows from +X to +Z, which faces down in this winding. The top
        // therefore takes its corners in reverse and the base takes them in order.
        FlatTri(*m, ring(0, height), ring(i + 1, height), ring(i, height), color);
        FlatTri(*m, ring(0, 0), ring(i, 0), ring(i + 1, 0), color);
    }
    return Finish(m, {});
}

// The base lies at y = 0 and the apex at height. Each side triangle has its own apex vertex with
// its own normal, so the facets stay flat; n segments make 2n - 2 triangles.
std::shared_ptr<Mesh> Cone(float radius, float height, int segments, glm::vec4 color) {
    auto m = std::make_shared<Mesh>();
    segments = std::max(3, segments);
    auto ring = [&](int i) {
        float a = glm::two_pi<float>() * static_cast<float>(i) / segments;
        return glm::vec3(std::cos(a) * radius, 0.0f, std::sin(a) * radius);
    };
    const glm::vec3 apex(0, height, 0);
    for (int i = 0; i < segments; ++i) FlatTri(*m, ring(i + 1), ring(i), apex, color);
    for (int i = 1; i + 1 < segments; ++i) FlatTri(*m, ring(0), ring(i), ring(i + 1), color);  // the base, fanned
    return Finish(m, {});
}

// Starts from an icosahedron and cuts each triangle into four per subdivision, pushing the new
// vertices out to the unit sphere. The counts run 20, 80, 320 and so on; the radius is applied
// only at the end.
std::shared_ptr<Mesh> Sphere(float radius, int subdivisions, glm::vec4 color) {
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    std::vector<glm::vec3> v = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                                {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    for (auto& p : v) p = glm::normalize(p);
    std::vector<glm::uvec3> f = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                                 {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                                 {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    // Five levels already make 20 * 4^5 = 20480 triangles, so the cap keeps a large argument from
    // exhausting memory.
    subdivisions = std::clamp(subdivisions, 0, 5);
    for (int s = 0; s < subdivisions; ++s) {
        // Two triangles share each edge, and the map lets both use the same midpoint. It is made
        // anew for each level, as the edges of the last level no longer exist after the split.
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> mid;
        auto midpoint = [&](uint32_t a, uint32_t b) {
            // Ordering the pair makes edge a-b and edge b-a the same key. minmax returns
            // references to the parameters, which live until the lambda returns; the map stores
            // copies.
            auto key = std::minmax(a, b);
            auto it = mid.find(key);
            if (it != mid.end()) return it->second;
            // The sum need not be halved: normalizing fixes its length anyway.
            v.push_back(glm::normalize(v[a] + v[b]));
            uint32_t idx = static_cast<uint32_t>(v.size() - 1);
            mid.emplace(key, idx);
            return idx;
        };
        std::vector<glm::uvec3> nf;
        for (auto& tri : f) {
            uint32_t a = midpoint(tri.x, tri.y), b = midpoint(tri.y, tri.z), c = midpoint(tri.z, tri.x);
            // Three corner triangles and the middle one, all wound like the triangle they replace.
            nf.insert(nf.end(), {{tri.x, a, c}, {tri.y, b, a}, {tri.z, c, b}, {a, b, c}});
        }
        f = std::move(nf);
    }
    auto m = std::make_shared<Mesh>();
    // The shared vertices are split up here for flat shading, so two subdivisions give 320 * 3 =
    // 960 vertices.
    for (auto& tri : f) FlatTri(*m, v[tri.x] * radius, v[tri.y] * radius, v[tri.z] * radius, color);
    return Finish(m, {});
}

}  // namespace Meshes

// ---------------------------------------------------------------------------------------------------
// Terrain

float Heightmap::HeightAt(float worldX, float worldZ) const {
    // Without samples the ground is flat at the origin's height.
    if (width <= 0 || depth <= 0 || heights.empty()) return origin.y;
    // Positions become sample units and are held to the map, so the height at the border carries
    // on outside it. With origin 0, cell size 2 and five samples, x = 3 gives fx = 1.5, halfway
    // between samples 1 and 2.
    float fx = std::clamp((worldX - origin.x) / cellSize, 0.0f, static_cast<float>(width - 1));
    float fz = std::clamp((worldZ - origin.z) / cellSize, 0.0f, static_cast<float>(depth - 1));
    int x0 = std::min(static_cast<int>(fx), width - 1), z0 = std::min(static_cast<int>(fz), depth - 1);
    // On the far edge x0 is already the last sample; x1 then repeats it rather than reading past
    // the row.
    int x1 = std::min(x0 + 1, width - 1), z1 = std::min(z0 + 1, depth - 1);
    float tx = fx - x0, tz = fz - z0;
    // Blends along X on both rows, then along Z between them. Inside a cell whose corners are not
    // in one plane, this curved surface differs slightly from the flat facets of the terrain mesh.
    float h0 = glm::mix(At(x0, z0), At(x1, z0), tx);
    float h1 = glm::mix(At(x0, z1), At(x1, z1), tx);
    // The stored heights are relative to origin.y, which is added only here.
    return origin.y + glm::mix(h0, h1, tz);
}

glm::vec3 Heightmap::NormalAt(float worldX, float worldZ) const {
    float e = cellSize;
    float hl = HeightAt(worldX - e, worldZ), hr = HeightAt(worldX + e, worldZ);
    float hd = HeightAt(worldX, worldZ - e), hu = HeightAt(worldX, worldZ + e);
    // The height differences span two cells, so the vector is (-dh/dx, 1, -dh/dz) scaled by 2e.
    // Ground rising by 1 per unit along X with e = 1 gives (-2, 2, 0), which leans back at 45°.
    return glm::normalize(glm::vec3(hl - hr, 2.0f * e, hd - hu));
}

// Slope is 1 minus the normal's y: 0 on flat ground, 1 on a vertical wall. The first matching band
// wins, so sandHeight, forestHeight, rockHeight and snowHeight must rise in that order.
glm::vec4 TerrainColor(const TerrainPalette& p, float height, float slope) {
    float h = height - p.waterLevel;
    glm::vec4 c;
    if (h < 0.0f) {
        // Deeper seabed is darker and bluer.
        float d = std::clamp(-h / 12.0f, 0.0f, 1.0f);
        // The darkening grows with depth and is complete at 12 units; at 6 units the colour is
        // halfway.
        c = glm::mix(p.seabed, p.seabed * glm::vec4(0.55f, 0.7f, 0.85f, 1.0f), d);
    } else if (h < p.sandHeight) {
        c = p.sand;
    } else if (h < p.forestHeight) {
        float t = glm::smoothstep(p.sandHeight, p.forestHeight, h);
        c = glm::mix(p.grass, p.forest, t);
        // A soft band between the beach and the grass.
        float beach = 1.0f - glm::smoothstep(p.sandHeight, p.sandHeight + 0.8f, h);
        // At the top of the sand the colour is 60 % sand, and this share fades to nothing 0.8
        // units higher.
        c = glm::mix(c, p.sand, beach * 0.6f);
    } else if (h < p.rockHeight) {
        float t = glm::smoothstep(p.forestHeight, p.rockHeight, h);
        c = glm::mix(p.forest, p.rock, t);
    } else if (h < p.snowHeight) {
        c = p.rock;
    } else {
        c = p.snow;
    }
    // Steep ground shows rock, except under water, on the lower half of the beach and in the snow.
    if (h >= p.sandHeight * 0.5f && h < p.snowHeight) {
        // The rock blends in across 0.2 of slope rather than at a hard line: a steepSlope of 0.4
        // would start it at 0.3, reach half at 0.4 and finish at 0.5.
        float steep = glm::smoothstep(p.steepSlope - 0.1f, p.steepSlope + 0.1f, slope);
        c = glm::mix(c, p.rock, steep);
    }
    // Mixing palette colours also mixes their alpha; terrain is kept opaque whatever the palette
    // holds.
    c.w = 1.0f;
    return c;
}

// Turns the samples into flat-coloured facets. It first marks the blocks that lie wholly in deep
// water and covers those with few large triangles, then fills the remaining cells with two
// triangles each. Vertices come from P and facets from tri, in both passes.
std::shared_ptr<Mesh> BuildTerrainMesh(const Heightmap& hm, const TerrainPalette& palette) {
    auto m = std::make_shared<Mesh>();
    // The product is taken in size_t so that a large map cannot overflow int. On bad input the
    // caller gets an empty mesh, not a null pointer.
    if (hm.width < 2 || hm.depth < 2 || hm.heights.size() < static_cast<size_t>(hm.width) * hm.depth) {
        Log::Error("BuildTerrainMesh: a heightmap needs at least 2 × 2 samples ({} × {} given)", hm.width, hm.depth);
        return Finish(m, {});
    }
    const size_t cells = static_cast<size_t>(hm.width - 1) * (hm.depth - 1);
    // Two triangles with three own vertices each per cell: the count when no block is coarse.
    m->positions.reserve(cells * 6);
    m->normals.reserve(cells * 6);
    m->colors.reserve(cells * 6);
    m->uvs.reserve(cells * 6);
    m->indices.reserve(cells * 6);
    // Mixes an integer into a repeatable value from -1 to 1, so the same map and palette give the
    // same mesh at each build. The low 16 bits decide: 0 gives -1 and 65535 gives 1.
    auto hash = [](uint32_t k) {
        k ^= k >> 16;
        k *= 0x7feb352dU;
        k ^= k >> 15;
        k *= 0x846ca68bU;
        k ^= k >> 16;
        return static_cast<float>(k & 0xffff) / 65535.0f * 2.0f - 1.0f;
    };
    // The vertex for a grid sample. It is worked out again for each triangle that uses the sample,
    // so it must depend on x and z alone; any other input would open cracks between neighbours.
    auto P = [&](int x, int z) {
        // Samples on the border are never shifted, so the outline of the terrain stays a straight
        // rectangle.
        if (palette.positionJitter > 0.0f && x > 0 && z > 0 && x < hm.width - 1 && z < hm.depth - 1) {
            const uint32_t k = static_cast<uint32_t>(z * hm.width + x);
            // Two different offsets added to the key give the X and Z shifts separate values; with
            // one key all points would move along the same diagonal.
            glm::vec2 off(hash(k * 2u + 0x9e3779b9u), hash(k * 2u + 0x7f4a7c15u));
            // The shift is a share of the cell: a positionJitter of 0.25 with cells of 2 units
            // moves a point by up to 0.5 along each axis.
            off *= palette.positionJitter * hm.cellSize;
            float wx = hm.origin.x + x * hm.cellSize + off.x, wz = hm.origin.z + z * hm.cellSize + off.y;
            // A shifted point takes the height of the ground where it lands, so the shift does not
            // deform the relief. HeightAt already includes origin.y.
            return glm::vec3(wx, hm.HeightAt(wx, wz), wz);
        }
        return hm.origin + glm::vec3(x * hm.cellSize, hm.At(x, z), z * hm.cellSize);
    };
    auto jitter = [&](uint32_t k) { return hash(k) * palette.jitter; };
    // One facet with one colour, chosen by its mean height and its slope. The key picks the
    // brightness variation and has to differ between neighbours for it to show.
    auto tri = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, uint32_t key) {
        glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
        float h = (a.y + b.y + c.y) / 3.0f - hm.origin.y;
        glm::vec4 col = TerrainColor(palette, h + hm.origin.y, 1.0f - n.y);
        float j = 1.0f + jitter(key);
        // The brightness factor can push a light colour above 1, hence the clamp. Alpha is left
        // out of the variation.
        col = glm::vec4(glm::clamp(glm::vec3(col) * j, 0.0f, 1.0f), 1.0f);
        // UVs run from 0 to 1 across the whole map, not per cell.
        glm::vec2 s(1.0f / ((hm.width - 1) * hm.cellSize), 1.0f / ((hm.depth - 1) * hm.cellSize));
        FlatTri(*m, a, b, c, col, glm::vec2(a.x - hm.origin.x, a.z - hm.origin.z) * s,
                glm::vec2(b.x - hm.origin.x, b.z - hm.origin.z) * s, glm::vec2(c.x - hm.origin.x, c.z - hm.origin.z) * s);
    };
    // Blocks of deep seabed: whole blocks only (the cells past the last whole one stay fine).
    constexpr int B = kTerrainBlock;
    // Integer division drops the remainder: if B were 8, a row of 20 cells would have two whole
    // blocks and four cells left over.
    const int blocksX = (hm.width - 1) / B, blocksZ = (hm.depth - 1) / B;
    std::vector<uint8_t> deep(static_cast<size_t>(blocksX) * static_cast<size_t>(blocksZ), 0);
    // A depth of zero or less turns coarse blocks off: no entry is set and every cell is built
    // fine.
    if (palette.coarseSeabedDepth > 0.0f) {
        // The limit is converted to stored heights, which are relative to the origin. With water
        // at 0, a depth of 10 and origin.y = -20 it is 10: a stored 9 lies at -11 and is deep
        // enough.
        const float below = palette.waterLevel - palette.coarseSeabedDepth - hm.origin.y;
        for (int bz = 0; bz < blocksZ; ++bz)
            for (int bx = 0; bx < blocksX; ++bx) {
                bool all = true;
                // Both ends are included, B + 1 samples a side, because the block's edges also
                // belong to its neighbours. The first sample that is too high ends both loops.
                for (int z = bz * B; all && z <= bz * B + B; ++z)
                    for (int x = bx * B; all && x <= bx * B + B; ++x) all = hm.At(x, z) < below;
                deep[static_cast<size_t>(bz) * blocksX + bx] = all;
            }
    }
    auto deepBlock = [&](int bx, int bz) {
        // Anything outside the block grid counts as not deep, so edges at the map's border or next
        // to leftover cells keep all their vertices.
        return bx >= 0 && bz >= 0 && bx < blocksX && bz < blocksZ && deep[static_cast<size_t>(bz) * blocksX + bx];
    };
    // Leftover cells give a block index past the end and so count as fine.
    auto inDeepBlock = [&](int x, int z) { return deepBlock(x / B, z / B); };
    std::vector<glm::vec3> rim;
    for (int bz = 0; bz < blocksZ; ++bz)
        for (int bx = 0; bx < blocksX; ++bx) {
            if (!deepBlock(bx, bz)) continue;
            const int x0 = bx * B, z0 = bz * B, x1 = x0 + B, z1 = z0 + B;
            // The key of the block's first cell, numbered as in the fine pass; the cells of a deep
            // block are skipped there, so the numbers are not used twice.
            const uint32_t key = static_cast<uint32_t>(z0 * hm.width + x0) * 2u;
            // North is towards +Z. The test works both ways: two deep neighbours each find the
            // other, so both leave out the same vertices on the shared edge.
            const bool west = deepBlock(bx - 1, bz), north = deepBlock(bx, bz + 1), east = deepBlock(bx + 1, bz),
                       south = deepBlock(bx, bz - 1);
            if (west && north && east && south) {
                // Deep blocks all round: their edges are straight, two facets do.
                const glm::vec3 p00 = P(x0, z0), p10 = P(x1, z0), p01 = P(x0, z1), p11 = P(x1, z1);
                tri(p00, p01, p11, key);
                tri(p00, p11, p10, key + 1);
                continue;
            }
            // A fan round the block's middle: along an edge shared with finer cells it keeps every one of
            // their vertices (no cracks), along one shared with another deep block only the corners.
            rim.clear();
            // The rim is walked west, north, east, south, which makes the fan face up. Each loop
            // takes its starting corner and leaves the last to the next loop, so no corner appears
            // twice. The rim has 4 points if all edges are straight and 4 * B if all are fine.
            for (int z = z0; z < z1; ++z)
                if (!west || z == z0) rim.push_back(P(x0, z));
            for (int x = x0; x < x1; ++x)
                if (!north || x == x0) rim.push_back(P(x, z1));
            for (int z = z1; z > z0; --z)
                if (!east || z == z1) rim.push_back(P(x1, z));
            for (int x = x1; x > x0; --x)
                if (!south || x == x1) rim.push_back(P(x, z0));
            const glm::vec3 middle = P(x0 + B / 2, z0 + B / 2);
            // The modulo joins the last rim point to the first and closes the fan. The key
            // alternates between two values, so neighbouring facets in the fan differ in
            // brightness.
            for (size_t i = 0; i < rim.size(); ++i) tri(middle, rim[i], rim[(i + 1) % rim.size()], key + static_cast<uint32_t>(i % 2));
        }
    for (int z = 0; z < hm.depth - 1; ++z)
        for (int x = 0; x < hm.width - 1; ++x) {
            // These cells are already covered by the coarse block; building them again would lay
            // two surfaces over each other.
            if (inDeepBlock(x, z)) continue;
            glm::vec3 p00 = P(x, z), p10 = P(x + 1, z), p01 = P(x, z + 1), p11 = P(x + 1, z + 1);
            // Each cell owns an even key for its first triangle and the odd one after it for the
            // second.
            uint32_t key = static_cast<uint32_t>(z * hm.width + x) * 2u;
            // Alternate the diagonal: the facets do not line up in stripes.
            if ((x + z) % 2 == 0) {
                tri(p00, p01, p11, key);
                tri(p00, p11, p10, key + 1);
            } else {
                tri(p00, p01, p10, key);
                tri(p10, p01, p11, key + 1);
            }
        }
    m->cellSize = 16.0f * hm.cellSize;
    return Finish(m, {});
}

// ---------------------------------------------------------------------------------------------------
// Mesh library

namespace {
// Meshes by name. The pointers are weak: the library keeps no mesh alive, and the entry of a mesh
// that is gone stays until the name is asked for or registered again.
struct MeshLib {
    std::mutex mutex;
    // std::less<> allows a lookup by string_view without building a string.
    std::map<std::string, std::weak_ptr<Mesh>, std::less<>> byName;
    uint64_t counter = 0;
};
MeshLib& Lib() {
    // Made on first use, so it is ready even when called during static initialization.
    static MeshLib lib;
    return lib;
}

// Builds a primitive by name, or returns null for an unknown one. Find calls it with the library's
// lock held, so it must not call Find or Register: the mutex is not recursive and would deadlock.
std::shared_ptr<Mesh> MakePrimitive(std::string_view name) {
    std::shared_ptr<Mesh> m;
    if (name == "Box" || name == "Cube") {
        m = Meshes::Box();
    } else if (name == "Plane") {
        m = Meshes::PlaneGrid({10, 10}, 10, 10);
    } else if (name == "Quad") {
        m = Meshes::PlaneGrid({1, 1}, 1, 1);
        // Stand it up facing -Z, like a sprite seen by a camera looking along +Z.
        Mesh q;
        // A turn of -90° about X takes the up normal to -Z and the grid's +Z to +Y, so v grows
        // upwards. A second mesh is needed because Append adds vertices and cannot turn those
        // already there.
        q.Append(*m, glm::rotate(glm::mat4(1.0f), -glm::half_pi<float>(), glm::vec3(1, 0, 0)));
        *m = q;
    } else if (name == "Cylinder") {
        auto cylinder = [](int segments) {
            Mesh c;
            // The builder stands the cylinder on y = 0; the shift centres it, from -1 to 1.
            c.Append(*Meshes::Cylinder(0.5f, 2.0f, segments), glm::translate(glm::mat4(1.0f), {0, -1, 0}));
            return std::make_shared<Mesh>(std::move(c));
        };
        m = cylinder(16);
        // By segments the triangles fall from 60 to 36, 20 and 12.
        m->lods = {{cylinder(10), 0.049f}, {cylinder(6), 0.0163f}, {cylinder(4), 0.0042f}};
        m->shadowLod = 1;  // a square prism's shadow would be up to 30 % narrower than the round one's
    } else if (name == "Cone") {
        m = Meshes::Cone(0.5f, 1.0f, 16);
        m->lods = {{Meshes::Cone(0.5f, 1.0f, 10), 0.069f}, {Meshes::Cone(0.5f, 1.0f, 6), 0.023f}};
    } else if (name == "Sphere") {
        m = Meshes::Sphere(0.5f, 2);
        // One subdivision fewer at each level: 320 triangles, then 80, then 20.
        m->lods = {{Meshes::Sphere(0.5f, 1), 0.058f}, {Meshes::Sphere(0.5f, 0), 0.0173f}};
    }
    // Round primitives have simpler versions for when they look thin (a few pixels across, the facets
    // of the full one are smaller than a pixel): far fewer triangles for a crowd of buildings far off.
    // They go by girth, so that a stretched one (a tower) is as fine as its width needs and no finer; at
    // their own proportions the girth is the diameter, and the levels switch where they did by diagonal
    // (the thresholds are the diagonal's divided by diagonal / diameter: √6 for the cylinder, √3 for
    // the cone and the sphere). A cylinder under about 3 pixels across (a post, an insulator far off) is
    // a square prism: its outline is then less than half a pixel from the round one.
    if (m) {
        m->name = std::string(name);
        m->lodByGirth = !m->lods.empty();
        // The simpler versions get names such as "Cylinder/LOD1", but they are not entered in the
        // library, so Find does not return them.
        for (size_t i = 0; i < m->lods.size(); ++i) m->lods[i].mesh->name = m->name + "/LOD" + std::to_string(i + 1);
    }
    return m;
}
}  // namespace

namespace MeshLibrary {

std::shared_ptr<Mesh> Find(std::string_view name) {
    if (name.empty()) return nullptr;
    auto& lib = Lib();
    // The lock is held while a primitive is built, so two threads asking for the same name get the
    // same mesh.
    std::lock_guard lock(lib.mutex);
    auto it = lib.byName.find(name);
    if (it != lib.byName.end())
        if (auto m = it->second.lock()) return m;
    // Reached for a new name or for a mesh that has been freed. A primitive is simply built again;
    // any other name gives null.
    auto m = MakePrimitive(name);
    // Only a weak pointer is kept: the caller has to hold the result, or the next call builds the
    // mesh once more.
    if (m) lib.byName[std::string(name)] = m;
    return m;
}

void Register(const std::shared_ptr<Mesh>& mesh) {
    if (!mesh) return;
    auto& lib = Lib();
    std::lock_guard lock(lib.mutex);
    // Unnamed meshes become "Mesh#1", "Mesh#2" and so on, and the mesh itself is renamed.
    if (mesh->name.empty()) mesh->name = fmt::format("Mesh#{}", ++lib.counter);
    // A name already in use now leads to this mesh. Registering one as "Box" hides the primitive
    // for as long as that mesh lives.
    lib.byName[mesh->name] = mesh;
}

}  // namespace MeshLibrary

// ---------------------------------------------------------------------------------------------------
// Material

void Material::SetTransparent(bool on) {
    transparent = on;
    // The queue changes only if it is on the wrong side of 2500. A custom 3100 survives switching
    // transparency on, while 2450 moves to the Transparent queue.
    if (on && renderQueue < 2500) renderQueue = static_cast<int>(RenderQueue::Transparent);
    if (!on && renderQueue >= 2500) renderQueue = static_cast<int>(RenderQueue::Geometry);
}

namespace {
// The property lists are sorted by key. The result is the key's place or where it would go, so
// callers must check for the end and compare the key before using it.
template <class V>
auto FindKey(V& list, std::string_view key) {
    return std::lower_bound(list.begin(), list.end(), key, [](const auto& p, std::string_view k) { return p.first < k; });
}
template <class V, class T>
void SetKey(V& list, std::string_view key, T value) {
    auto it = FindKey(list, key);
    if (it != list.end() && it->first == key) it->second = value;
    else list.insert(it, {std::string(key), value});
}
}  // namespace

void Material::SetFloat(std::string_view key, float value) { SetKey(floats_, key, value); }
float Material::GetFloat(std::string_view key, float def) const {
    auto it = FindKey(floats_, key);
    return it != floats_.end() && it->first == key ? it->second : def;
}
void Material::SetColor(std::string_view key, glm::vec4 value) { SetKey(colors_, key, value); }
glm::vec4 Material::GetColor(std::string_view key, glm::vec4 def) const {
    auto it = FindKey(colors_, key);
    return it != colors_.end() && it->first == key ? it->second : def;
}
bool Material::HasProperty(std::string_view key) const {
    auto f = FindKey(floats_, key);
    if (f != floats_.end() && f->first == key) return true;
    auto c = FindKey(colors_, key);
    return c != colors_.end() && c->first == key;
}

// The name is left out, so two materials that look the same are equal under different names. Hash
// covers the same fields; a new field that affects the look belongs in both.
bool Material::operator==(const Material& o) const {
    return color == o.color && emission == o.emission && texture == o.texture && textureScale == o.textureScale &&
           textureOffset == o.textureOffset && transparent == o.transparent && doubleSided == o.doubleSided &&
           unlit == o.unlit && renderQueue == o.renderQueue && floats_ == o.floats_ && colors_ == o.colors_;
}

namespace {
// Each byte is xored in and then multiplied, so the order of the bytes counts. The unsigned
// overflow wraps by definition.
inline void HashMix(uint64_t& h, const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ULL;
    }
}
// Hashes the raw bytes, so it suits only types without padding or pointers; strings go to HashMix
// with their characters.
template <class T>
inline void HashValue(uint64_t& h, const T& v) {
    HashMix(h, &v, sizeof(v));
}
}  // namespace

uint64_t Material::Hash() const {
    uint64_t h = 1469598103934665603ULL;
    HashValue(h, color);
    HashValue(h, emission);
    HashMix(h, texture.data(), texture.size());
    HashValue(h, textureScale);
    HashValue(h, textureOffset);
    // One bit per flag in a single byte: transparent and unlit together give 5.
    uint8_t flags = static_cast<uint8_t>((transparent ? 1 : 0) | (doubleSided ? 2 : 0) | (unlit ? 4 : 0));
    HashValue(h, flags);
    HashValue(h, renderQueue);
    for (auto& [k, v] : floats_) {
        HashMix(h, k.data(), k.size());
        HashValue(h, v);
    }
    for (auto& [k, v] : colors_) {
        HashMix(h, k.data(), k.size());
        HashValue(h, v);
    }
    return h;
}

namespace {
struct FloatProperty {
    std::string key;
    float value = 0.0f;
    void Reflect(FieldVisitor& v) {
        v("key", key);
        v("value", value);
    }
};
struct ColorProperty {
    std::string key;
    glm::vec4 value{0.0f};
    void Reflect(FieldVisitor& v) {
        v("key", key);
        v("value", value);
    }
};
}  // namespace

// One method serves for writing and reading: the visitor gets references and may replace the
// values.
void Material::Reflect(FieldVisitor& v) {
    v("name", name);
    v("color", color);
    v("emission", emission);
    v("texture", texture);
    v("textureScale", textureScale);
    v("textureOffset", textureOffset);
    v("transparent", transparent);
    v("doubleSided", doubleSided);
    v("unlit", unlit);
    v("renderQueue", renderQueue);
    // The visitor works on a temporary list of records. Rebuilding through SetFloat restores the
    // sorted order whatever order was read; if a key appears twice, the last one wins.
    std::vector<FloatProperty> fl;
    for (auto& [k, x] : floats_) fl.push_back({k, x});
    v("floats", fl);
    floats_.clear();
    for (auto& p : fl) SetFloat(p.key, p.value);
    std::vector<ColorProperty> cl;
    for (auto& [k, x] : colors_) cl.push_back({k, x});
    v("colors", cl);
    colors_.clear();
    for (auto& p : cl) SetColor(p.key, p.value);
}

// ---------------------------------------------------------------------------------------------------
// MeshFilter / MeshRenderer

void MeshFilter::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    // Only the name is passed to the visitor, so a mesh without one is registered first to get
    // one.
    if (mesh && mesh->name.empty()) MeshLibrary::Register(mesh);
    std::string meshName = mesh ? mesh->name : std::string();
    v("mesh", meshName);
    // The library is asked only if the visitor changed the name; otherwise the current pointer
    // stays. A name changed to empty clears the mesh without an error.
    if (meshName != (mesh ? mesh->name : std::string())) {
        mesh = MeshLibrary::Find(meshName);
        if (!mesh && !meshName.empty()) Log::Error("MeshFilter: no mesh named \"{}\"", meshName);
    }
}

// Gives this renderer a material of its own to change. The first call clones the shared one; later
// calls return the same copy as long as it is still in the first slot.
Material& MeshRenderer::material() {
    if (materials.empty()) materials.push_back(nullptr);
    auto& first = materials.front();
    // ownCopy_ is only compared, never dereferenced. Any other material in the slot, even one put
    // there directly, is therefore cloned before it can be changed.
    if (!first || first.get() != ownCopy_) {
        first = first ? first->Clone() : std::make_shared<Material>();
        ownCopy_ = first.get();
    }
    return *first;
}

const std::shared_ptr<Material>& MeshRenderer::sharedMaterial() const {
    // The method returns a reference, so the empty case needs an object that outlives the call.
    static const std::shared_ptr<Material> none;
    return materials.empty() ? none : materials.front();
}

void MeshRenderer::SetMaterial(std::shared_ptr<Material> m) {
    if (materials.empty()) materials.push_back(std::move(m));
    else materials.front() = std::move(m);
    // Forgetting the copy makes the next material() clone again, even if the same pointer was
    // passed back in: by now other renderers may share it.
    ownCopy_ = nullptr;
}

MeshFilter* MeshRenderer::filter() const {
    // The filter is remembered after the first lookup; a search that finds nothing is repeated at
    // the next call.
    if (MeshFilter* mf = filter_.Get()) return mf;
    MeshFilter* mf = GetComponent<MeshFilter>();
    filter_ = mf;
    return mf;
}

Bounds MeshRenderer::worldBounds() const {
    auto* mf = filter();
    // Without a mesh the result is an empty box, which intersects and contains nothing.
    if (!mf || !mf->mesh) return {};
    return mf->mesh->bounds().Transformed(transform().localToWorldMatrix());
}

const std::vector<MeshRenderer*>& MeshRenderer::All() { return LiveList<MeshRenderer>(); }
void MeshRenderer::OnEnable() { AddLive(this, liveIndex_); }
// Takes a renderer destroyed while enabled off the list, which would otherwise keep a dangling
// pointer. The call is qualified because virtual dispatch no longer reaches derived classes in a
// destructor.
MeshRenderer::~MeshRenderer() { MeshRenderer::OnDisable(); }
void MeshRenderer::OnDisable() {
    RemoveLive(liveIndex_, &MeshRenderer::liveIndex_);
}

void MeshRenderer::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    size_t n = materials.size();
    // The visitor can change n, and the list is then resized to match before its records are
    // visited.
    v.BeginList("materials", n);
    materials.resize(n);
    for (auto& m : materials) {
        // Every record needs an object to visit, so an empty slot becomes a default material, even
        // when the values are only written out.
        if (!m) m = std::make_shared<Material>();
        v.BeginRecord(nullptr);
        m->Reflect(v);
        v.EndRecord();
    }
    v.EndList();
    v("castShadows", castShadows);
    v("receiveShadows", receiveShadows);
}

// ---------------------------------------------------------------------------------------------------
// LineRenderer

void LineRenderer::SetPosition(int i, glm::vec3 p) {
    // The line does not grow to fit: an index outside it is logged and the point is dropped.
    // GetPosition returns zero for such an index without logging.
    if (i < 0 || i >= positionCount()) {
        Log::Warning("LineRenderer::SetPosition: index {} outside 0..{}", i, positionCount() - 1);
        return;
    }
    points[static_cast<size_t>(i)] = p;
}

glm::vec3 LineRenderer::GetPosition(int i) const {
    if (i < 0 || i >= positionCount()) return glm::vec3(0.0f);
    return points[static_cast<size_t>(i)];
}

std::vector<glm::vec3> LineRenderer::WorldPoints() const {
    // World-space points are returned as they are; otherwise the transform's matrix is applied, so
    // the result follows the object.
    if (useWorldSpace) return points;
    std::vector<glm::vec3> out;
    out.reserve(points.size());
    const glm::mat4& m = transform().localToWorldMatrix();
    for (auto& p : points) out.push_back(glm::vec3(m * glm::vec4(p, 1.0f)));
    return out;
}

const std::vector<LineRenderer*>& LineRenderer::All() { return LiveList<LineRenderer>(); }
void LineRenderer::OnEnable() { AddLive(this, liveIndex_); }
LineRenderer::~LineRenderer() { LineRenderer::OnDisable(); }
void LineRenderer::OnDisable() {
    RemoveLive(liveIndex_, &LineRenderer::liveIndex_);
}

void LineRenderer::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v("points", points);
    v("useWorldSpace", useWorldSpace);
    v("startWidth", startWidth);
    v("endWidth", endWidth);
    v("widthMultiplier", widthMultiplier);
    v("startColor", startColor);
    v("endColor", endColor);
    v("sortingOrder", sortingOrder);
    v("loop", loop);
    // The flag goes ahead of the record, so that a reader knows whether a material follows and a
    // line without one stays that way.
    bool hasMaterial = material != nullptr;
    v("hasMaterial", hasMaterial);
    if (hasMaterial) {
        if (!material) material = std::make_shared<Material>();
        v.BeginRecord("material");
        material->Reflect(v);
        v.EndRecord();
    } else {
        material.reset();
    }
}

// ---------------------------------------------------------------------------------------------------
// Light

const std::vector<Light*>& Light::All() { return LiveList<Light>(); }
void Light::OnEnable() { AddLive(this, liveIndex_); }
Light::~Light() { Light::OnDisable(); }
void Light::OnDisable() {
    RemoveLive(liveIndex_, &Light::liveIndex_);
}

void Light::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    // "type" names the component in content files, so the light's kind goes by another key.
    v("lightType", type);
    v("color", color);
    v("intensity", intensity);
    v("range", range);
    v("spotAngle", spotAngle);
    v("shadows", shadows);
    v("shadowStrength", shadowStrength);
}

VI_REGISTER_COMPONENT(MeshFilter);
VI_REGISTER_COMPONENT(MeshRenderer);
VI_REGISTER_COMPONENT(LineRenderer);
VI_REGISTER_COMPONENT(Light);

// ---------------------------------------------------------------------------------------------------
// Settings

void RenderSettings::ResetToDefaults() {
    // These values are static and outlive a scene. A setting missing from this list would carry
    // its last value through a reset.
    ambientLight = {0.55f, 0.60f, 0.70f};
    ambientIntensity = 1.0f;
    fog = false;
    fogColor = {0.80f, 0.87f, 0.95f};
    fogMode = FogMode::ExponentialSquared;
    fogDensity = 0.01f;
    fogStartDistance = 50.0f;
    fogEndDistance = 400.0f;
    skyTopColor = {0.36f, 0.60f, 0.90f};
    skyHorizonColor = {0.78f, 0.88f, 0.97f};
    skyBottomColor = {0.60f, 0.72f, 0.82f};
    sun.Reset();
    nightAmbient = glm::vec3(0.0f);
    starVisibility = 0.0f;
    skyHaze = 0.0f;
}

// The share of the surface's own colour left at distance d: 1 is clear, 0 is all fog.
float RenderSettings::FogFactor(float d) {
    if (!fog) return 1.0f;
    float f = 1.0f;
    switch (fogMode) {
        case FogMode::Linear:
            // From 50 to 400, a distance of 225 gives 175 / 350 = 0.5. If the end is not beyond
            // the start, the fog becomes a hard edge at the start instead of dividing by zero or a
            // negative range.
            f = fogEndDistance > fogStartDistance ? (fogEndDistance - d) / (fogEndDistance - fogStartDistance)
                                                  : (d < fogStartDistance ? 1.0f : 0.0f);
            break;
        case FogMode::Exponential: f = std::exp(-fogDensity * d); break;
        case FogMode::ExponentialSquared: {
            // With density 0.01 the factor is e^-1 = 0.37 at 100 units and e^-4 = 0.02 at 200:
            // clear up close, then closing in faster than the plain exponential.
            float x = fogDensity * d;
            f = std::exp(-x * x);
            break;
        }
    }
    // Linear fog goes above 1 before the start and below 0 past the end.
    return std::clamp(f, 0.0f, 1.0f);
}

const std::vector<QualityLevel>& QualitySettings::Levels() {
    static const std::vector<QualityLevel> levels = {
        {"Very Low", 0.0f, 512, 1, 2, 0.3f},   {"Low", 100.0f, 1024, 1, 1, 0.4f},
        {"Medium", 200.0f, 1024, 2, 0, 0.7f},  {"High", 350.0f, 2048, 4, 0, 1.0f},
        {"Very High", 500.0f, 2048, 4, 0, 1.5f}, {"Ultra", 500.0f, 4096, 8, 0, 2.0f},
    };
    return levels;
}

void QualitySettings::SetQualityLevel(int l) {
    const auto& levels = Levels();
    // Levels count from 0, and numbers outside the table go to the nearest end: 9 selects "Ultra".
    level = std::clamp(l, 0, static_cast<int>(levels.size()) - 1);
    const QualityLevel& q = levels[static_cast<size_t>(level)];
    // The values are copied, so each can be changed on its own afterwards; the next call
    // overwrites such changes.
    shadowDistance = q.shadowDistance;
    shadowResolution = q.shadowResolution;
    antiAliasing = q.antiAliasing;
    masterTextureLimit = q.textureLimit;
}

void QualitySettings::ResetToDefaults() {
    // Index 3 is "High". The two settings below are not part of a level and need their own
    // defaults.
    SetQualityLevel(3);
    vSyncCount = 1;
    realtimeReflectionProbes = false;
}

namespace {
void ResetRenderStatics() {
    RenderSettings::ResetToDefaults();
    QualitySettings::ResetToDefaults();
    RenderStats::Clear();
}
}  // namespace
VI_STATIC_RESET(ResetRenderStatics);

// ---------------------------------------------------------------------------------------------------
// RenderTexture

int RoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

namespace {
// Counted up before use, so ids start at 1 and none is repeated within a run. The counter has no
// lock, so textures have to be created on one thread at a time.
uint64_t g_renderTextureIds = 0;
}

RenderTexture::RenderTexture(int w, int h, int depth, int samples)
    : width_(std::max(1, w)), height_(std::max(1, h)), depth_(depth), samples_(std::clamp(samples, 1, 16)),
      id_(++g_renderTextureIds) {}

std::shared_ptr<RenderTexture> RenderTexture::ForScreen(int screenW, int screenH, float scale, int samples) {
    // The product is taken in double and rounded half to even: at scale 0.25 a width of 1366 gives
    // 341.5 and becomes 342, while 1362 gives 340.5 and becomes 340. A result of 0 is raised to 1
    // by the constructor.
    return std::make_shared<RenderTexture>(RoundHalfEven(screenW * static_cast<double>(scale)),
                                           RoundHalfEven(screenH * static_cast<double>(scale)), 24, samples);
}

}  // namespace engine
