// The desktop 3D renderer's GPU resources: meshes (welded, cut into cells), the shadow map, the
// instance buffer, textures and render targets, and the collection of those no longer used.
#include "platform/desktop/SceneRendererInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/Log.h"

namespace engine::desktop {

namespace {

// Sub-meshes of more triangles than this are cut into cells of about this many.
constexpr uint32_t kCellTriangles = 512;

// Sorts the triangles of idx[start, start + count) by the square of an n × n grid over their box in x
// and z that holds their centre, and returns the non-empty squares. The squares are about `cellSize`
// wide when it is above 0 (Mesh::cellSize), else they hold about kCellTriangles each.
std::vector<MeshCell> CutIntoCells(const std::vector<Vertex>& verts, std::vector<uint32_t>& idx, uint32_t start,
                                   uint32_t count, float cellSize) {
    // Whole triangles only: one or two leftover indices at the end of the range stay where they
    // are and belong to no cell.
    const uint32_t tris = count / 3;
    Bounds all;
    for (uint32_t i = start; i < start + tris * 3; ++i) all.Encapsulate(verts[idx[i]].position);
    const glm::vec3 size = all.size();
    // Squares along one side of the grid. With a cell size of 50 a mesh 200 wide gives 4; without
    // one, 8192 triangles / 512 = 16 cells, whose root is again 4.
    const double across = cellSize > 0.0f ? std::max(size.x, size.z) / cellSize
                                          : std::sqrt(static_cast<double>(tris) / kCellTriangles);
    // Held to 1..16, so one sub-mesh makes at most 256 cells however small the cell size is.
    const int n = std::clamp(static_cast<int>(std::lround(across)), 1, 16);
    // An empty result means "not cut" and leaves idx untouched. The size test also keeps cellOf
    // from dividing by zero on a mesh that is flat in x or z.
    if (n < 2 || size.x <= 0.0f || size.z <= 0.0f) return {};
    // The square holding a triangle's centre. In a box from 0 to 100 with n = 4, x = 30 gives 1.2,
    // so column 1; x = 100 gives 4, which the clamp brings back to column 3.
    auto cellOf = [&](uint32_t t) {
        const glm::vec3 c = (verts[idx[start + t * 3]].position + verts[idx[start + t * 3 + 1]].position +
                             verts[idx[start + t * 3 + 2]].position) / 3.0f;
        const int cx = std::clamp(static_cast<int>((c.x - all.min.x) / size.x * n), 0, n - 1);
        const int cz = std::clamp(static_cast<int>((c.z - all.min.z) / size.z * n), 0, n - 1);
        return cz * n + cx;
    };
    // Counting sort: each square's count goes one place to the right, so the running sum below
    // turns it into the square's first triangle. Counts 2, 0, 3 are stored as 0, 2, 0, 3 and
    // become 0, 2, 2, 5.
    std::vector<uint32_t> firstOf(static_cast<size_t>(n * n) + 1, 0);
    std::vector<int> cellOfTri(tris);
    for (uint32_t t = 0; t < tris; ++t) ++firstOf[static_cast<size_t>(cellOfTri[t] = cellOf(t)) + 1];
    for (size_t c = 1; c < firstOf.size(); ++c) firstOf[c] += firstOf[c - 1];
    std::vector<uint32_t> sorted(static_cast<size_t>(tris) * 3);
    // A separate copy serves as the write positions, because firstOf is still needed afterwards
    // for the cells' ranges. Triangles keep their relative order within a square.
    std::vector<uint32_t> fill(firstOf.begin(), firstOf.end() - 1);
    for (uint32_t t = 0; t < tris; ++t) {
        const uint32_t at = fill[static_cast<size_t>(cellOfTri[t])]++ * 3;
        for (int k = 0; k < 3; ++k) sorted[at + k] = idx[start + t * 3 + k];
    }
    std::copy(sorted.begin(), sorted.end(), idx.begin() + start);
    std::vector<MeshCell> cells;
    for (size_t c = 0; c + 1 < firstOf.size(); ++c) {
        // Equal neighbours in the running sum mean that no triangle fell in this square.
        if (firstOf[c + 1] == firstOf[c]) continue;
        // indexStart counts from the start of the whole index array, not of the sub-mesh.
        MeshCell cell{start + firstOf[c] * 3, (firstOf[c + 1] - firstOf[c]) * 3, {}};
        // The bounds take in whole triangles, so they can reach past the square and overlap those
        // of neighbouring cells.
        for (uint32_t i = cell.indexStart; i < cell.indexStart + cell.indexCount; ++i)
            cell.bounds.Encapsulate(verts[idx[i]].position);
        cells.push_back(cell);
    }
    return cells;
}

// Every triangle's vertex normals equal its face normal (the builders' faceted meshes).
bool IsFaceted(const std::vector<glm::vec3>& p, const std::vector<glm::vec3>& n, const std::vector<uint32_t>& idx) {
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        // The cross product follows the winding, so normals pointing against it fail the test as
        // well.
        glm::vec3 fn = glm::cross(p[idx[t + 1]] - p[idx[t]], p[idx[t + 2]] - p[idx[t]]);
        float l = glm::length(fn);
        // A triangle with no area has no direction to compare, so it does not count against the
        // mesh. This also passes over the 0, 0, 0 triangles that Upload puts in place of bad ones.
        if (l < 1e-12f) continue;
        fn /= l;
        // With unit normals, 0.999 allows a deviation of about 2.5 degrees.
        for (int k = 0; k < 3; ++k)
            if (glm::dot(n[idx[t + k]], fn) < 0.999f) return false;
    }
    return true;
}

// What makes two vertices the same for welding: everything but the normal, compared exactly and
// without a tolerance.
struct WeldKey {
    glm::vec3 p;
    uint8_t c[4];
    glm::vec2 uv;
    bool operator==(const WeldKey& o) const {
        return p == o.p && std::memcmp(c, o.c, 4) == 0 && uv == o.uv;
    }
};

// Folds the bytes of the three fields into 64 bits, an xor and a multiply per byte, so the order
// of the bytes matters. A collision costs just an extra comparison, since the map confirms a match
// with operator==.
struct WeldHash {
    size_t operator()(const WeldKey& k) const {
        uint64_t h = 1469598103934665603ULL;
        auto mix = [&](const void* d, size_t n) {
            const auto* b = static_cast<const unsigned char*>(d);
            for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ULL;
        };
        mix(&k.p, sizeof(k.p));
        mix(k.c, 4);
        mix(&k.uv, sizeof(k.uv));
        return static_cast<size_t>(h);
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------------------
// GPU resources: meshes, the shadow map, instances, textures

GpuMesh* SceneRenderer::Impl::Upload(const std::shared_ptr<Mesh>& mesh, bool textured) {
    // The cache is keyed by the mesh's address; a mesh not seen before gets an empty entry here,
    // with no GL objects yet.
    GpuMesh& g = meshes[mesh.get()];
    g.lastUsed = frame;
    // Without this reset, a new mesh at a freed address whose version happened to match would be
    // drawn with the old mesh's buffers. The GL objects themselves are kept and refilled.
    if (g.owner.expired() && g.vao) {
        g.version = 0;  // the address is another mesh's now
        g.keepsUvs = false;
    }
    // An upload made for untextured drawing may have welded vertices with different uvs, so the
    // first textured use has to upload again even at the same version.
    if (g.vao && g.version == mesh->version() && (!textured || g.keepsUvs)) return &g;
    g.owner = mesh;
    // Once set, this stays set for the same mesh, so textured and untextured draws in turn do not
    // upload it again and again.
    g.keepsUvs = g.keepsUvs || textured;
    // Done once per entry: the attribute pointers and the index buffer binding are stored in the
    // vertex array and refer to the buffers by name, so later uploads just replace the contents.
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBindVertexArray(0);
    }
    const Mesh& m = *mesh;
    std::vector<glm::vec3> normals;
    const std::vector<glm::vec3>* n = &m.normals;
    // Missing or mismatched normals are worked out on a temporary copy, which leaves the shared
    // mesh as it was; n then points to whichever array is to be used.
    if (m.normals.size() != m.positions.size()) {
        Mesh tmp;
        tmp.positions = m.positions;
        tmp.indices = m.indices;
        tmp.RecalculateNormals();
        normals = std::move(tmp.normals);
        n = &normals;
    }
    std::vector<Vertex> verts(m.positions.size());
    g.bounds = {};
    for (size_t i = 0; i < verts.size(); ++i) {
        verts[i].position = m.positions[i];
        verts[i].normal = (*n)[i];
        // Colours and uvs may be fewer than the positions: the remaining vertices become white
        // with uv 0, 0.
        PackColor(verts[i].color, i < m.colors.size() ? m.colors[i] : glm::vec4(1.0f));
        verts[i].uv = i < m.uvs.size() ? m.uvs[i] : glm::vec2(0.0f);
        g.bounds.Encapsulate(m.positions[i]);
    }
    // Indices outside the vertex array would read past the buffer: drop those triangles.
    std::vector<uint32_t> idx;
    idx.reserve(m.indices.size());
    bool bad = false;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        if (m.indices[t] >= verts.size() || m.indices[t + 1] >= verts.size() || m.indices[t + 2] >= verts.size()) {
            bad = true;
            // A triangle without area takes the bad one's place, so every later index keeps its
            // position and the sub-meshes' ranges still fit.
            idx.insert(idx.end(), {0, 0, 0});
            continue;
        }
        idx.insert(idx.end(), {m.indices[t], m.indices[t + 1], m.indices[t + 2]});
    }
    if (bad) Log::Warning("mesh \"{}\": indices outside its {} vertices were dropped", m.name, verts.size());
    // With no vertices even index 0 would be out of range.
    if (verts.empty()) idx.clear();
    g.flat = false;
    if (!idx.empty() && IsFaceted(m.positions, *n, idx)) {
        // Weld vertices that differ only by their normal; keep the result when it saves a third.
        std::unordered_map<WeldKey, uint32_t, WeldHash> seen;
        seen.reserve(verts.size());
        std::vector<Vertex> welded;
        std::vector<uint32_t> remap(verts.size());
        for (size_t i = 0; i < verts.size(); ++i) {
            // Without uvs in the key, vertices on either side of a uv seam merge, and the uv of
            // the first one is kept.
            WeldKey k{verts[i].position, {}, g.keepsUvs ? verts[i].uv : glm::vec2(0.0f)};
            std::memcpy(k.c, verts[i].color, 4);
            auto [it, fresh] = seen.emplace(k, static_cast<uint32_t>(welded.size()));
            if (fresh) welded.push_back(verts[i]);
            remap[i] = it->second;
        }
        // For 24 vertices the limit is 16 (48 <= 48), and 17 would not do. A welded vertex keeps
        // the normal of the first face that had it, so flat has to go with the result: the stored
        // normals no longer describe each face.
        if (welded.size() * 3 <= verts.size() * 2) {
            for (auto& i : idx) i = remap[i];
            verts = std::move(welded);
            g.flat = true;
        }
    }
    g.vertexCount = verts.size();
    // Large sub-meshes in cells (their triangles reordered cell by cell before the upload).
    g.cells.assign(static_cast<size_t>(m.subMeshCount()), {});
    for (int s = 0; s < m.subMeshCount(); ++s) {
        SubMesh sm = m.subMesh(s);
        const uint32_t end = std::min<uint32_t>(sm.indexStart + sm.indexCount, static_cast<uint32_t>(idx.size()));
        // From 1536 triangles on a sub-mesh is cut; the root of 1536 / 512 is 1.73, which rounds
        // to a grid of 2 × 2. Smaller ones keep an empty cell list.
        if (sm.indexStart >= end || (end - sm.indexStart) / 3 < kCellTriangles * 3) continue;
        // Must come after the welding, as it reads verts through the final indices. Triangles move
        // within the sub-mesh's own range, so drawing that range whole still gives the same
        // triangles.
        g.cells[static_cast<size_t>(s)] = CutIntoCells(verts, idx, sm.indexStart, end - sm.indexStart, m.cellSize);
    }
    // The index buffer binding belongs to the bound vertex array; with none bound, the binds and
    // the reset to 0 below cannot change one.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex)), verts.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    g.subMeshes.clear();
    for (int s = 0; s < m.subMeshCount(); ++s) {
        SubMesh sm = m.subMesh(s);
        // Ranges are cut to the indices that exist. With 900 indices, a sub-mesh of 600 from 600
        // keeps 300, and one from 1000 becomes an empty range at 900; it is still added, so
        // sub-mesh numbers stay the same.
        uint32_t end = std::min<uint32_t>(sm.indexStart + sm.indexCount, static_cast<uint32_t>(idx.size()));
        sm.indexStart = std::min<uint32_t>(sm.indexStart, end);
        sm.indexCount = end - sm.indexStart;
        g.subMeshes.push_back(sm);
    }
    g.version = m.version();
    gl::CheckErrors("mesh upload");
    // Points into the cache, so it must not be held across CollectGarbage, which may erase the
    // entry.
    return &g;
}

// Rebuilds the depth texture and its framebuffer when the size changes. A rebuild leaves
// framebuffer 0 bound, so callers bind their target after this call.
void SceneRenderer::Impl::EnsureShadowMap(int size) {
    if (shadowTex && shadowSize == size) return;
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowTex) glDeleteTextures(1, &shadowTex);
    shadowSize = size;
    glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes a sampler2DShadow lookup return the result of the depth comparison, 1 where the
    // reference is not farther than the stored depth, instead of the depth itself.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    // There is no colour attachment, so drawing and reading colour are switched off for this
    // framebuffer.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Log::Error("shadow map target is incomplete");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    gl::CheckErrors("shadow map");
}

