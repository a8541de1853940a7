/*
 * Builds a demo island scene entirely from code and returns the camera that looks at it.
 * Hash-based noise shapes a height map, mesh helpers assemble low-poly props from primitives and
 * register them with cheaper levels of detail, and scene helpers turn those meshes into game
 * objects standing on the sampled ground. BuildShowcase drives it all: the shared vertex-colour
 * material comes first because later placements fall back on it, then terrain, which the props
 * query for height, then the optional groups, interface and camera. All scatter comes from fixed
 * hash seeds, so the same options give the same layout.
 */
#include "platform/desktop/Showcase.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/Content.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Particles.h"
#include "platform/Render.h"
#include "platform/Sprites.h"
#include "platform/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace engine::desktop {

// Turns its object about its own axes (the turbine rotors).
class ShowcaseSpin : public Component {
    VI_COMPONENT(ShowcaseSpin)
public:
    // Degrees per second about each local axis. BuildShowcase replaces this default for each rotor
    // so that they turn at different rates.
    glm::vec3 degreesPerSecond{0.0f, 0.0f, 60.0f};
    // Scaling by the frame time keeps the speed independent of the frame rate: at 60 degrees per
    // second, a 0.02 s frame turns the object 1.2 degrees.
    void Update() override { transform().Rotate(degreesPerSecond * Time::deltaTime(), true); }
    void Reflect(FieldVisitor& v) override {
        Component::Reflect(v);
        // The string is the name a visitor sees for this field, so renaming the member alone
        // leaves that name as it was.
        v("degreesPerSecond", degreesPerSecond);
    }
};
VI_REGISTER_COMPONENT(ShowcaseSpin);

namespace {

// ---- Noise for the island's shape

float Hash2(int x, int z, uint32_t seed) {
    // Negative coordinates become large unsigned values and the products wrap modulo 2^32, which
    // is well defined for unsigned arithmetic.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(z) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // Keeps the low 24 bits because a float holds integers of that size exactly, so the largest
    // value divides to exactly 1.0.
    return static_cast<float>(h & 0xffffff) / static_cast<float>(0xffffff);
}

// Blends the hashed values of the four lattice corners around the point. The result stays within 0
// to 1, since it only mixes values from that range.
float ValueNoise(float x, float z, uint32_t seed) {
    // Uses floor rather than a plain cast: a cast rounds towards zero, so -0.5 would land in cell
    // 0 with a negative fraction instead of in cell -1 with 0.5.
    int x0 = static_cast<int>(std::floor(x)), z0 = static_cast<int>(std::floor(z));
    float tx = x - x0, tz = z - z0;
    // Eases the fraction with 3t² - 2t³, whose slope is zero at 0 and 1, so neighbouring cells
    // join without a visible crease.
    tx = tx * tx * (3 - 2 * tx);
    tz = tz * tz * (3 - 2 * tz);
    float a = Hash2(x0, z0, seed), b = Hash2(x0 + 1, z0, seed), c = Hash2(x0, z0 + 1, seed), d = Hash2(x0 + 1, z0 + 1, seed);
    return glm::mix(glm::mix(a, b, tx), glm::mix(c, d, tx), tz);
}

// Sums four octaves of noise. The weights 0.5, 0.25, 0.125 and 0.0625 add up to 0.9375, so the
// result never reaches 1.
float Fbm(float x, float z, uint32_t seed) {
    float sum = 0.0f, amp = 0.5f, freq = 1.0f;
    for (int o = 0; o < 4; ++o) {
        // Each octave gets its own seed, so the layers are not scaled copies of one pattern.
        sum += amp * ValueNoise(x * freq, z * freq, seed + static_cast<uint32_t>(o) * 17u);
        amp *= 0.5f;
        freq *= 2.03f;
    }
    return sum;
}

// Gives the terrain height at a world position, with sea level at 0. Land height and a seabed at
// -11 are blended by a mask that depends on the distance from the origin relative to the coastline
// in that direction.
float IslandHeight(float x, float z) {
    const float R = 125.0f;
    float angle = std::atan2(z, x);
    // A wobbly coastline: the radius changes with the angle.
    float coast = 1.0f + 0.22f * (ValueNoise(angle * 1.6f + 5.0f, 0.5f, 11u) - 0.5f) * 2.0f +
                  0.10f * (ValueNoise(angle * 5.0f + 2.0f, 3.5f, 12u) - 0.5f) * 2.0f;
    // Distance as a fraction of the coast radius. The two noise terms keep coast between 0.68 and
    // 1.32, so the shore radius varies from 85 to 165 units.
    float r = std::sqrt(x * x + z * z) / (R * coast);
    // 1 inside half the coast radius, falling smoothly to 0 at the coast radius and beyond.
    // Terrain dips under water somewhere in between.
    float land = 1.0f - glm::smoothstep(0.50f, 1.0f, r);
    float hills = Fbm(x * 0.012f + 3.0f, z * 0.012f + 7.0f, 3u) * 16.0f;
    // A big hill in the north-east and a ridge in the north.
    auto bump = [](float x, float z, float cx, float cz, float rad, float h) {
        float d = std::sqrt((x - cx) * (x - cx) + (z - cz) * (z - cz)) / rad;
        // A Gaussian hump: full height at the centre, about 8% of it at distance rad, since
        // exp(-2.5) is 0.082. It never quite reaches zero.
        return h * std::exp(-d * d * 2.5f);
    };
    float peaks = bump(x, z, 45.0f, 40.0f, 55.0f, 20.0f) + bump(x, z, -35.0f, 55.0f, 40.0f, 11.0f);
    // Flat ground in the middle-south for the town and the buildings.
    float flat = bump(x, z, -10.0f, -25.0f, 55.0f, 1.0f);
    // The factor 1.3 with the clamp makes a true plateau: flat only has to exceed 0.77, which
    // holds within about 18 units of (-10, -25). There the height is 3.7 plus 15% of the hills, so
    // between 3.7 and about 6. Without the clamp, mix would extrapolate past the flat value.
    float landHeight = 2.2f + glm::mix(hills + peaks, 1.5f + hills * 0.15f, std::min(flat * 1.3f, 1.0f));
    // Where the mask is almost zero the seabed drops by about 2 more units, down to -13 in open
    // water. The step this makes lies near -10, far below the surface.
    return glm::mix(-11.0f, landHeight, land) + (land > 0.02f ? 0.0f : -2.0f * (1.0f - land));
}

// ---- Mesh helpers

glm::vec4 C(float r, float g, float b) { return {r, g, b, 1.0f}; }

// Composes translation * rotation * scale, so a vertex is scaled first, then turned, then moved.
// Angles are in degrees.
glm::mat4 TRS(glm::vec3 t, glm::vec3 eulerDeg = glm::vec3(0.0f), glm::vec3 s = glm::vec3(1.0f)) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), t) * glm::mat4_cast(EulerToQuat(eulerDeg));
    return glm::scale(m, s);
}

