// Selectables and the widgets built on them: button, slider, toggle, dropdown; and the scroll view.
#include <algorithm>
#include <cmath>

#include "platform/Content.h"
#include "platform/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiInternal.h"

namespace engine {

namespace {
// Registry of the enabled selectables, in the order they were enabled: OnEnable appends and
// OnDisable removes. It holds raw pointers, so a derived class that overrides either method must
// still call the Selectable version.
std::vector<Selectable*>& LiveSelectables() {
    static auto* v = new std::vector<Selectable*>();  // never destroyed, as the world
    return *v;
}
template <class T>
void Remove(std::vector<T*>& v, T* x) {
    // Takes out every occurrence and keeps the order of the rest; a pointer that is not in the
    // list changes nothing.
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
}
template <class F, class... A>
void Notify(const std::vector<F>& listeners, A... args) {
    // Runs over a copy, so a listener may add or remove listeners while it is being called; such
    // changes count from the next notification.
    const auto copy = listeners;
    for (const auto& f : copy)
        if (f) f(args...);
}
}  // namespace

namespace ui_detail {
// Only empties the registry. A selectable disabled afterwards is unaffected, since removing an
// absent pointer does nothing.
void ResetWidgetState() { LiveSelectables().clear(); }
}  // namespace ui_detail

// ---------------------------------------------------------------------------------------------------
// Selectable

bool Selectable::IsInteractable() const { return interactable && CanvasGroup::AllowsInteraction(gameObject()); }

// The order of the tests is the precedence. A held element stays Pressed even after the pointer
// has left it, and a selected one under the pointer shows as Selected, not Highlighted.
Selectable::State Selectable::currentState() const {
    if (!IsInteractable()) return State::Disabled;
    if (pointerDown_) return State::Pressed;
    if (EventSystem::currentSelectedGameObject() == gameObject()) return State::Selected;
    if (pointerInside_) return State::Highlighted;
    return State::Normal;
}

void Selectable::UpdateTint() {
    // With Transition::None the graphic keeps whatever tint it already has.
    if (transition != Transition::ColorTint) return;
    Graphic* g = targetGraphic.Get();
    if (!g) return;
    glm::vec4 c = colors.normalColor;
    switch (currentState()) {
        case State::Normal: c = colors.normalColor; break;
        case State::Highlighted: c = colors.highlightedColor; break;
        case State::Pressed: c = colors.pressedColor; break;
        case State::Selected: c = colors.selectedColor; break;
        case State::Disabled: c = colors.disabledColor; break;
    }
    // The multiplier scales all four components, alpha included: a disabled alpha of 0.5 with a
    // multiplier of 2 is passed on as 1.0.
    g->SetTint(c * colors.colorMultiplier);
}

const std::vector<Selectable*>& Selectable::All() { return LiveSelectables(); }

void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    if (IsInteractable()) EventSystem::SetSelectedGameObject(gameObject());
    // Recorded even when the element is not interactable. currentState tests that first, so it
    // still shows Disabled, and turns to Pressed if it becomes interactable while held.
    pointerDown_ = true;
    UpdateTint();
}
void Selectable::OnPointerUp(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    pointerDown_ = false;
    UpdateTint();
}
void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    UpdateTint();
}
void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    UpdateTint();
}

void Selectable::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v("interactable", interactable);
    v("transition", transition);
    v("colors", colors);
    v("targetGraphic", targetGraphic);
}

void Selectable::Awake() {
    // A graphic assigned beforehand wins; the one on the same object is only the fallback.
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
    if (!RectTransform::Of(gameObject())) gameObject()->AddComponent<RectTransform>();
    // Fetched again because the line above may have just added it.
    if (RectTransform* r = RectTransform::Of(gameObject())) r->InvalidateComponentCache();
}
void Selectable::OnEnable() {
    LiveSelectables().push_back(this);
    UpdateTint();
}
void Selectable::OnDisable() {
    Remove(LiveSelectables(), this);
    // The release and exit events may not reach a disabled element, so both flags are dropped
    // here; otherwise it could come back looking pressed or highlighted.
    pointerDown_ = false;
    pointerInside_ = false;
    if (Graphic* g = targetGraphic.Get(); g && transition == Transition::ColorTint) g->SetTint(colors.normalColor);
}