// Points the mesh's instance attributes at a run of instances that starts at instanceOffset, by
// shifting the byte offsets, since GL 3.3 draws have no base instance. The vertex array stays
// bound for the draw that follows.
void SceneRenderer::Impl::SetupInstanceAttributes(const GpuMesh& gpu, uint32_t instanceOffset) {
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    const size_t base = static_cast<size_t>(instanceOffset) * sizeof(InstanceData);
    // A mat4 attribute takes four locations, one per column: 4 to 7 for iModel. The divisor of 1
    // moves on once per instance instead of once per vertex.
    for (int c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(4 + c);
        glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              reinterpret_cast<void*>(base + offsetof(InstanceData, model) + sizeof(glm::vec4) * c));
        glVertexAttribDivisor(4 + c, 1);
    }
    // Locations 8 to 10 are iN0 to iN2 in the lit vertex shader. The offsets need the three
    // vectors to lie back to back from n0 in InstanceData.
    for (int c = 0; c < 3; ++c) {
        glEnableVertexAttribArray(8 + c);
        glVertexAttribPointer(8 + c, 3, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              reinterpret_cast<void*>(base + offsetof(InstanceData, n0) + sizeof(glm::vec3) * c));
        glVertexAttribDivisor(8 + c, 1);
    }
}

