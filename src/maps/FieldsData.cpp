/*
 * Fits the blockers and fences of a map's plots to the terrain once, then waits until the
 * interface can take the plots over. Start does the fitting first and tries the hand-over in the
 * same frame; Update repeats that try until a PurchaseField is found, then switches the component
 * off. Blockers and fence pieces are found by child order, so the plots list and the children of
 * both groups must stay in step. Posts and rails are posed one by one before their piece is baked
 * into a single mesh, after which they no longer exist.
 */
#include "maps/FieldsData.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "maps/PurchaseField.h"
#include "maps/TerrainGenerator.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/SceneServices.h"

void FieldsData::Plot::Reflect(engine::FieldVisitor& v) {
    v("price", price);
    v("fences", fences);
}

void FieldsData::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("plots", plots);
}

// A missing group gives null just as a negative or too large index does, so callers have one case
// to test.
engine::GameObject* FieldsData::Child(const char* group, int i) const {
    engine::Transform* parent = transform().Find(group);
    if (!parent || i < 0 || i >= parent->gameObject()->childObjectCount()) return nullptr;
    return parent->gameObject()->childObject(i);
}

engine::GameObject* FieldsData::Area(int i) const { return Child("Terrenos", i); }
engine::GameObject* FieldsData::Fence(int j) const { return Child("Fences", j); }

void FieldsData::Start() {
    FitToTerrain();
    Update();
}

void FieldsData::Update() {
    if (handedOver_) return;
    PurchaseField* field = engine::SceneService<PurchaseField>::Get();
    if (!field) return;  // the interface scene is not there yet: look again next frame
    // Stays set if the component is enabled again later, so the plots are handed over only once.
    handedOver_ = true;
    field->Initialize(this);
    SetEnabled(false);
}

