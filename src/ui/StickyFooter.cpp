/*
 * Each late update works out how far the row must rise to reach the view's bottom edge and adds
 * that to the position Awake stored.
 */
#include "ui/StickyFooter.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

void StickyFooter::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("viewport", viewport);
}

void StickyFooter::Awake() {
    if (const engine::RectTransform* r = engine::RectTransform::Of(gameObject())) basePosition_ = r->anchoredPosition();
}

void StickyFooter::LateUpdate() {
    engine::RectTransform* r = engine::RectTransform::Of(gameObject());
    const engine::RectTransform* view = viewport ? engine::RectTransform::Of(viewport.Get()) : nullptr;
    if (!r || !view || r->rect().height <= 0.0f) return;
    const engine::Rect now = r->GetWorldRect();
    const float pixelsPerUnit = now.height / r->rect().height;
    if (pixelsPerUnit <= 0.0f) return;
    // Taking off the present rise gives the bottom the row would have unraised. With the view's
    // bottom at 100 and the row held there by a rise of 50 units at 2 pixels each, this is 0 and
    // the rise comes out as 50 again, so the row holds still.
    const float ownBottom = now.y - raised_ * pixelsPerUnit;
    const float raised = std::max(0.0f, (view->GetWorldRect().y - ownBottom) / pixelsPerUnit);
    if (std::abs(raised - raised_) < 0.01f) return;
    raised_ = raised;
    r->SetAnchoredPosition(basePosition_ + glm::vec2(0.0f, raised_));
    // Its background hides the rows beneath it only while it is raised over them.
    if (engine::Image* background = gameObject()->GetComponent<engine::Image>()) background->SetEnabled(raised_ > 0.0f);
}