void AddBox(Mesh& m, glm::vec3 center, glm::vec3 size, glm::vec4 color, glm::vec3 euler = glm::vec3(0.0f)) {
    m.Append(*Meshes::Box(size, color), TRS(center, euler));
}

void AddCylinder(Mesh& m, glm::vec3 base, float r, float h, int seg, glm::vec4 color, glm::vec3 euler = glm::vec3(0.0f)) {
    m.Append(*Meshes::Cylinder(r, h, seg, color), TRS(base, euler));
}

// A roof prism along X: length, base width (Z), height (Y), its base centred on `base`.
void AddPrism(Mesh& m, glm::vec3 base, float length, float width, float height, glm::vec4 color) {
    // A three-segment cylinder is a triangular bar. With radius 1 its cross-section is 1.5 high
    // and √3, or 1.732, wide, which is why the scale below divides by those two numbers.
    auto cyl = Meshes::Cylinder(1.0f, length, 3, color);
    // Read from the last factor: the quarter turn lays the bar along -X with one corner up, the
    // scale stretches it to the wanted height and width, and the shift recentres it in X and lifts
    // its underside to base.y. For a height of 2.1 the scale is 1.4 and the lift 0.7, since the
    // underside starts at -0.5.
    glm::mat4 t = glm::translate(glm::mat4(1.0f), base + glm::vec3(length * 0.5f, 0.5f * height / 1.5f, 0.0f)) *
                  glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, height / 1.5f, width / 1.7320508f)) *
                  glm::rotate(glm::mat4(1.0f), glm::half_pi<float>(), glm::vec3(0, 0, 1));
    m.Append(*cyl, t);
}

// Takes over a finished mesh, names it, computes its bounds and registers it. Bounds are taken
// here, so geometry must be complete before this call; levels of detail are attached afterwards
// through the returned pointer.
std::shared_ptr<Mesh> Named(Mesh&& m, const char* name) {
    auto p = std::make_shared<Mesh>(std::move(m));
    p->name = name;
    p->RecalculateBounds();
    MeshLibrary::Register(p);
    Log::Debug("showcase mesh {}: {} triangles, {} vertices", name, p->triangleCount(), p->vertexCount());
    return p;
}

// Attaches a simpler mesh to one that Named has already produced. Callers add levels from finer to
// coarser, with falling screenHeight values.
void AddLod(const std::shared_ptr<Mesh>& mesh, Mesh&& simple, float screenHeight) {
    auto lod = std::make_shared<Mesh>(std::move(simple));
    // The number comes from the current list length, so the first call yields "/LOD1" and the
    // second "/LOD2". The parent's name has to be set by then.
    lod->name = mesh->name + "/LOD" + std::to_string(mesh->lods.size() + 1);
    lod->RecalculateBounds();
    mesh->lods.push_back({lod, screenHeight});
}

std::shared_ptr<Mesh> SolarArrayMesh() {
    Mesh m;
    const glm::vec4 post = C(0.55f, 0.56f, 0.58f), frame = C(0.84f, 0.86f, 0.88f), cell = C(0.13f, 0.22f, 0.48f);
    AddBox(m, {0, 0.08f, 0}, {7.4f, 0.16f, 5.0f}, C(0.62f, 0.60f, 0.56f));
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) {
            // Panel centres fall at x = -2.4, 0 and 2.4 and at z = -1.2 and 1.2. The simplified
            // versions below repeat this spacing and must follow if it changes.
            glm::vec3 c(-2.4f + col * 2.4f, 0.0f, -1.2f + row * 2.4f);
            AddBox(m, c + glm::vec3(0, 0.7f, 0.15f), {0.16f, 1.1f, 0.16f}, post);
            const glm::vec3 tilt(-28.0f, 0.0f, 0.0f);
            AddBox(m, c + glm::vec3(0, 1.25f, 0), {2.2f, 0.06f, 1.5f}, frame, tilt);
            // The cell slab is smaller than the frame and sits slightly higher, so it rises clear
            // of the frame's face and leaves a rim visible around it.
            AddBox(m, c + glm::vec3(0, 1.29f, 0), {2.0f, 0.05f, 1.32f}, cell, tilt);
        }
    auto mesh = Named(std::move(m), "Showcase/SolarArray");
    Mesh lod1, lod2;
    AddBox(lod1, {0, 0.08f, 0}, {7.4f, 0.16f, 5.0f}, C(0.62f, 0.60f, 0.56f));
    AddBox(lod2, {0, 0.08f, 0}, {7.4f, 0.16f, 5.0f}, C(0.62f, 0.60f, 0.56f));
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 3; ++col)
            AddBox(lod1, glm::vec3(-2.4f + col * 2.4f, 1.27f, -1.2f + row * 2.4f), {2.2f, 0.1f, 1.5f}, cell, {-28, 0, 0});
        // One slab stands for the whole row: three panels 2.2 wide at a spacing of 2.4 span
        // exactly 7.0, so the outline does not shift when levels change.
        AddBox(lod2, glm::vec3(0, 1.27f, -1.2f + row * 2.4f), {7.0f, 0.1f, 1.5f}, cell, {-28, 0, 0});
    }
    AddLod(mesh, std::move(lod1), 0.10f);
    AddLod(mesh, std::move(lod2), 0.04f);
    return mesh;
}

std::shared_ptr<Mesh> TurbineTowerMesh() {
    Mesh m;
    const glm::vec4 white = C(0.93f, 0.94f, 0.95f);
    AddCylinder(m, {0, 0, 0}, 1.6f, 0.8f, 10, C(0.62f, 0.60f, 0.57f));
    // A tapering tower from stacked segments.
    for (int i = 0; i < 4; ++i) AddCylinder(m, {0, 0.8f + i * 6.3f, 0}, 0.72f - i * 0.09f, 6.3f, 10, white);
    // The four tower segments end at 0.8 + 4 * 6.3 = 26.0. This housing spans 25.75 to 27.45 and
    // so overlaps the tower top. BuildShowcase hangs the rotor at the same height of 26.6, so the
    // two numbers have to change together.
    AddBox(m, {0, 26.6f, 0.4f}, {1.6f, 1.7f, 4.2f}, white);
    AddBox(m, {0, 26.6f, 2.6f}, {1.2f, 1.2f, 0.4f}, C(0.80f, 0.82f, 0.84f));
    return Named(std::move(m), "Showcase/TurbineTower");
}