// A fence piece is drawn as one mesh: its posts and rails (unit boxes, in the piece's space) joined, with
// the first part's material; the parts go. A few dozen renderers a map instead of a thousand.
void FieldsData::MergeParts(engine::GameObject& piece) {
    // Each part with a renderer adds a copy of this unit box, whatever mesh the part itself
    // carries; its shape comes from its scale alone.
    const std::shared_ptr<engine::Mesh> box = engine::Meshes::Box();
    auto mesh = std::make_shared<engine::Mesh>();
    std::shared_ptr<engine::Material> material;
    std::vector<engine::GameObject*> parts;
    for (int k = 0; k < piece.childObjectCount(); ++k) {
        engine::GameObject* part = piece.childObject(k);
        const auto* renderer = part->GetComponent<engine::MeshRenderer>();
        if (!renderer) continue;
        if (!material && !renderer->materials.empty()) material = renderer->materials.front();
        const engine::Transform& t = part->transform();
        // Scale, then rotation, then position: this is the part's own local pose, so its corners
        // land in the piece's space and stay right when the piece itself is moved or turned.
        const glm::mat4 m = glm::translate(glm::mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
                            glm::scale(glm::mat4(1.0f), t.localScale());
        // Posts and rails are stretched unevenly, which would tilt normals put through the plain
        // matrix; the inverse transpose keeps them square to the faces.
        const glm::mat3 normals = glm::transpose(glm::inverse(glm::mat3(m)));
        // Taken before this part's vertices go in. With a box of n vertices, index 5 of the third
        // part becomes 2n + 5.
        const auto base = static_cast<uint32_t>(mesh->positions.size());
        for (size_t i = 0; i < box->positions.size(); ++i) {
            mesh->positions.push_back(glm::vec3(m * glm::vec4(box->positions[i], 1.0f)));
            if (i < box->normals.size()) mesh->normals.push_back(glm::normalize(normals * box->normals[i]));
            mesh->colors.push_back(i < box->colors.size() ? box->colors[i] : glm::vec4(1.0f));
            mesh->uvs.push_back(i < box->uvs.size() ? box->uvs[i] : glm::vec2(0.0f));
        }
        for (const uint32_t index : box->indices) mesh->indices.push_back(base + index);
        parts.push_back(part);
    }
    // A piece without drawn parts, such as one merged before, keeps the mesh it has.
    if (parts.empty()) return;
    mesh->RecalculateBounds();
    auto* filter = piece.GetComponent<engine::MeshFilter>();
    if (!filter) filter = piece.AddComponent<engine::MeshFilter>();
    filter->SetMesh(mesh);
    auto* renderer = piece.GetComponent<engine::MeshRenderer>();
    if (!renderer) renderer = piece.AddComponent<engine::MeshRenderer>();
    if (material) renderer->materials = {material};
    // Destroyed only after the loop, because removing a child while counting through
    // childObject(k) would shift the ones behind it.
    for (engine::GameObject* part : parts) engine::DestroyImmediate(part);
}

void FieldsData::FitToTerrain() {
    engine::GameObject* ground = engine::FindWithTag("Terrain");
    const TerrainGenerator* terrain = ground ? ground->GetComponent<TerrainGenerator>() : nullptr;
    // Without a terrain, blockers and fences keep the pose and the separate parts they have in the
    // scene.
    if (!terrain) return;
    const auto height = [terrain](glm::vec3 p) { return terrain->HeightAt(p.x, p.z); };
    // A blocker spans its cell from below the lowest ground to just above the highest, so that it refuses
    // building on every spot of the plot and hides little of the ground around it from taps.
    if (engine::Transform* areas = transform().Find("Terrenos"))
        for (int i = 0; i < areas->gameObject()->childObjectCount(); ++i) {
            engine::GameObject* area = areas->gameObject()->childObject(i);
            auto* box = area->GetComponent<engine::BoxCollider>();
            if (!box) continue;
            const glm::vec3 mid = area->transform().position();
            const glm::vec3 half = box->size() * 0.5f;
            float low = 1e9f, high = -1e9f;
            // Samples a grid of 17 by 17 points, edges included; the 0.01 keeps the last row from
            // being lost to rounding.
            for (float dx = -half.x; dx <= half.x + 0.01f; dx += half.x / 8.0f)
                for (float dz = -half.z; dz <= half.z + 0.01f; dz += half.z / 8.0f) {
                    // Ground under the sea counts as height 0, so a plot reaching into deep water
                    // does not get a needlessly deep box.
                    const float h = std::max(0.0f, height(mid + glm::vec3(dx, 0.0f, dz)));
                    low = std::min(low, h);
                    high = std::max(high, h);
                }
            area->transform().SetPosition({mid.x, 0.0f, mid.z});
            // The object was just put at height 0, so the centre carries the whole height. With
            // ground from 0 to 6 the box runs from -2 to 7.5: centre 2.75, height 9.5.
            box->SetCenter({0.0f, (low - 2.0f + high + 1.5f) * 0.5f, 0.0f});
            box->SetSize({box->size().x, high + 1.5f - (low - 2.0f), box->size().z});
        }
    // Posts stand on the ground; a rail runs from post to post; what stands in the sea goes out of sight.
    if (engine::Transform* fences = transform().Find("Fences"))
        for (int j = 0; j < fences->gameObject()->childObjectCount(); ++j) {
            engine::Transform& piece = fences->gameObject()->childObject(j)->transform();
            for (int k = 0; k < piece.gameObject()->childObjectCount(); ++k) {
                engine::Transform& part = piece.gameObject()->childObject(k)->transform();
                const glm::vec3 local = part.localPosition();
                const bool rail = part.gameObject()->name() == "Rail";
                const float above = rail ? 1.05f : 0.7f;
                if (!rail) {
                    // The ground is read under the fence line, at local z 0, and its height is
                    // used as a local y, which fits a piece standing upright at height 0.
                    const float h = height(piece.TransformPoint({local.x, 0.0f, 0.0f}));
                    part.SetLocalPosition({local.x, h > 0.3f ? h + above : -40.0f, local.z});
                    continue;
                }
                // A rail is a unit box stretched along x, so half its x scale reaches from its
                // middle to either end.
                const float halfStep = part.localScale().x * 0.5f;
                const float h0 = height(piece.TransformPoint({local.x - halfStep, 0.0f, 0.0f}));
                const float h1 = height(piece.TransformPoint({local.x + halfStep, 0.0f, 0.0f}));
                const float mean = (h0 + h1) * 0.5f;
                // One end at 0.3 or lower sinks the whole rail. With ends at 2 and 4 the mean is
                // 3, so the rail lies at 4.05; if it is 4 long, it tilts by about 26.6 degrees.
                part.SetLocalPosition({local.x, std::min(h0, h1) > 0.3f ? mean + above : -40.0f, local.z});
                part.SetLocalEulerAngles({0.0f, 0.0f, glm::degrees(std::atan2(h1 - h0, halfStep * 2.0f))});
            }
            // Must follow the posing above, since merging bakes in the parts' present poses and
            // then destroys them.
            MergeParts(*piece.gameObject());
        }
    engine::Physics::SyncTransforms();
}
