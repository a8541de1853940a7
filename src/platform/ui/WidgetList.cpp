/*
 * Walks the object tree of each root canvas, keeps the elements that a pointer could operate at
 * that moment, and turns them into JSON for the `widgets` console command. Collect does the
 * filtering: it cuts an element's rectangle to the screen and its masks, names its kind from its
 * components, then raycasts at the centre of what is left to see whether a press would arrive.
 * ToJson reads current values through each entry's object pointer, so it must run while those
 * objects still exist; the command calls it directly on List's result.
 */
#include "platform/ui/WidgetList.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/Console.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace engine {
namespace {

// Rectangles that don't meet give a size of 0, not a negative one: spans 0..10 and 20..30 give x0
// = 20, x1 = 10 and width 0. VisibleRect's loop relies on this to stop.
Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

// The element's rectangle cut to the screen and to every mask above it.
Rect VisibleRect(const GameObject* go, const RectTransform& rt) {
    Rect r = Intersect(rt.GetWorldRect(), Rect(0.0f, 0.0f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())));
    // Starts at the parent, so a mask on the element itself doesn't cut it. Stops once the area is
    // empty, since further cuts can't bring any back.
    for (const GameObject* up = go->parentObject(); up && r.width > 0.0f && r.height > 0.0f; up = up->parentObject()) {
        const bool masks = (up->GetComponent<RectMask2D>() && up->GetComponent<RectMask2D>()->enabled()) ||
                           (up->GetComponent<Mask>() && up->GetComponent<Mask>()->enabled());
        if (!masks) continue;
        if (const RectTransform* m = RectTransform::Of(up)) r = Intersect(r, m->GetWorldRect());
    }
    return r;
}

std::string TextOf(const GameObject* go) {
    std::string out;
    go->VisitHierarchy(false, [&](const GameObject* g) {
        const Text* t = g->GetComponent<Text>();
        // Disabled and empty texts are passed over; with no other text found the result stays
        // empty.
        if (t && t->enabled() && !t->text.empty()) {
            out = t->text;
            return false;
        }
        return true;
    });
    return out;
}

// Whether a press at p reaches the widget on go (the topmost element there is it, inside it, or handled
// by it).
template <class Handler>
bool Reaches(GameObject* go, glm::vec2 p) {
    const RaycastResult hit = EventSystem::Raycast(p);
    GameObject* top = hit.gameObject.Get();
    if (!top) return false;
    // A hit on a child counts, so a label or icon drawn over its own button doesn't make the
    // button look covered.
    if (top == go || top->transform().IsChildOf(&go->transform())) return true;
    return EventSystem::GetEventHandler<Handler>(top) == go;
}

// Adds go before its children, which gives hierarchy order. An inactive object ends the walk for
// its whole subtree, while an active one that is no widget is still searched for widgets inside
// it.
void Collect(GameObject* go, std::vector<WidgetInfo>& out) {
    if (!go->activeInHierarchy()) return;
    if (const RectTransform* rt = RectTransform::Of(go)) {
        std::string kind;
        bool reaches = false;
        const Rect r = VisibleRect(go, *rt);
        // The centre of the visible part, not of the whole element: a row spanning x 0..100 that a
        // mask cuts to 0..40 is probed at x = 20.
        const glm::vec2 centre(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
        const bool shows = r.width >= 1.0f && r.height >= 1.0f;
        if (shows) {
            // A Selectable that is disabled or not interactable falls through to the ScrollRect
            // test, so a scroll view on the same object can still be listed.
            if (const auto* s = go->GetComponent<Selectable>(); s && s->isActiveAndEnabled() && s->IsInteractable()) {
                kind = dynamic_cast<const Slider*>(s) ? "slider"
                       : dynamic_cast<const Toggle*>(s) ? "toggle"
                       : dynamic_cast<const Dropdown*>(s) ? "dropdown"
                       : dynamic_cast<const Button*>(s) ? "button"
                                                         : "selectable";
                reaches = Reaches<IPointerDownHandler>(go, centre);
            } else if (const auto* scroll = go->GetComponent<ScrollRect>(); scroll && scroll->isActiveAndEnabled()) {
                kind = "scroll";
                reaches = Reaches<IBeginDragHandler>(go, centre);
            }
        }
        if (!kind.empty() && reaches) out.push_back({go, go->transform().Path(), kind, TextOf(go), r});
    }
    for (int i = 0; i < go->childObjectCount(); ++i) Collect(go->childObject(i), out);
}

// Works in double so that the JSON shows few digits: 12.34 becomes 123.4, then 123, then 12.3.
double Round1(float v) { return std::round(static_cast<double>(v) * 10.0) / 10.0; }

void WidgetsCommand(const std::vector<std::string>& args, ConsoleContext& ctx) {
    Console::ExpectArgs(args, 0, 0, "widgets");
    ctx.Print(Widgets::ToJson(Widgets::List()).dump());
}

// The initializer runs during static initialization, which registers the command without a call
// from elsewhere. The bool only gives the lambda a variable to initialize.
const bool g_registered = [] {
    Console::Register("widgets", "widgets",
                      "the interface a player can operate now, as one line of JSON: every visible, interactable "
                      "button, slider, toggle, dropdown and scroll view with its path (for press), kind, text and "
                      "rect [x, y, width, height] in the pixels tap takes",
                      WidgetsCommand);
    return true;
}();

}  // namespace

namespace Widgets {

std::vector<WidgetInfo> List() {
    std::vector<WidgetInfo> out;
    for (Canvas* canvas : Canvas::RootsInDrawOrder()) Collect(canvas->gameObject(), out);
    return out;
}

nlohmann::ordered_json ToJson(const std::vector<WidgetInfo>& widgets) {
    // ordered_json keeps keys in insertion order, so path, kind, text and rect come first and the
    // extra values of a widget follow.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const WidgetInfo& w : widgets) {
        nlohmann::ordered_json j = {
            {"path", w.path},
            {"kind", w.kind},
            {"text", w.text},
            {"rect", {Round1(w.rect.x), Round1(w.rect.y), Round1(w.rect.width), Round1(w.rect.height)}},
        };
        if (const auto* s = w.object->GetComponent<Slider>()) {
            j["value"] = s->value();
            j["min"] = s->minValue;
            j["max"] = s->maxValue;
        } else if (const auto* t = w.object->GetComponent<Toggle>()) {
            j["isOn"] = t->isOn();
        } else if (const auto* scroll = w.object->GetComponent<ScrollRect>()) {
            const glm::vec2 p = scroll->normalizedPosition();
            j["position"] = {Round1(p.x), std::round(p.y * 1000.0f) / 1000.0f};
        }
        list.push_back(std::move(j));
    }
    return list;
}

}  // namespace Widgets
}  // namespace engine