// The hub is at the mesh origin and the blades lie in the XY plane, so that spinning the object
// about its local Z turns the rotor on its shaft.
std::shared_ptr<Mesh> TurbineRotorMesh() {
    Mesh m;
    const glm::vec4 white = C(0.95f, 0.96f, 0.97f);
    m.Append(*Meshes::Sphere(0.75f, 1, C(0.88f, 0.89f, 0.90f)), TRS({0, 0, 0}, {0, 0, 0}, {1, 1, 1.3f}));
    for (int k = 0; k < 3; ++k) {
        float a = k * 120.0f;
        // Blades taper: a wide root and a thin tip.
        m.Append(*Meshes::Box({0.9f, 5.0f, 0.22f}, white), TRS({0, 0, 0}, {0, 0, a}) * TRS({0, 3.2f, 0}));
        m.Append(*Meshes::Box({0.55f, 7.0f, 0.16f}, white), TRS({0, 0, 0}, {0, 0, a}) * TRS({0.1f, 9.1f, 0}));
        m.Append(*Meshes::Box({0.5f, 0.4f, 0.25f}, C(0.85f, 0.30f, 0.25f)), TRS({0, 0, 0}, {0, 0, a}) * TRS({0.1f, 12.4f, 0}));
    }
    return Named(std::move(m), "Showcase/TurbineRotor");
}

std::shared_ptr<Mesh> TransformerMesh() {
    Mesh m;
    const glm::vec4 body = C(0.42f, 0.52f, 0.46f), fin = C(0.36f, 0.45f, 0.40f), porcelain = C(0.90f, 0.88f, 0.84f),
                    metal = C(0.55f, 0.56f, 0.58f);
    AddBox(m, {0, 0.2f, 0}, {7.0f, 0.4f, 5.6f}, C(0.66f, 0.65f, 0.62f));
    AddBox(m, {0, 1.9f, 0}, {3.6f, 3.0f, 2.4f}, body);
    AddBox(m, {0, 3.5f, 0}, {3.8f, 0.25f, 2.6f}, fin);
    // Radiators on both long sides.
    for (int side = -1; side <= 1; side += 2) {
        AddBox(m, {-0.9f, 1.8f, side * 1.45f}, {1.3f, 2.3f, 0.5f}, fin);
        AddBox(m, {0.9f, 1.8f, side * 1.45f}, {1.3f, 2.3f, 0.5f}, fin);
    }
    // Three bushings: porcelain stacks with a metal cap.
    for (int i = 0; i < 3; ++i) {
        float x = -1.1f + i * 1.1f;
        // The stack touches piece to piece: the lid ends at 3.625, the porcelain runs from 3.6 to
        // 4.1 and on to 4.6, and the metal cap covers 4.6 to 4.9.
        AddCylinder(m, {x, 3.6f, 0}, 0.24f, 0.5f, 6, porcelain);
        AddCylinder(m, {x, 4.1f, 0}, 0.17f, 0.5f, 6, porcelain);
        AddBox(m, {x, 4.75f, 0}, {0.12f, 0.3f, 0.12f}, metal);
    }
    // A low fence: corner posts and rails.
    for (int cx = -1; cx <= 1; cx += 2)
        for (int cz = -1; cz <= 1; cz += 2) AddBox(m, {cx * 3.3f, 0.95f, cz * 2.6f}, {0.12f, 1.1f, 0.12f}, metal);
    AddBox(m, {0, 1.35f, 2.6f}, {6.7f, 0.08f, 0.06f}, metal);
    AddBox(m, {0, 1.35f, -2.6f}, {6.7f, 0.08f, 0.06f}, metal);
    AddBox(m, {3.3f, 1.35f, 0}, {0.06f, 0.08f, 5.2f}, metal);
    AddBox(m, {-3.3f, 1.35f, 0}, {0.06f, 0.08f, 5.2f}, metal);
    auto mesh = Named(std::move(m), "Showcase/Transformer");
    Mesh lod1, lod2;
    // Both simpler versions share the slab and the tank. Only the first also gets radiators and
    // bushings, and the fence appears in neither.
    for (Mesh* l : {&lod1, &lod2}) {
        AddBox(*l, {0, 0.2f, 0}, {7.0f, 0.4f, 5.6f}, C(0.66f, 0.65f, 0.62f));
        AddBox(*l, {0, 1.9f, 0}, {3.6f, 3.0f, 2.4f}, body);
    }
    // One box through the tank replaces four radiators. Its depth of 3.4 matches their outer faces
    // at z = ±1.70.
    AddBox(lod1, {0, 1.8f, 0}, {3.0f, 2.3f, 3.4f}, fin);
    for (int i = 0; i < 3; ++i) AddBox(lod1, {-1.1f + i * 1.1f, 4.1f, 0}, {0.4f, 1.2f, 0.4f}, porcelain);
    AddLod(mesh, std::move(lod1), 0.10f);
    AddLod(mesh, std::move(lod2), 0.04f);
    return mesh;
}

