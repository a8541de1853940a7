/*
 * Switches a rectangle between two placements as the screen's proportions change. Awake saves the
 * original placement, and Apply, run on enabling and in each late update, writes a placement only
 * when the orientation differs from the one last applied.
 */
#include "ui/OrientationLayout.h"

#include "platform/Input.h"
#include "platform/ui/RectTransform.h"

void OrientationLayout::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("portraitAnchorMin", portraitAnchorMin);
    v("portraitAnchorMax", portraitAnchorMax);
    v("portraitPivot", portraitPivot);
    v("portraitAnchoredPosition", portraitAnchoredPosition);
    v("portraitSizeDelta", portraitSizeDelta);
}

void OrientationLayout::Awake() {
    const engine::RectTransform* r = engine::RectTransform::Of(gameObject());
    if (!r) return;
    landscape_ = {r->anchorMin(), r->anchorMax(), r->pivot(), r->anchoredPosition(), r->sizeDelta()};
    stored_ = true;
}

void OrientationLayout::Set(engine::RectTransform& r, const Placement& p) {
    r.SetAnchors(p.anchorMin, p.anchorMax);
    r.SetPivot(p.pivot);
    r.SetAnchoredPosition(p.anchoredPosition);
    r.SetSizeDelta(p.sizeDelta);
}

void OrientationLayout::Apply() {
    engine::RectTransform* r = engine::RectTransform::Of(gameObject());
    // Until Awake has saved the original placement there is nothing to return to, so nothing is
    // switched.
    if (!r || !stored_) return;
    // A square screen counts as landscape.
    const bool portrait = engine::Screen::height() > engine::Screen::width();
    if (portrait == portrait_) return;
    portrait_ = portrait;
    if (portrait)
        Set(*r, {portraitAnchorMin, portraitAnchorMax, portraitPivot, portraitAnchoredPosition, portraitSizeDelta});
    else
        Set(*r, landscape_);
}
