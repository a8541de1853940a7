/*
 * Keeps a list of all live red areas and presses their vertices onto the terrain. Deforming and
 * reading vertices both go through OwnMesh, which swaps the filter's shared mesh for a private
 * copy the first time, so moving vertices leaves other users of the shared mesh alone.
 */
#include "catalog/AdjustRedMesh.h"

#include "platform/Physics.h"
#include "platform/Render.h"

namespace {
// Never destroyed: a component may go away while the process exits.
std::vector<AdjustRedMesh*>& Everyone() {
    static auto* list = new std::vector<AdjustRedMesh*>();
    return *list;
}
}  // namespace

AdjustRedMesh::AdjustRedMesh() {
    listed_ = Everyone().size();
    Everyone().push_back(this);
}

// Removes in constant time by moving the last entry into the gap: destroying A in {A, B, C} leaves
// {C, B}, and C's listed_ becomes 0. When this is the last entry it is written onto itself and
// then dropped.
AdjustRedMesh::~AdjustRedMesh() {
    std::vector<AdjustRedMesh*>& list = Everyone();
    list[listed_] = list.back();
    list[listed_]->listed_ = listed_;
    list.pop_back();
}

const std::vector<AdjustRedMesh*>& AdjustRedMesh::All() { return Everyone(); }

engine::Mesh* AdjustRedMesh::OwnMesh() {
    if (mesh) return mesh.get();
    auto* filter = GetComponent<engine::MeshFilter>();
    if (!filter || !filter->mesh) return nullptr;
    mesh = std::make_shared<engine::Mesh>(*filter->mesh);
    mesh->name.clear();
    filter->SetMesh(mesh);
    return mesh.get();
}

std::vector<glm::vec3> AdjustRedMesh::GetVerticesWorldPosition() {
    std::vector<glm::vec3> out;
    const engine::Mesh* m = OwnMesh();
    if (!m) return out;
    const glm::mat4& toWorld = transform().localToWorldMatrix();
    out.reserve(m->positions.size());
    for (const glm::vec3& p : m->positions) out.emplace_back(toWorld * glm::vec4(p, 1.0f));
    return out;
}

void AdjustRedMesh::DeformMesh() {
    engine::Mesh* m = OwnMesh();
    if (!m) return;
    const glm::mat4& toWorld = transform().localToWorldMatrix();
    const glm::mat4 toLocal = glm::inverse(toWorld);
    bool moved = false;
    for (glm::vec3& p : m->positions) {
        const glm::vec3 world(toWorld * glm::vec4(p, 1.0f));
        const engine::Ray down(world + glm::vec3(0.0f, 300.0f, 0.0f), {0.0f, -1.0f, 0.0f});
        // Hits without the Terrain tag are passed over, and the first tagged one in the returned
        // order decides the height.
        for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(down)) {
            const engine::GameObject* go = hit.gameObject();
            if (!go || !go->CompareTag("Terrain")) continue;
            // The offset is added in world space before converting back: a hit at height 12 with
            // groundDistance 0.5 puts the vertex at 12.5, whatever the object's scale.
            const glm::vec3 local(toLocal * glm::vec4(hit.point + glm::vec3(0.0f, groundDistance, 0.0f), 1.0f));
            if (local != p) p = local, moved = true;
            break;
        }
    }
    // Normals and bounds depend on the positions alone, so an unmoved mesh skips the
    // recalculation.
    if (!moved) return;
    m->RecalculateNormals();
    m->RecalculateBounds();
}