std::shared_ptr<Mesh> CentralMesh() {
    Mesh m;
    const glm::vec4 wall = C(0.90f, 0.86f, 0.76f), roof = C(0.46f, 0.43f, 0.42f), glass = C(0.25f, 0.38f, 0.55f),
                    red = C(0.80f, 0.26f, 0.22f), white = C(0.94f, 0.94f, 0.92f);
    AddBox(m, {0, 0.25f, 0}, {22.0f, 0.5f, 15.0f}, C(0.62f, 0.61f, 0.58f));
    AddBox(m, {-2.0f, 4.5f, 0}, {15.0f, 8.0f, 10.0f}, wall);
    AddBox(m, {-2.0f, 8.7f, 0}, {15.6f, 0.5f, 10.6f}, roof);
    AddBox(m, {7.5f, 6.5f, 1.0f}, {5.0f, 12.0f, 7.0f}, C(0.70f, 0.74f, 0.78f));
    AddBox(m, {7.5f, 12.7f, 1.0f}, {5.4f, 0.4f, 7.4f}, roof);
    for (int i = 0; i < 5; ++i) {
        // The wall face is at z = ±5.0, so the pane reaches from 4.98 to 5.06 and stands proud of
        // it. Coplanar faces would flicker.
        AddBox(m, {-8.0f + i * 3.0f, 5.2f, -5.02f}, {1.6f, 2.2f, 0.08f}, glass);
        AddBox(m, {-8.0f + i * 3.0f, 5.2f, 5.02f}, {1.6f, 2.2f, 0.08f}, glass);
    }
    AddBox(m, {-2.0f, 2.0f, -5.05f}, {3.0f, 3.5f, 0.1f}, C(0.35f, 0.30f, 0.28f));
    for (int c = 0; c < 2; ++c) {
        // Two chimneys start at 12.9, the top of the roof slab, and rise in six 2.2-unit bands to
        // 26.1, narrowing from radius 0.9 to 0.65.
        float x = 5.8f + c * 3.4f;
        for (int band = 0; band < 6; ++band)
            AddCylinder(m, {x, 12.9f + band * 2.2f, 3.2f}, 0.9f - band * 0.05f, 2.2f, 10, band % 2 ? white : red);
    }
    return Named(std::move(m), "Showcase/Central");
}

// The colours are baked into the vertices, so each colour scheme is a separate mesh and needs its
// own name.
std::shared_ptr<Mesh> HouseMesh(glm::vec4 wall, glm::vec4 roof, const char* name) {
    Mesh m;
    AddBox(m, {0, 1.6f, 0}, {5.0f, 3.2f, 4.0f}, wall);
    // The roof is 5.6 by 4.7 over walls of 5.0 by 4.0, which gives eaves of 0.3 at the ends and
    // 0.35 along the sides.
    AddPrism(m, {0, 3.2f, 0}, 5.6f, 4.7f, 2.1f, roof);
    AddBox(m, {0.8f, 1.0f, -2.02f}, {1.0f, 2.0f, 0.08f}, C(0.45f, 0.32f, 0.24f));
    AddBox(m, {-1.2f, 1.9f, -2.02f}, {1.0f, 0.9f, 0.08f}, C(0.30f, 0.45f, 0.62f));
    AddBox(m, {1.6f, 4.6f, 0.8f}, {0.6f, 1.6f, 0.6f}, C(0.55f, 0.35f, 0.30f));
    auto mesh = Named(std::move(m), name);
    Mesh lod;
    AddBox(lod, {0, 1.6f, 0}, {5.0f, 3.2f, 4.0f}, wall);
    AddPrism(lod, {0, 3.2f, 0}, 5.6f, 4.7f, 2.1f, roof);
    AddLod(mesh, std::move(lod), 0.035f);
    return mesh;
}

std::shared_ptr<Mesh> PineMesh() {
    Mesh m;
    AddCylinder(m, {0, 0, 0}, 0.32f, 2.0f, 6, C(0.45f, 0.32f, 0.22f));
    m.Append(*Meshes::Cone(2.3f, 4.2f, 7, C(0.22f, 0.48f, 0.27f)), TRS({0, 1.5f, 0}));
    m.Append(*Meshes::Cone(1.7f, 3.4f, 7, C(0.27f, 0.56f, 0.30f)), TRS({0, 3.6f, 0}, {0, 25, 0}));
    auto mesh = Named(std::move(m), "Showcase/Pine");
    Mesh lod;
    AddBox(lod, {0, 0.8f, 0}, {0.5f, 1.6f, 0.5f}, C(0.45f, 0.32f, 0.22f));
    // A single five-sided cone replaces the two overlapping ones, with nearly the same width and
    // total height so the switch is hard to notice.
    lod.Append(*Meshes::Cone(2.2f, 5.6f, 5, C(0.24f, 0.51f, 0.28f)), TRS({0, 1.5f, 0}));
    AddLod(mesh, std::move(lod), 0.035f);
    return mesh;
}

std::shared_ptr<Mesh> RoundTreeMesh() {
    Mesh m;
    AddCylinder(m, {0, 0, 0}, 0.35f, 2.4f, 6, C(0.47f, 0.34f, 0.24f));
    m.Append(*Meshes::Sphere(2.2f, 0, C(0.40f, 0.63f, 0.28f)), TRS({0, 3.7f, 0}, {10, 30, 0}, {1.0f, 1.1f, 1.0f}));
    m.Append(*Meshes::Sphere(1.4f, 0, C(0.46f, 0.70f, 0.32f)), TRS({0.9f, 4.9f, 0.4f}, {0, 70, 20}));
    auto mesh = Named(std::move(m), "Showcase/RoundTree");
    Mesh lod;
    AddBox(lod, {0, 1.2f, 0}, {0.5f, 2.4f, 0.5f}, C(0.47f, 0.34f, 0.24f));
    lod.Append(*Meshes::Sphere(2.3f, 0, C(0.42f, 0.65f, 0.29f)), TRS({0, 3.8f, 0}, {10, 30, 0}, {1.0f, 1.1f, 1.0f}));
    AddLod(mesh, std::move(lod), 0.035f);
    return mesh;
}

std::shared_ptr<Mesh> RockMesh() {
    Mesh m;
    // The flattened sphere is centred only 0.3 above the origin, so its lower part is buried and
    // the rock looks set into the ground.
    m.Append(*Meshes::Sphere(1.0f, 0, C(0.58f, 0.57f, 0.55f)), TRS({0, 0.3f, 0}, {12, 40, 8}, {1.6f, 0.9f, 1.2f}));
    return Named(std::move(m), "Showcase/Rock");
}

std::shared_ptr<Mesh> PoleMesh() {
    Mesh m;
    // The pole is 9.0 tall. BuildShowcase strings the cable at 8.85 above the foot, so a change of
    // height here must be matched there.
    AddCylinder(m, {0, 0, 0}, 0.16f, 9.0f, 6, C(0.48f, 0.38f, 0.30f));
    AddBox(m, {0, 8.6f, 0}, {2.4f, 0.18f, 0.18f}, C(0.40f, 0.32f, 0.26f));
    for (int i = -1; i <= 1; i += 2) AddCylinder(m, {i * 1.0f, 8.7f, 0}, 0.07f, 0.35f, 6, C(0.85f, 0.85f, 0.82f));
    return Named(std::move(m), "Showcase/Pole");
}

