// A red no-build area: a flat mesh under a building that marks the ground it claims. Its vertices are
// pressed onto the terrain (groundDistance above it) when the area is switched on, after each step of a
// placement and when a placement is confirmed; the same vertices are the anchor points of the placement's
// validity test (PlaceableObject).
#pragma once

#include <glm/glm.hpp>

#include <memory>
#include <vector>

#include "platform/GameObject.h"

namespace engine {
class Mesh;
}

class AdjustRedMesh final : public engine::Component {
    VI_COMPONENT(AdjustRedMesh)
public:
    AdjustRedMesh();
    ~AdjustRedMesh() override;
    // Every red area there is (in the scenes, in templates, in copies being made), in no set order: the
    // ones to switch are found here rather than by a walk through every object of the scenes.
    static const std::vector<AdjustRedMesh*>& All();

    float groundDistance = 0.5f;   // height of the vertices above the ground
    bool notFieldLimiter = false;  // never switched on or off with the other red areas
    // The area's own mesh: a copy of its mesh filter's, taken on first use (the filter's mesh is shared
    // between copies of a template and with the mesh library).
    std::shared_ptr<engine::Mesh> mesh;

    // Every vertex onto the first terrain below it (a ray from 300 units above), raised by groundDistance;
    // vertices with no terrain below keep their place.
    void DeformMesh();
    // The mesh's vertices in world space, in mesh order (empty without a mesh).
    std::vector<glm::vec3> GetVerticesWorldPosition();

    void Reflect(engine::FieldVisitor& v) override {
        Component::Reflect(v);
        v("groundDistance", groundDistance);
        v("notFieldLimiter", notFieldLimiter);
    }
    void OnEnable() override { DeformMesh(); }

private:
    engine::Mesh* OwnMesh();
    size_t listed_ = 0;  // place in All()
};