void SceneRenderer::Impl::UploadInstances() {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // Room for at least one instance, so the store never has size 0.
    size_t bytes = std::max<size_t>(instances.size(), 1) * sizeof(InstanceData);
    if (bytes > instanceCapacity) {
        // At least doubles: a capacity of 1000 bytes that needs 1200 becomes 2000, so a slowly
        // growing scene does not raise it every frame.
        instanceCapacity = std::max(bytes, instanceCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);
    } else {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);  // orphan
    }
    if (!instances.empty())
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instances.size() * sizeof(InstanceData)), instances.data());
}

// The basic vertex array bound with these vertices in its buffer (a fresh store each time: the last
// draw's may still be read).
void SceneRenderer::Impl::UploadBasic(const std::vector<BasicVertex>& verts) {
    glBindVertexArray(basicVao);
    glBindBuffer(GL_ARRAY_BUFFER, basicVbo);
    const size_t bytes = verts.size() * sizeof(BasicVertex);
    // The capacity never shrinks; the data fills the front of the store and the rest is undefined.
    if (bytes > basicCapacity) basicCapacity = std::max(bytes, basicCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(basicCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), verts.data());
}

// Draws with whatever program and state the caller has set. The indices are not checked against
// verts.
void SceneRenderer::Impl::DrawBasicIndexed(const std::vector<BasicVertex>& verts, const std::vector<uint32_t>& indices) {
    if (verts.empty() || indices.empty()) return;
    UploadBasic(verts);
    // The index buffer is bound to the vertex array while it is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, basicIbo);
    const size_t indexBytes = indices.size() * sizeof(uint32_t);
    basicIndexCapacity = std::max(indexBytes, basicIndexCapacity);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(basicIndexCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indexBytes), indices.data());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
    ++RenderStats::drawCalls;
    RenderStats::triangles += static_cast<int>(indices.size() / 3);
    RenderStats::vertices += static_cast<int>(verts.size());
}