std::shared_ptr<Mesh> BoatMesh() {
    Mesh m;
    AddBox(m, {0, 0.4f, 0}, {2.6f, 1.0f, 7.0f}, C(0.92f, 0.92f, 0.90f));
    AddBox(m, {0, -0.05f, 0}, {2.5f, 0.3f, 6.8f}, C(0.75f, 0.25f, 0.22f));
    m.Append(*Meshes::Cone(1.3f, 2.0f, 4, C(0.92f, 0.92f, 0.90f)), TRS({0, 0.4f, 3.5f}, {90, 45, 0}, {1, 1, 0.5f}));
    AddBox(m, {0, 1.5f, -1.0f}, {1.8f, 1.2f, 2.4f}, C(0.30f, 0.45f, 0.62f));
    return Named(std::move(m), "Showcase/Boat");
}

// ---- Scene helpers

std::shared_ptr<Material> g_vertexColors;

// Creates an object with a mesh, turned only about Y and scaled uniformly. The position is local
// to parent when one is given. With no material it uses g_vertexColors, which BuildShowcase must
// have filled beforehand.
GameObject* Place(const char* name, const std::shared_ptr<Mesh>& mesh, glm::vec3 pos, float yaw = 0.0f,
                  float scale = 1.0f, Transform* parent = nullptr, std::shared_ptr<Material> material = nullptr) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform().SetLocalPosition(pos);
    go->transform().SetLocalEulerAngles({0, yaw, 0});
    go->transform().SetLocalScale(glm::vec3(scale));
    go->AddComponent<MeshFilter>()->SetMesh(mesh);
    go->AddComponent<MeshRenderer>()->SetMaterial(material ? material : g_vertexColors);
    return go;
}

// The fixed viewpoint that BuildShowcase applies to the camera, in world coordinates. The target
// is about 178 units away.
struct ShowcaseView {
    glm::vec3 position{-118.0f, 62.0f, -128.0f};
    glm::vec3 target{-6.0f, 4.0f, -2.0f};
    float fov = 42.0f;
};



// ---- Interface

// A white rounded rectangle with soft edges, nine-sliced so that panels of any size keep round corners.
std::shared_ptr<const Sprite> RoundedSprite(const char* path, int size, float radius) {
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distance outside the rounded rectangle (negative inside), for a one-pixel soft edge.
            glm::vec2 p(x + 0.5f, y + 0.5f), half(size * 0.5f);
            // Folds the pixel into one quadrant and measures it from the centre of that quadrant's
            // corner arc. Both components are positive only in the corner region.
            glm::vec2 q = glm::abs(p - half) - (half - glm::vec2(radius));
            // Signed distance to the outline. For size 64 and radius 18, the pixel at the middle
            // of an edge gives 17.5 - 18 = -0.5 and is opaque, while the extreme corner pixel
            // gives 24.7 - 18 = 6.7 and is transparent.
            float d = glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
            float a = std::clamp(0.5f - d, 0.0f, 1.0f);
            uint8_t* px = &rgba[(static_cast<size_t>(y) * size + x) * 4];
            // The colour is white everywhere, even where alpha is 0, so the image's own colour
            // sets the tint.
            px[0] = px[1] = px[2] = 255;
            px[3] = static_cast<uint8_t>(std::lround(a * 255.0f));
        }
    auto sprite = Sprite::Create(path, size, size, std::move(rgba));
    // The fixed border covers the arc plus one pixel. Twice this value must stay below size so
    // that a middle strip is left to stretch: 38 of 64 for the large sprite, 22 of 32 for the
    // small one.
    sprite->border = glm::vec4(radius + 1.0f);
    Sprite::Register(sprite);
    return sprite;
}

