/*
 * Re-renders a probe from a routine: OnEnable requests the first render before starting it, so the
 * loop already holds an id to test for completion before each later request.
 */
#include "settings/RPRenderer.h"

void RPRenderer::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("rp", rp);
    v("skipframes", skipframes);
}

void RPRenderer::OnEnable() {
    if (!rp) rp = GetComponent<engine::ReflectionProbe>();
    if (engine::ReflectionProbe* probe = rp.Get()) latestRenderId = probe->RenderProbe();
    alreadyRendered = true;
    routine_ = StartRoutine(Refresh());
}

void RPRenderer::OnDisable() { routine_.Stop(); }

engine::Routine RPRenderer::Refresh() {
    for (;;) {
        for (int i = 0; i < skipframes; ++i) co_await engine::NextFrame();
        engine::ReflectionProbe* probe = rp.Get();
        if (!probe || !probe->IsFinishedRendering(latestRenderId)) continue;
        co_await engine::EndOfFrame();
        // Resolved again because the probe may have been destroyed during the wait.
        probe = rp.Get();
        if (probe) latestRenderId = probe->RenderProbe();
    }
}