// ---------------------------------------------------------------------------------------------------
// Slider

float Slider::ClampValue(float v) const {
    // The limits may be given in either order: minValue 10 and maxValue 0 still mean the range 0
    // to 10. std::clamp requires lo not to exceed hi.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

// Clamped on reading as well, because the limits and wholeNumbers are public fields that can
// change after value_ was stored.
float Slider::value() const { return ClampValue(value_); }
void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

// Equal limits give 0 instead of a division by zero. Reversed limits work too: from 10 to 0, the
// value 2.5 gives (2.5 - 10) / (0 - 10) = 0.75.
float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0.0f;
    return std::clamp((value() - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}
// Maps the fraction back to a value, so 0.25 between 10 and 30 sets 15. Any rounding happens
// later, in ClampValue.
void Slider::SetNormalizedValue(float n) { SetValue(minValue + (maxValue - minValue) * std::clamp(n, 0.0f, 1.0f)); }

void Slider::Set(float v, bool notify) {
    const float nv = ClampValue(v);
    const bool changed = nv != value_;
    value_ = nv;
    // Runs even when the value is the same, so setting it again after a change of limits or
    // direction moves the fill and the handle to their new place.
    UpdateVisuals();
    // Comes last, so listeners already see the new value and visuals. A listener that sets the
    // same value again ends there, as nothing changed.
    if (changed && notify) Notify(onValueChanged, nv);
}

// Expresses the value purely through anchors. At 0.25 from left to right the fill spans x 0 to
// 0.25 and the handle sits at 0.25; from right to left the fill spans 0.75 to 1 and the handle
// sits at 0.75.
void Slider::UpdateVisuals() {
    const int axis = (direction == Direction::LeftToRight || direction == Direction::RightToLeft) ? 0 : 1;
    const bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    const float n = normalizedValue();
    if (RectTransform* f = fillRect.Get()) {
        glm::vec2 aMin(0.0f), aMax(1.0f);
        if (reverse)
            aMin[axis] = 1.0f - n;
        else
            aMax[axis] = n;
        f->SetAnchors(aMin, aMax);
    }
    if (RectTransform* h = handleRect.Get()) {
        glm::vec2 aMin(0.0f), aMax(1.0f);
        // Both anchors meet at one point along the axis, while across it they stay at 0 and 1.
        aMin[axis] = aMax[axis] = reverse ? 1.0f - n : n;
        h->SetAnchors(aMin, aMax);
    }
}

// Turns a screen point into a value by its place along the track. The point is converted to the
// track's own space, the one rect() is given in, so the two can be compared directly.
void Slider::SetFromPointer(glm::vec2 p) {
    RectTransform* track = nullptr;
    if (RectTransform* h = handleRect.Get()) track = h->parentRect();
    if (!track)
        if (RectTransform* f = fillRect.Get()) track = f->parentRect();
    if (!track) track = RectTransform::Of(gameObject());
    if (!track) return;
    const int axis = (direction == Direction::LeftToRight || direction == Direction::RightToLeft) ? 0 : 1;
    const bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    const Rect r = track->rect();
    const glm::vec2 local = track->ScreenToLocal(p);
    const float size = r.size()[axis];
    // A track without length has no position to measure; the value stays as it is and the division
    // below is avoided.
    if (size <= 0.0f) return;
    // For a track from -100 to 100, a local coordinate of 50 gives 150 / 200 = 0.75, or 0.25 when
    // reversed. Points beyond the ends count as the ends.
    float t = std::clamp((local[axis] - r.min()[axis]) / size, 0.0f, 1.0f);
    if (reverse) t = 1.0f - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& e) {
    // The base call handles selection and tint but reports nothing back, so button and
    // interactability are tested again below before the value moves.
    Selectable::OnPointerDown(e);
    if (e.button != PointerButton::Left || !IsInteractable()) return;
    SetFromPointer(e.position);
}
void Slider::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }
void Slider::OnDrag(PointerEventData& e) {
    // Tested on every drag event, so a slider that becomes non-interactable in the middle of a
    // drag stops following the pointer.
    if (e.button != PointerButton::Left || !IsInteractable()) return;
    SetFromPointer(e.position);
}

void Slider::Reflect(FieldVisitor& v) {
    Selectable::Reflect(v);
    v("fillRect", fillRect);
    v("handleRect", handleRect);
    v("direction", direction);
    v("minValue", minValue);
    v("maxValue", maxValue);
    v("wholeNumbers", wholeNumbers);
    // Visits the raw stored value, without clamping, redrawing or notifying; OnEnable clamps it
    // and updates the visuals.
    v("value", value_);
}
void Slider::OnEnable() {
    Selectable::OnEnable();
    // Brings a value loaded or left outside the limits back into range without calling listeners.
    value_ = ClampValue(value_);
    UpdateVisuals();
}

// ---------------------------------------------------------------------------------------------------
// Toggle and ToggleGroup

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(), [](Toggle* t) { return t->isOn(); });
}
void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    const bool old = allowSwitchOff;
    // Toggle::Set refuses to switch off the last toggle that is on unless this flag is set, so it
    // is raised for the loop and put back afterwards.
    allowSwitchOff = true;
    // A copy, because listeners called by Set may make toggles join or leave the group.
    const auto list = toggles_;
    for (Toggle* t : list) t->Set(false, sendCallback);
    allowSwitchOff = old;
}
void ToggleGroup::Add(Toggle* t) {
    // A toggle is listed once, however often it is added.
    if (std::find(toggles_.begin(), toggles_.end(), t) == toggles_.end()) toggles_.push_back(t);
}
// Needs the engine:: qualifier, since inside this class the plain name finds the member and not
// the helper template.
void ToggleGroup::Remove(Toggle* t) { engine::Remove(toggles_, t); }
// Switches off every other toggle that is on, writing isOn_ directly instead of going through
// Toggle::Set. When B replaces A, A's listeners hear false before B's hear true.
void ToggleGroup::NotifyOn(Toggle* on) {
    const auto list = toggles_;
    for (Toggle* t : list) {
        if (t == on || !t->isOn_) continue;
        t->isOn_ = false;
        t->UpdateGraphic();
        Notify(t->onValueChanged, false);
    }
}
void ToggleGroup::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v("allowSwitchOff", allowSwitchOff);
}
void ToggleGroup::OnDestroy() {
    // Members forget the group, so their later Set and OnDisable calls no longer reach it. Their
    // on/off states stay as they are.
    for (Toggle* t : toggles_) t->joined_.Reset();
    toggles_.clear();
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

// Shared path of both setters. Group rules apply only to a toggle that has joined a group and is
// active and enabled; otherwise the state is simply stored.
void Toggle::Set(bool on, bool notify) {
    // An unchanged state still refreshes the graphic, but listeners are not called.
    if (on == isOn_) {
        UpdateGraphic();
        return;
    }
    ToggleGroup* g = joined_.Get();
    if (g && isActiveAndEnabled()) {
        if (on) {
            // Set before NotifyOn, so the listeners of the toggles being switched off already find
            // this one on.
            isOn_ = true;
            g->NotifyOn(this);
        } else {
            bool otherOn = false;
            for (Toggle* t : g->toggles())
                if (t != this && t->isOn()) otherOn = true;
            // Leaves before the state, the graphic or the listeners are touched: clicking the only
            // toggle that is on in such a group has no effect.
            if (!g->allowSwitchOff && !otherOn) return;  // the group keeps one on
            isOn_ = false;
        }
    } else {
        isOn_ = on;
    }
    UpdateGraphic();
    // Passes the current isOn_, not the argument, because listeners run through NotifyOn may have
    // changed it in the meantime.
    if (notify) Notify(onValueChanged, isOn_);
}

void Toggle::UpdateGraphic() {
    if (Graphic* gr = graphic.Get()) gr->SetEnabled(isOn_);
}

// The wish is always stored in group, but joining waits until the toggle is active and enabled;
// OnEnable calls this again for that. joined_ holds the group actually joined.
void Toggle::SetGroup(ToggleGroup* g) {
    group = g;
    if (ToggleGroup* old = joined_.Get()) old->Remove(this);
    joined_.Reset();
    if (g && isActiveAndEnabled()) {
        g->Add(this);
        joined_ = g;
        // A toggle that joins while on switches the others off, so the last one to join wins: if A
        // and then B are enabled, both on, only B stays on.
        if (isOn_) g->NotifyOn(this);
    }
}

void Toggle::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerButton::Left || !isActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

void Toggle::Reflect(FieldVisitor& v) {
    Selectable::Reflect(v);
    v("graphic", graphic);
    v("group", group);
    v("isOn", isOn_);
}
void Toggle::OnEnable() {
    Selectable::OnEnable();
    // Joins before the graphic is updated. Both the state and the group may have come from
    // Reflect, which applies neither.
    SetGroup(group.Get());
    UpdateGraphic();
}
void Toggle::OnDisable() {
    Selectable::OnDisable();
    // Leaves the joined group but keeps the group field, so enabling the toggle again rejoins it.
    if (ToggleGroup* old = joined_.Get()) old->Remove(this);
    joined_.Reset();
}

// ---------------------------------------------------------------------------------------------------
// Dropdown

void Dropdown::SetValue(int v) {
    // The cast to int comes before the subtraction, so an empty list gives -1, raised to 0, and
    // not a wrapped unsigned number. With three options, 7 becomes 2.
    const int max = std::max(0, static_cast<int>(options.size()) - 1);
    v = std::clamp(v, 0, max);
    const bool changed = v != value_;
    value_ = v;
    RefreshShownValue();
    if (changed) Notify(onValueChanged, v);
}
void Dropdown::SetValueWithoutNotify(int v) {
    const int max = std::max(0, static_cast<int>(options.size()) - 1);
    value_ = std::clamp(v, 0, max);
    RefreshShownValue();
}
void Dropdown::RefreshShownValue() {
    // value_ can lie outside the list, for instance when there are no options; caption and image
    // are then set to empty strings.
    const bool has = value_ >= 0 && value_ < static_cast<int>(options.size());
    if (Text* t = captionText.Get()) t->SetText(has ? options[static_cast<size_t>(value_)].text : std::string());
    // The view refers to a temporary string that lives only until the end of this statement.
    if (Image* i = captionImage.Get()) i->SetSprite(std::string_view(has ? options[static_cast<size_t>(value_)].image : std::string()));
}
void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const auto& t : texts) options.push_back(OptionData{t, {}});
    // The chosen index is kept, but the caption may change: the first option added to an empty
    // list becomes the one shown at index 0.
    RefreshShownValue();
}
void Dropdown::ClearOptions() {
    options.clear();
    value_ = 0;
    RefreshShownValue();
}