// Creates a bare interface rectangle. Where the two anchors coincide, size is the actual size;
// where they span the parent, size is added to the parent's extent, so a negative value is an
// inset. Offsets run upwards in Y, so moving down from a top anchor takes a negative number.
RectTransform* Element(const char* name, Transform* parent, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot,
                       glm::vec2 position, glm::vec2 size) {
    GameObject* go = GameObject::Create(name, parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetPivot(pivot);
    rt->SetAnchoredPosition(position);
    rt->SetSizeDelta(size);
    return rt;
}

// Adds an image to the rectangle. With a null sprite it keeps the default type; with one it is
// sliced, so the corners keep their shape at any panel size.
Image* Panel(RectTransform* rt, glm::vec4 color, const std::shared_ptr<const Sprite>& sprite) {
    auto* img = rt->gameObject()->AddComponent<Image>();
    img->color = color;
    if (sprite) {
        img->SetSprite(sprite);
        img->type = Image::Type::Sliced;
    }
    return img;
}

Text* Label(RectTransform* rt, const char* text, int size, glm::vec4 color, TextAnchor align = TextAnchor::MiddleLeft,
            FontStyle style = FontStyle::Normal) {
    auto* t = rt->gameObject()->AddComponent<Text>();
    t->SetText(text);
    t->SetFontSize(size);
    t->color = color;
    t->alignment = align;
    t->fontStyle = style;
    // Text does not take pointer hits, so a click on a caption can reach the panel beneath it.
    t->raycastTarget = false;
    return t;
}

void BuildInterface() {
    GameObject* canvasObj = GameObject::Create("Canvas");
    auto* canvas = canvasObj->AddComponent<Canvas>();
    canvas->scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    canvas->referenceResolution = {1280.0f, 720.0f};
    // Weights width and height equally when scaling from 1280 by 720. A 1920 by 1080 screen has
    // the same aspect, so everything grows by 1.5.
    canvas->matchWidthOrHeight = 0.5f;
    Transform* root = &canvasObj->transform();
    auto round = RoundedSprite("Showcase/Rounded", 64, 18.0f);
    auto pill = RoundedSprite("Showcase/Pill", 32, 10.0f);
    const glm::vec4 ink(0.17f, 0.17f, 0.20f, 1.0f), white(1.0f), amber(1.0f, 0.77f, 0.22f, 1.0f);

    // The building card: title bar, one line per language, the price.
    // Children draw over their parents: the shadow is a sibling drawn first.
    Panel(Element("CardShadow", root, {0, 1}, {0, 1}, {0, 1}, {27, -29}, {452, 232}), {0, 0, 0, 0.20f}, round);
    RectTransform* card = Element("Card", root, {0, 1}, {0, 1}, {0, 1}, {24, -24}, {452, 232});
    Panel(card, {0.98f, 0.98f, 0.96f, 1.0f}, round);
    RectTransform* bar = Element("Title", &card->transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 50});
    Panel(bar, amber, round);
    Label(Element("Text", &bar->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {6, 0}, {-28, 0}),
          "Solar panel — Painel solar", 22, {0.22f, 0.18f, 0.10f, 1.0f}, TextAnchor::MiddleLeft, FontStyle::Bold);
    const char* codes[] = {"EN", "PT", "ES"};
    const char* lines[] = {"Produces 25 units of energy per second.", "Produz 25 unidades de energia por segundo.",
                           "Produce 25 unidades de energía por segundo."};
    for (int i = 0; i < 3; ++i) {
        // Rows begin at 62, 98 and 134 below the card's top, clear of the 50-unit title bar. The
        // last ends at 162, above the price line, which starts at 186.
        RectTransform* row = Element("Row", &card->transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -62.0f - i * 36.0f}, {-32, 28});
        RectTransform* badge = Element("Badge", &row->transform(), {0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {38, 0});
        Panel(badge, {0.21f, 0.47f, 0.75f, 1.0f}, pill);
        Label(Element("Code", &badge->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), codes[i], 13, white,
              TextAnchor::MiddleCenter, FontStyle::Bold);
        // The row is 452 - 32 = 420 wide. An inset of 52 shifted right by 26 puts all of it on the
        // left, so the text starts 14 units after the 38-wide badge.
        Label(Element("Line", &row->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {26, 0}, {-52, 0}), lines[i], 16, ink);
    }
    Label(Element("Price", &card->transform(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 16}, {-32, 30}),
          "<b><color=#2E7D32>€ 1.500</color></b>   Ação · Construcción · ¡Listo!", 17, ink);

    // A money counter and a strip of build buttons, as the game's screen has them.
    RectTransform* money = Element("Money", root, {1, 1}, {1, 1}, {1, 1}, {-24, -24}, {230, 46});
    Panel(money, {0.10f, 0.12f, 0.16f, 0.72f}, round);
    Label(Element("Value", &money->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-24, 0}),
          "<color=#FFD54F>$</color> 20.000", 22, white, TextAnchor::MiddleCenter, FontStyle::Bold);
    RectTransform* strip = Element("BuildMenu", root, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 20}, {660, 76});
    Panel(strip, {0.10f, 0.12f, 0.16f, 0.66f}, round);
    const char* names[] = {"Solar", "Eólica", "Transformador", "Pesquisa"};
    const glm::vec4 tints[] = {{1.0f, 0.77f, 0.22f, 1}, {0.55f, 0.80f, 0.95f, 1}, {0.55f, 0.80f, 0.55f, 1}, {0.80f, 0.62f, 0.95f, 1}};
    for (int i = 0; i < 4; ++i) {
        // Buttons 150 wide at a spacing of 161 leave gaps of 11. The fourth ends at 645 inside the
        // 660-wide strip, so another button needs a wider strip.
        RectTransform* b = Element("Button", &strip->transform(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {12.0f + i * 161.0f, 0},
                                   {150, 56});
        Panel(b, {1, 1, 1, 0.10f}, round);
        Panel(Element("Icon", &b->transform(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {9, 0}, {30, 30}), tints[i], pill);
        // The inset of 46 and the shift of 20 leave 43 on the left, just past the icon, which ends
        // at 39.
        Label(Element("Label", &b->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {20, 0}, {-46, 0}), names[i], 15, white);
    }
}

}  // namespace

