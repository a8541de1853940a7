// Registration of the energy subsystem's components for content files and Instantiate, and the small
// components that have no file of their own.
#include "energy/BarragemTechnology.h"
#include "energy/ElectricCentral.h"
#include "energy/EolicTechnology.h"
#include "energy/FurnaceTechnology.h"
#include "energy/GenericEnergyProducer.h"
#include "energy/GenericResearch.h"
#include "energy/NuclearTechnology.h"
#include "energy/RemovableSceneObject.h"
#include "energy/RodaAroda.h"
#include "energy/SolarTechnology.h"
#include "energy/WaterWheelTechnology.h"
#include "energy/linerenderSimpleObj.h"
#include "platform/Content.h"
#include "platform/Render.h"

// Makes the energy component types known to the engine by name, then gives linerenderSimpleObj its
// reflected fields and its per-frame work, which redraws a line through the object's direct
// children in child order.
VI_REGISTER_COMPONENT(ElectricCentral);
VI_REGISTER_COMPONENT(GenericEnergyProducer);
VI_REGISTER_COMPONENT(GenericResearch);
VI_REGISTER_COMPONENT(SolarTechnology);
VI_REGISTER_COMPONENT(EolicTechnology);
VI_REGISTER_COMPONENT(WaterWheelTechnology);
VI_REGISTER_COMPONENT(BarragemTechnology);
VI_REGISTER_COMPONENT(FurnaceTechnology);
VI_REGISTER_COMPONENT(NuclearTechnology);
VI_REGISTER_COMPONENT(RemovableSceneObject);
VI_REGISTER_COMPONENT(RodaAroda);
VI_REGISTER_COMPONENT(linerenderSimpleObj);

void linerenderSimpleObj::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("makePermanentLocal", makePermanentLocal);
    v("lineRenderer", lineRenderer);
}

void linerenderSimpleObj::Update() {
    // The renderer found here is kept for later frames; while there is none, the lookup is
    // repeated at each Update and nothing is drawn.
    if (!lineRenderer) lineRenderer = GetComponent<engine::LineRenderer>();
    engine::LineRenderer* line = lineRenderer.Get();
    if (!line) return;
    const engine::Transform& t = transform();
    // This flag and the positions below must use the same space: a child's local position is
    // relative to this object, so reading it as a world position would misplace the line.
    line->useWorldSpace = !makePermanentLocal;
    // The count is set before the points so that every index written below exists: three children
    // give indices 0 to 2.
    line->SetPositionCount(t.childCount());
    for (int i = 0; i < t.childCount(); ++i) {
        const engine::Transform* child = t.GetChild(i);
        line->SetPosition(i, makePermanentLocal ? child->localPosition() : child->position());
    }
}
