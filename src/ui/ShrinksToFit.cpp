/*
 * Measures the panel each frame against the elements above it and rescales it so that its top ends
 * a margin below the lowest of them, counting the sideways shift from the position Awake stored so
 * that repeated corrections do not add up.
 */
#include "ui/ShrinksToFit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ui/RectTransform.h"

void ShrinksToFit::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("clearOf", clearOf);
    v("margin", margin);
    v("minimumScale", minimumScale);
}

void ShrinksToFit::Awake() {
    if (const engine::RectTransform* r = engine::RectTransform::Of(gameObject())) basePosition_ = r->anchoredPosition();
}

void ShrinksToFit::LateUpdate() {
    engine::RectTransform* r = engine::RectTransform::Of(gameObject());
    if (!r) return;
    const float scale = r->localScale().y;
    const engine::Rect now = r->GetWorldRect();
    const float units = r->rect().height;
    if (scale <= 0.0f || units <= 0.0f || now.height <= 0.0f) return;
    const float pixelsPerUnit = now.height / (scale * units);
    // The height at scale 1, so the result does not depend on the scale now applied.
    const float fullHeight = now.height / scale;
    // The lowest bottom edge of the elements above the panel's columns.
    float limit = std::numeric_limits<float>::infinity();
    for (const std::string& path : clearOf) {
        const engine::GameObject* above = engine::FindGameObject(path);
        if (!above || !above->activeInHierarchy()) continue;
        const engine::RectTransform* a = engine::RectTransform::Of(above);
        if (!a) continue;
        const engine::Rect e = a->GetWorldRect();
        // Elements entirely to one side of the panel, or whose bottom is below the panel's own,
        // set no limit.
        if (e.xMax() <= now.x || e.x >= now.xMax() || e.y < now.y) continue;
        limit = std::min(limit, e.y - margin * pixelsPerUnit);
    }
    // With the bottom at 0, a full height of 1000 and a limit of 800 this gives 0.8; a panel 400
    // units wide then moves right by 80.
    const float wanted = std::isfinite(limit) ? std::clamp((limit - now.y) / fullHeight, minimumScale, 1.0f) : 1.0f;
    if (std::abs(wanted - scale) < 1e-3f) return;
    r->SetLocalScale(wanted);
    r->SetAnchoredPosition(basePosition_ + glm::vec2(r->rect().width * (1.0f - wanted), 0.0f));
}