Camera* BuildShowcase(const ShowcaseOptions& options) {
    // Must come before the first Place call, which falls back on this material.
    g_vertexColors = Material::Make(glm::vec4(1.0f), "VertexColors");

    // Light and atmosphere: a warm afternoon sun, a cool sky, a little haze.
    RenderSettings::ambientLight = {0.66f, 0.74f, 0.86f};
    RenderSettings::ambientIntensity = 0.95f;
    RenderSettings::skyTopColor = {0.30f, 0.55f, 0.86f};
    RenderSettings::skyHorizonColor = {0.80f, 0.88f, 0.95f};
    RenderSettings::skyBottomColor = {0.55f, 0.70f, 0.80f};
    RenderSettings::fog = true;
    RenderSettings::fogMode = FogMode::ExponentialSquared;
    // Squared-exponential fog keeps exp(-(density * distance)²) of the colour. At the view target,
    // 178 units away, that is about 91%, while at 1000 units only about 6% is left.
    RenderSettings::fogDensity = 0.0017f;
    RenderSettings::fogColor = {0.80f, 0.87f, 0.94f};

    GameObject* sunObj = GameObject::Create("Sun");
    sunObj->transform().SetLocalEulerAngles({42.0f, 35.0f, 0.0f});
    Light* sun = sunObj->AddComponent<Light>();
    sun->type = LightType::Directional;
    sun->color = {1.0f, 0.95f, 0.86f};
    sun->intensity = 1.25f;
    sun->shadows = LightShadows::Soft;
    sun->shadowStrength = 0.75f;
    RenderSettings::sun = sun;

    // Terrain.
    Heightmap hm;
    hm.width = hm.depth = 129;
    hm.cellSize = 2.6f;
    // Centres the grid on the world origin. 128 cells of 2.6 span 332.8, so it reaches 166.4 each
    // way, just beyond the widest possible coast at 165, and the border of the grid is always
    // seabed.
    hm.origin = {-(hm.width - 1) * hm.cellSize * 0.5f, 0.0f, -(hm.depth - 1) * hm.cellSize * 0.5f};
    hm.heights.resize(static_cast<size_t>(hm.width) * hm.depth);
    for (int z = 0; z < hm.depth; ++z)
        for (int x = 0; x < hm.width; ++x)
            hm.At(x, z) = IslandHeight(hm.origin.x + x * hm.cellSize, hm.origin.z + z * hm.cellSize);
    TerrainPalette palette;
    // Has to agree with the sea sheet, placed at y = 0, and with IslandHeight, which treats 0 as
    // sea level.
    palette.waterLevel = 0.0f;
    palette.sandHeight = 1.4f;
    palette.forestHeight = 9.0f;
    palette.rockHeight = 30.0f;
    palette.positionJitter = 0.3f;
    palette.snowHeight = 60.0f;
    auto terrainMesh = BuildTerrainMesh(hm, palette);
    terrainMesh->name = "Showcase/Terrain";
    MeshLibrary::Register(terrainMesh);
    GameObject* terrain = Place("Terrain", terrainMesh, {0, 0, 0});
    terrain->SetTag("Terrain");
    // Samples the height map for everything placed later. It holds a reference to hm, so it is
    // usable only within this function.
    auto ground = [&](float x, float z) { return hm.HeightAt(x, z); };

    // Sea: a faceted, animated water sheet.
    auto seaMesh = Meshes::PlaneGrid({1600.0f, 1600.0f}, 120, 120, glm::vec4(1.0f));
    seaMesh->name = "Showcase/Sea";
    MeshLibrary::Register(seaMesh);
    auto water = Material::Make({0.16f, 0.52f, 0.66f, 0.70f}, "Sea");
    water->SetTransparent(true);
    water->SetFloat("water", 0.45f);
    // A flat sheet at sea level. From the camera its farthest corner is about 1307 units away,
    // inside the far plane of 1500.
    GameObject* sea = Place("Sea", seaMesh, {0, 0.0f, 0}, 0, 1, nullptr, water);
    sea->SetTag("Ocean");
    sea->GetComponent<MeshRenderer>()->castShadows = false;

    if (options.buildings) {
        auto central = CentralMesh();
        auto transformer = TransformerMesh();
        auto solar = SolarArrayMesh();
        auto tower = TurbineTowerMesh();
        auto rotor = TurbineRotorMesh();
        auto pole = PoleMesh();
        auto houseA = HouseMesh(C(0.95f, 0.92f, 0.84f), C(0.74f, 0.33f, 0.26f), "Showcase/HouseA");
        auto houseB = HouseMesh(C(0.86f, 0.90f, 0.95f), C(0.36f, 0.42f, 0.55f), "Showcase/HouseB");
        auto houseC = HouseMesh(C(0.98f, 0.88f, 0.70f), C(0.62f, 0.36f, 0.28f), "Showcase/HouseC");
        auto boat = BoatMesh();

        auto onGround = [&](float x, float z) { return glm::vec3(x, ground(x, z), z); };
        // The cable's end point further down repeats this position, so moving the building means
        // changing both.
        Place("ElectricCentral", central, onGround(-12.0f, -12.0f), 15.0f);
        glm::vec3 trPos = onGround(-38.0f, -40.0f);
        Place("Transformer", transformer, trPos, 8.0f);
        for (int i = 0; i < 3; ++i)
            Place("SolarPanel", solar, onGround(-60.0f + i * 8.5f, -28.0f + i * 1.5f), 5.0f);
        for (int i = 0; i < 3; ++i)
            Place("SolarPanel", solar, onGround(-58.0f + i * 8.5f, -37.0f + i * 1.5f), 5.0f);
        const glm::vec3 turbines[] = {onGround(28.0f, -30.0f), onGround(44.0f, -8.0f), onGround(10.0f, 32.0f)};
        for (int i = 0; i < 3; ++i) {
            GameObject* t = Place("WindTurbine", tower, turbines[i], 200.0f);
            // As a child of the tower, the rotor follows its position and yaw. The local offset
            // puts the hub at the housing's height and just in front of its -Z face, which is at
            // -1.7.
            GameObject* r = Place("Rotor", rotor, {0.0f, 26.6f, -2.1f}, 0.0f, 1.0f, &t->transform());
            // Starting angles of 0, 37 and 74 degrees stay distinct under the blades' 120-degree
            // symmetry, so the turbines do not look synchronised.
            r->transform().SetLocalEulerAngles({0, 0, i * 37.0f});
            r->AddComponent<ShowcaseSpin>()->degreesPerSecond = {0, 0, 45.0f + i * 8.0f};
        }
        // The zero heights are placeholders: only x and z are read, and onGround supplies y.
        const glm::vec3 houses[] = {{-30, 0, 8}, {-40, 0, 18}, {-22, 0, 22}, {-48, 0, 4}, {-33, 0, 32}, {-55, 0, 20}};
        for (int i = 0; i < 6; ++i) {
            const auto& mesh = i % 3 == 0 ? houseA : i % 3 == 1 ? houseB : houseC;
            Place("House", mesh, onGround(houses[i].x, houses[i].z), 20.0f + i * 33.0f);
        }
        Place("Boat", boat, {-40.0f, 0.3f, -150.0f}, 65.0f);

        // The cable: poles from the turbines to the transformer and on to the central, sagging between.
        std::vector<glm::vec3> route = {turbines[0] + glm::vec3(-3, 0, -2), {8, 0, -36}, {-12, 0, -42}, trPos + glm::vec3(4, 0, 0)};
        std::vector<glm::vec3> tops;
        for (auto& p : route) {
            // Route points give only x and z too. Their y is replaced by the ground height, so
            // each pole stands on the terrain.
            glm::vec3 at = onGround(p.x, p.z);
            GameObject* po = Place("Pole", pole, at, 0.0f);
            glm::vec3 dir = glm::normalize(glm::vec3(route.back().x - route.front().x, 0, route.back().z - route.front().z));
            po->transform().SetLocalEulerAngles({0, glm::degrees(std::atan2(dir.x, dir.z)) + 90.0f, 0});
            tops.push_back(at + glm::vec3(0, 8.85f, 0));
        }
        tops.push_back(onGround(-12.0f, -12.0f) + glm::vec3(-6.0f, 7.0f, -4.0f));
        GameObject* cable = GameObject::Create("1");
        cable->SetTag("ElectricCable");
        auto* line = cable->AddComponent<LineRenderer>();
        line->widthMultiplier = 0.3f;
        line->material = Material::Make({0.16f, 0.15f, 0.15f, 1.0f}, "Cable");
        std::vector<glm::vec3> pts;
        // Four poles and the building end make five attachment points, so four spans of 12
        // samples. Each span stops short of its end because the next one begins there, which
        // avoids duplicate points.
        for (size_t s = 0; s + 1 < tops.size(); ++s)
            for (int k = 0; k < 12; ++k) {
                float t = k / 12.0f;
                glm::vec3 p = glm::mix(tops[s], tops[s + 1], t);
                // A parabola stands in for the hanging curve: 4t(1 - t) is 0 at both ends and 1 in
                // the middle, so each span sags by 2.2 halfway whatever its length.
                p.y -= 2.2f * 4.0f * t * (1.0f - t);
                pts.push_back(p);
            }
        // The loop leaves out the very last point, so it is added here, making 49 in all.
        pts.push_back(tops.back());
        line->SetPositions(pts);

        // A street light that glows a little in the town.
        GameObject* lamp = GameObject::Create("Lamp");
        lamp->transform().SetLocalPosition(onGround(-36.0f, 14.0f) + glm::vec3(0, 4.0f, 0));
        Light* pl = lamp->AddComponent<Light>();
        pl->type = LightType::Point;
        pl->color = {1.0f, 0.78f, 0.45f};
        pl->intensity = 1.5f;
        pl->range = 14.0f;
    }

    if (options.extraBuildings > 0) {
        // Kinds share meshes (and the vertex-colour material), so each kind draws as one instanced batch.
        auto solar = SolarArrayMesh();
        auto houseA = HouseMesh(C(0.95f, 0.92f, 0.84f), C(0.74f, 0.33f, 0.26f), "Showcase/HouseA");
        auto transformer = TransformerMesh();
        const std::shared_ptr<Mesh> kinds[] = {solar, houseA, transformer};
        int placed = 0;
        // The cap of 40 tries per requested building ends the loop when suitable ground is scarce,
        // in which case fewer are placed.
        for (int attempt = 0; placed < options.extraBuildings && attempt < options.extraBuildings * 40; ++attempt) {
            // Channels 1 and 2 give x and z from -125 to 125 around the origin.
            float x = (Hash2(attempt, 1, 99u) - 0.5f) * 250.0f, z = (Hash2(attempt, 2, 99u) - 0.5f) * 250.0f;
            float h = ground(x, z);
            // Rejects sea and low beach, and slopes steeper than about 21.6 degrees, whose normal
            // has a y below 0.93.
            if (h < 1.8f || hm.NormalAt(x, z).y < 0.93f) continue;
            // Choosing by placed rather than attempt keeps the three kinds evenly mixed however
            // many positions were rejected.
            Place("Building", kinds[placed % 3], {x, h, z}, Hash2(attempt, 3, 99u) * 360.0f, 0.8f);
            ++placed;
        }
    }

    if (options.trees) {
        auto pine = PineMesh();
        auto round = RoundTreeMesh();
        auto rock = RockMesh();
        GameObject* trees = GameObject::Create("Trees");
        int n = 0;
        // Stops at 170 trees or after 900 candidates, whichever comes first.
        for (int i = 0; i < 900 && n < 170; ++i) {
            float x = (Hash2(i, 7, 5u) - 0.5f) * 270.0f, z = (Hash2(i, 8, 5u) - 0.5f) * 270.0f;
            float h = ground(x, z);
            if (h < 2.4f || h > 19.0f) continue;
            // Keep the town, the central and the solar field clear.
            if (glm::length(glm::vec2(x + 20, z + 15)) < 42.0f || glm::length(glm::vec2(x + 58, z + 60)) < 16.0f) continue;
            // Low-frequency noise with cells about 33 units across leaves whole patches bare, so
            // the trees stand in groves instead of an even scatter.
            if (ValueNoise(x * 0.03f, z * 0.03f, 21u) < 0.42f) continue;
            // Above 7 units only pines grow; lower down about 30% are pines.
            bool isPine = h > 7.0f || Hash2(i, 9, 5u) < 0.3f;
            // The base sinks by 0.2 so that the downhill side of a trunk does not hang above
            // sloping ground.
            Place(isPine ? "Pine" : "Tree", isPine ? pine : round, {x, h - 0.2f, z}, Hash2(i, 10, 5u) * 360.0f,
                  0.8f + Hash2(i, 11, 5u) * 0.5f, &trees->transform());
            ++n;
        }
        for (int i = 0; i < 40; ++i) {
            float x = (Hash2(i, 12, 6u) - 0.5f) * 260.0f, z = (Hash2(i, 13, 6u) - 0.5f) * 260.0f;
            float h = ground(x, z);
            // Skips the sea and the town. Rejected candidates are not replaced, so 40 is an upper
            // limit.
            if (h < 0.3f || glm::length(glm::vec2(x + 20, z + 15)) < 40.0f) continue;
            Place("Rock", rock, {x, h, z}, Hash2(i, 14, 6u) * 360.0f, 0.6f + Hash2(i, 15, 6u) * 1.2f, &trees->transform());
        }
    }

    if (options.rain) {
        GameObject* rainObj = GameObject::Create("Rain");
        rainObj->transform().SetLocalPosition({-70.0f, 70.0f, -85.0f});
        rainObj->transform().SetLocalEulerAngles({90.0f, 40.0f, 0.0f});  // +Z points down
        auto* rain = rainObj->AddComponent<ParticleSystem>();
        rain->shape.shapeType = ParticleShapeType::Box;
        rain->shape.boxSize = {110.0f, 110.0f, 1.0f};
        rain->startSpeed = ParticleRange(38.0f, 44.0f);
        // Drops fall between 38 * 1.7 = 65 and 44 * 1.9 = 84 units, about the 70 from the emitter
        // to the sea. A change of emitter height or speed needs a new lifetime.
        rain->startLifetime = ParticleRange(1.7f, 1.9f);
        rain->startSize = ParticleRange(0.05f, 0.07f);
        rain->startColor = {0.80f, 0.86f, 0.96f, 0.40f};
        // Must exceed rate times lifetime: 2600 * 1.9 is 4940 live drops at most, so the limit is
        // not reached.
        rain->maxParticles = 8000;
        rain->emission.rateOverTime = 2600.0f;
        rain->simulationSpace = ParticleSimulationSpace::World;
        rain->material = Material::Make(glm::vec4(1.0f), "Rain");
        rain->material->SetFloat("particleShape", 1.0f);
        rain->material->SetFloat("streakLength", 0.035f);
        // The time given is longer than the longest lifetime of 1.9 s, the point from which the
        // number of drops is steady.
        rain->SetTime(2.0f);
    }

    if (options.panel) BuildInterface();

    ShowcaseView view;
    GameObject* camObj = GameObject::Create("Main Camera");
    camObj->SetTag("MainCamera");
    camObj->transform().SetPosition(view.position);
    camObj->transform().LookAt(view.target);
    auto* cam = camObj->AddComponent<Camera>();
    cam->fieldOfView = view.fov;
    cam->nearClipPlane = 0.5f;
    cam->farClipPlane = 1500.0f;
    cam->clearFlags = CameraClearFlags::Skybox;
    camObj->AddComponent<AudioListener>();
    // The returned pointer refers to a component of the camera object made here, so the caller
    // must not delete it.
    return cam;
}

}  // namespace engine::desktop