bool Dropdown::IsExpanded() const { return static_cast<bool>(list_); }

// Builds the open list from new objects directly under the canvas: first a blocker covering it,
// then the list, a later sibling, with one button per option. Choosing an item or clicking the
// blocker calls Hide.
void Dropdown::Show() {
    if (IsExpanded() || !isActiveAndEnabled() || !IsInteractable()) return;
    RectTransform* self = RectTransform::Of(gameObject());
    Canvas* canvas = self ? self->canvas() : nullptr;
    if (!canvas) return;
    Transform* root = &canvas->transform();
    // Screen pixels, while itemHeight and width below are in the element's own units; scale
    // converts between them.
    const Rect own = self->GetWorldRect();
    const float scale = std::max(1e-6f, canvas->scaleFactor());
    const float itemHeight = self->rect().height;
    const float width = self->rect().width;
    // The listeners capture this reference instead of a bare pointer and test it, so a click after
    // the dropdown is gone does nothing.
    const Ref<Dropdown> me(this);

    GameObject* blocker = GameObject::Create("Blocker", root);
    auto* br = blocker->AddComponent<RectTransform>();
    br->SetAnchors({0, 0}, {1, 1});
    br->SetSizeDelta({0, 0});
    // Fully transparent: it is there to catch clicks outside the list, not to be seen.
    blocker->AddComponent<Image>()->color = glm::vec4(0.0f);
    blocker->AddComponent<Button>()->onClick.push_back([me] {
        if (Dropdown* d = me.Get()) d->Hide();
    });

    GameObject* list = GameObject::Create("Dropdown List", root);
    auto* lr = list->AddComponent<RectTransform>();
    const float listHeight = itemHeight * static_cast<float>(options.size());
    // Opens downwards only if the list ends above the bottom of the screen. With the lower edge at
    // 100 pixels, five items of 30 units at scale 2 need 300 pixels, so it opens upwards.
    const bool below = own.y - listHeight * scale >= 0.0f;
    lr->SetAnchors({0, 0}, {0, 0});
    // The pivot is the corner that touches the dropdown: the list's top left when it hangs below,
    // its bottom left when it stands above. SetPosition then places that corner on the matching
    // edge.
    lr->SetPivot(below ? glm::vec2(0, 1) : glm::vec2(0, 0));
    lr->SetSizeDelta({width, listHeight});
    list->AddComponent<Image>()->color = listColor;
    lr->SetPosition(below ? glm::vec2(own.x, own.y) : glm::vec2(own.x, own.yMax()));
    const int fontSize = itemFontSize > 0 ? itemFontSize : (captionText ? captionText->fontSize : 14);
    for (size_t i = 0; i < options.size(); ++i) {
        GameObject* item = GameObject::Create("Item " + std::to_string(i), &list->transform());
        auto* ir = item->AddComponent<RectTransform>();
        ir->SetAnchors({0, 1}, {1, 1});
        ir->SetPivot({0.5f, 1.0f});
        ir->SetSizeDelta({0, itemHeight});
        // Items hang from the top edge of the list: with a height of 30, item 2 starts 60 below
        // it.
        ir->SetAnchoredPosition({0, -itemHeight * static_cast<float>(i)});
        auto* img = item->AddComponent<Image>();
        // The list's own colour shows through the items; the chosen one is lit a little towards the text
        // colour, so that every label keeps the contrast of the text on the list.
        img->color = static_cast<int>(i) == value_ ? glm::vec4(glm::vec3(itemTextColor), 0.18f) : glm::vec4(0.0f);
        const int index = static_cast<int>(i);
        item->AddComponent<Button>()->onClick.push_back([me, index] {
            if (Dropdown* d = me.Get()) {
                // The value is set first, so its listeners run while the list is still open.
                // Choosing the current option only closes the list.
                d->SetValue(index);
                d->Hide();
            }
        });
        GameObject* label = GameObject::Create("Text", &item->transform());
        auto* tr = label->AddComponent<RectTransform>();
        tr->SetAnchors({0, 0}, {1, 1});
        tr->SetSizeDelta({-20, 0});
        auto* t = label->AddComponent<Text>();
        t->SetText(options[i].text);
        t->fontSize = fontSize;
        t->alignment = TextAnchor::MiddleLeft;
        t->color = itemTextColor;
        // Keeps the label out of pointer hits, so that a press on the text reaches the item's
        // button.
        t->raycastTarget = false;
    }
    // Stored only once everything is built; from here on IsExpanded is true and Show does nothing
    // until Hide resets it.
    list_ = list;
    blocker_ = blocker;
}