// Adds to the draw call count but, unlike DrawBasicIndexed, not to the triangles and vertices.
void SceneRenderer::Impl::DrawBasic(GLenum mode, const std::vector<BasicVertex>& verts) {
    if (verts.empty()) return;
    UploadBasic(verts);
    glDrawArrays(mode, 0, static_cast<GLsizei>(verts.size()));
    ++RenderStats::drawCalls;
}

// Gives 0, GL's "no texture", when the sprite cannot be loaded.
GLuint SceneRenderer::Texture(const std::string& path) {
    auto sprite = Sprite::Load(path);
    return sprite ? Texture(*sprite) : 0;
}

// Returns the cached texture for the sprite's id, uploading it when it is new or its version has
// changed. A sprite without a size, or with fewer than width × height × 4 bytes, gives 0 and makes
// no cache entry.
GLuint SceneRenderer::Texture(const Sprite& sprite, bool limited) {
    Impl& I = *impl_;
    if (sprite.width <= 0 || sprite.height <= 0 ||
        sprite.pixels.size() < static_cast<size_t>(sprite.width) * sprite.height * 4)
        return 0;
    GpuTexture& t = I.textures[sprite.id];
    t.lastUsed = I.frame;
    if (!t.id || t.version != sprite.version()) {
        if (!t.id) glGenTextures(1, &t.id);
        glBindTexture(GL_TEXTURE_2D, t.id);
        std::vector<uint8_t> flipped(sprite.pixels.size());
        const size_t row = static_cast<size_t>(sprite.width) * 4;
        // GL takes the bottom row first, so the rows are turned over: at height 4, row 0 of the
        // upload is row 3 of the sprite.
        for (int y = 0; y < sprite.height; ++y)
            std::memcpy(flipped.data() + row * static_cast<size_t>(y),
                        sprite.pixels.data() + row * static_cast<size_t>(sprite.height - 1 - y), row);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sprite.width, sprite.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        t.version = sprite.version();
        ++textureGeneration_;
        // No valid limit equals -1, so the base level is set again below after each upload.
        t.limit = -1;
    }
    // The limit is the first mip level that is sampled: 1 makes a 1024 texture look like 512.
    // Changing it needs no new upload, as all levels stay in place.
    const int limit = limited ? QualitySettings::masterTextureLimit : 0;
    if (t.limit != limit) {
        t.limit = limit;
        glBindTexture(GL_TEXTURE_2D, t.id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, std::max(0, t.limit));
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return t.id;
}

// Null clears all four views. Just the texture names are stored, so the textures must live as long
// as they are drawn with.
void SceneRenderer::SetWaterReflection(const GLuint (*views)[4]) {
    for (int i = 0; i < 4; ++i) impl_->reflection[i] = views ? (*views)[i] : 0;
}

// The target for a render texture, made on first use and fitted to its size and sample count at
// each call. Each call also renews its time of use, from which CollectGarbage counts.
gl::RenderTarget& SceneRenderer::TargetFor(const RenderTexture& rt) {
    auto& slot = impl_->targets[rt.id()];
    impl_->targetUsed[rt.id()] = impl_->frame;
    if (!slot) slot = std::make_unique<gl::RenderTarget>();
    slot->Ensure(rt.width(), rt.height(), rt.antiAliasing());
    return *slot;
}

// Frees what is no longer used; it deletes GL objects, so the context must be current. Anything
// dropped for its age alone is simply made again at its next use.
void SceneRenderer::CollectGarbage() {
    Impl& I = *impl_;
    for (auto it = I.meshes.begin(); it != I.meshes.end();) {
        if (it->second.owner.expired() || I.frame - it->second.lastUsed > 600) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = I.meshes.erase(it);
        } else {
            ++it;
        }
    }
    // Render textures replaced by new ones (a change of render scale) free their targets.
    for (auto it = I.targets.begin(); it != I.targets.end();) {
        if (I.frame - I.targetUsed[it->first] > 120) {
            // Goes first, because the key is read through the iterator that the next line
            // invalidates.
            I.targetUsed.erase(it->first);
            it = I.targets.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = I.textures.begin(); it != I.textures.end();) {
        // Textures hold no link to their sprite, so age alone decides: more than 600 frames
        // without a call to Texture.
        if (I.frame - it->second.lastUsed > 600) {
            glDeleteTextures(1, &it->second.id);
            it = I.textures.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine::desktop
