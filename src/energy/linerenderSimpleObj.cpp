/*
 * Rebuilds the line's points from the object's direct children on each update, looking for a
 * LineRenderer on the same object when none is set.
 */
#include "energy/linerenderSimpleObj.h"

#include "platform/Render.h"

void linerenderSimpleObj::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("makePermanentLocal", makePermanentLocal);
    v("lineRenderer", lineRenderer);
}

void linerenderSimpleObj::Update() {
    if (!lineRenderer) lineRenderer = GetComponent<engine::LineRenderer>();
    engine::LineRenderer* line = lineRenderer.Get();
    if (!line) return;
    const engine::Transform& t = transform();
    // The line's space has to match the kind of position written below, or the points would be
    // read in the wrong frame.
    line->useWorldSpace = !makePermanentLocal;
    line->SetPositionCount(t.childCount());
    for (int i = 0; i < t.childCount(); ++i) {
        const engine::Transform* child = t.GetChild(i);
        line->SetPosition(i, makePermanentLocal ? child->localPosition() : child->position());
    }
}