void Dropdown::Hide() {
    for (Ref<GameObject>* r : {&list_, &blocker_}) {
        if (GameObject* g = r->Get()) {
            // Deactivated first, so the object stops showing and taking input at once, whenever
            // its destruction takes effect.
            g->SetActive(false);
            Destroy(g);
        }
        r->Reset();
    }
}

void Dropdown::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerButton::Left || !IsInteractable()) return;
    Show();
}

void Dropdown::Reflect(FieldVisitor& v) {
    Selectable::Reflect(v);
    v("options", options);
    v("captionText", captionText);
    v("captionImage", captionImage);
    v("listColor", listColor);
    v("itemTextColor", itemTextColor);
    v("itemFontSize", itemFontSize);
    v("value", value_);
}
void Dropdown::OnEnable() {
    Selectable::OnEnable();
    RefreshShownValue();
}
void Dropdown::OnDisable() {
    Selectable::OnDisable();
    // The open list hangs under the canvas and not under this object, so it would stay on screen
    // if it were not closed here.
    Hide();
}

// ---------------------------------------------------------------------------------------------------
// ScrollRect

RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = viewport.Get()) return v;
    return RectTransform::Of(gameObject());
}

namespace {
Rect ToLocal(const RectTransform& space, const Rect& screen) {
    const glm::vec2 a = space.ScreenToLocal(screen.min()), b = space.ScreenToLocal(screen.max());
    // The corners are sorted again, because the conversion can swap them, for example under a
    // negative scale.
    return Rect::MinMax(glm::min(a, b), glm::max(a, b));
}
// The parent space of the content: its parent element's own space, offset so that anchoredPosition
// changes move the content by the same amount.
}  // namespace

// Gives both rectangles in the space of the content's parent, so that differences between them can
// be added to the content's anchoredPosition. Returns false when the content, the view or that
// parent is missing.
bool ScrollRect::Bounds(Rect& view, Rect& contentBounds) const {
    RectTransform* c = content.Get();
    RectTransform* v = viewRect();
    if (!c || !v) return false;
    RectTransform* space = c->parentRect();
    if (!space) return false;
    view = ToLocal(*space, v->GetWorldRect());
    contentBounds = ToLocal(*space, c->GetWorldRect());
    // Content smaller than the view counts as the view's size, grown around the content's pivot.
    const glm::vec2 pivot = c->pivot();
    for (int a = 0; a < 2; ++a) {
        const float excess = view.size()[a] - contentBounds.size()[a];
        // For a view 100 high and content 60 high the excess is 40. With pivot y 1 the rectangle
        // grows down by 40 and its top stays; with pivot y 0 it grows up.
        if (excess > 0.0f) {
            if (a == 0) {
                contentBounds.x -= excess * pivot.x;
                contentBounds.width = view.width;
            } else {
                contentBounds.y -= excess * pivot.y;
                contentBounds.height = view.height;
            }
        }
    }
    return true;
}

// Returns the correction to add to a planned movement delta so that the content still covers the
// view. Axes that do not scroll get 0, as does everything when movement is unrestricted.
glm::vec2 ScrollRect::ClampOffset(glm::vec2 delta) const {
    glm::vec2 offset(0.0f);
    if (movementType == MovementType::Unrestricted) return offset;
    Rect view, cb;
    if (!Bounds(view, cb)) return offset;
    const bool axes[2] = {horizontal, vertical};
    for (int a = 0; a < 2; ++a) {
        if (!axes[a]) continue;
        const float min = cb.min()[a] + delta[a], max = cb.max()[a] + delta[a];
        // With the view at 0 to 100 and content at 0 to 300, a move of 20 leaves a gap at the low
        // end and gives -20; a move of -250 ends at 50 and gives 50. The tolerance ignores
        // rounding noise.
        const float minOffset = view.min()[a] - min;
        const float maxOffset = view.max()[a] - max;
        if (minOffset < -0.001f)
            offset[a] = minOffset;
        else if (maxOffset > 0.001f)
            offset[a] = maxOffset;
    }
    return offset;
}

void ScrollRect::SetContentPosition(glm::vec2 p) {
    RectTransform* c = content.Get();
    if (!c) return;
    glm::vec2 ap = c->anchoredPosition();
    if (!horizontal) p.x = ap.x;
    if (!vertical) p.y = ap.y;
    // Without a real movement there is no notification, which also ends the recursion when a
    // listener sets the same position again.
    if (p == ap) return;
    c->SetAnchoredPosition(p);
    Notify(onValueChanged, normalizedPosition());
}

glm::vec2 ScrollRect::normalizedPosition() const {
    Rect view, cb;
    if (!Bounds(view, cb)) return glm::vec2(0.0f);
    glm::vec2 out;
    for (int a = 0; a < 2; ++a) {
        const float hidden = cb.size()[a] - view.size()[a];
        // Nothing is hidden on this axis, so there is no length to divide by; the result is just
        // one end or the other.
        if (hidden <= 0.001f)
            out[a] = view.min()[a] > cb.min()[a] + 0.001f ? 1.0f : 0.0f;
        else
            out[a] = (view.min()[a] - cb.min()[a]) / hidden;
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(glm::vec2 p) {
    Rect view, cb;
    RectTransform* c = content.Get();
    if (!c || !Bounds(view, cb)) return;
    glm::vec2 ap = c->anchoredPosition();
    for (int a = 0; a < 2; ++a) {
        const float hidden = cb.size()[a] - view.size()[a];
        // The inverse of normalizedPosition: 0.25 with 200 hidden units puts the content's low
        // edge 50 below the view's. The content then moves by the difference from its present
        // edge.
        const float contentMin = view.min()[a] - p[a] * std::max(0.0f, hidden);
        ap[a] += contentMin - cb.min()[a];
    }
    // Stops any glide, which would otherwise carry the content away from the requested position.
    velocity_ = glm::vec2(0.0f);
    const bool h = horizontal, v = vertical;
    // SetContentPosition ignores axes that do not scroll, so both are enabled for this one call
    // and restored after it.
    horizontal = vertical = true;
    SetContentPosition(ap);
    horizontal = h;
    vertical = v;
}
void ScrollRect::SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition({v, normalizedPosition().y}); }
void ScrollRect::SetVerticalNormalizedPosition(float v) { SetNormalizedPosition({normalizedPosition().x, v}); }

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
    if (e.button == PointerButton::Left) velocity_ = glm::vec2(0.0f);
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    RectTransform* c = content.Get();
    if (e.button != PointerButton::Left || !c || !isActiveAndEnabled()) return;
    dragging_ = true;
    pointerStart_ = e.position;
    contentStart_ = c->anchoredPosition();
    prevPosition_ = contentStart_;
    havePrev_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    RectTransform* c = content.Get();
    if (!dragging_ || !c) return;
    RectTransform* space = c->parentRect();
    if (!space) return;
    // Measured from the start of the drag, not from the previous event, so movement cut off at an
    // edge does not add up to a drift between pointer and content.
    const glm::vec2 local = space->ScreenToLocal(e.position) - space->ScreenToLocal(pointerStart_);
    glm::vec2 target = contentStart_ + local;
    if (!horizontal) target.x = c->anchoredPosition().x;
    if (!vertical) target.y = c->anchoredPosition().y;
    // ClampOffset expects a movement relative to the current position, hence the subtraction.
    target += ClampOffset(target - c->anchoredPosition());
    SetContentPosition(target);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    // velocity_ is kept, so LateUpdate can let the content glide on.
    dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
    RectTransform* c = content.Get();
    if (!c) return;
    glm::vec2 delta = e.scrollDelta;
    delta.y *= -1.0f;
    if (vertical && !horizontal) {
        // When only one axis scrolls, the stronger wheel component drives it: sideways 3 and
        // vertical 1 scroll vertically by 3.
        if (std::abs(delta.x) > std::abs(delta.y)) delta.y = delta.x;
        delta.x = 0.0f;
    }
    if (horizontal && !vertical) {
        if (std::abs(delta.y) > std::abs(delta.x)) delta.x = delta.y;
        delta.y = 0.0f;
    }
    glm::vec2 target = c->anchoredPosition() + delta * scrollSensitivity;
    target += ClampOffset(target - c->anchoredPosition());
    SetContentPosition(target);
}

// Does one of three things per frame: measures velocity during a drag, glides with inertia after
// it, or, at rest, corrects the position once something in the interface has changed.
void ScrollRect::LateUpdate() {
    RectTransform* c = content.Get();
    if (!c) return;
    const float dt = Time::deltaTime();
    const glm::vec2 ap = c->anchoredPosition();
    if (dragging_) {
        if (inertia && havePrev_ && dt > 0.0f) {
            const glm::vec2 v = (ap - prevPosition_) / dt;
            // Smooths the velocity over frames: at 0.02 s a fifth of the difference is taken in,
            // from 0.1 s on all of it.
            velocity_ = velocity_ + (v - velocity_) * std::min(1.0f, dt * 10.0f);
        }
    } else if (inertia && velocity_ != glm::vec2(0.0f) && dt > 0.0f) {
        glm::vec2 target = ap + velocity_ * dt;
        // The exponent makes the slowdown independent of the frame rate: a rate of 0.25 leaves
        // half the speed after half a second and a quarter after a second.
        velocity_ *= std::pow(decelerationRate, dt);
        if (std::abs(velocity_.x) < 1.0f) velocity_.x = 0.0f;
        if (std::abs(velocity_.y) < 1.0f) velocity_.y = 0.0f;
        const glm::vec2 fix = ClampOffset(target - ap);
        // Reaching an edge ends the glide on that axis only; the other goes on.
        if (fix.x != 0.0f) velocity_.x = 0.0f;
        if (fix.y != 0.0f) velocity_.y = 0.0f;
        SetContentPosition(target + fix);
    } else if (movementType != MovementType::Unrestricted && ui_detail::ChangeCount() != checkedChange_) {
        // Content or view changed size: keep the view inside the content.
        const glm::vec2 fix = ClampOffset(glm::vec2(0.0f));
        if (fix != glm::vec2(0.0f)) SetContentPosition(ap + fix);
        // Read again after the correction, whose own movement may have raised the count and would
        // otherwise trigger another check next frame.
        checkedChange_ = ui_detail::ChangeCount();
    }
    prevPosition_ = c->anchoredPosition();
    havePrev_ = true;
}

void ScrollRect::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v("content", content);
    v("viewport", viewport);
    v("horizontal", horizontal);
    v("vertical", vertical);
    v("movementType", movementType);
    v("inertia", inertia);
    v("decelerationRate", decelerationRate);
    v("scrollSensitivity", scrollSensitivity);
}

void ScrollRect::OnDisable() {
    // Drag and glide end here, so neither resumes when the component is enabled again.
    dragging_ = false;
    velocity_ = glm::vec2(0.0f);
}

VI_REGISTER_COMPONENT(Selectable);
VI_REGISTER_COMPONENT(Button);
VI_REGISTER_COMPONENT(Slider);
VI_REGISTER_COMPONENT(Toggle);
VI_REGISTER_COMPONENT(ToggleGroup);
VI_REGISTER_COMPONENT(Dropdown);
VI_REGISTER_COMPONENT(ScrollRect);

}  // namespace engine
