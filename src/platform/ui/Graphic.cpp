// Graphics (images), canvas groups and masks.
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Content.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"

namespace engine {

namespace {
// Shared by the Awake methods below. The cache is dropped even when the RectTransform already
// existed, because the group walk finds a CanvasGroup through it and must see one added later.
RectTransform* EnsureRectOn(Component* c) {
    RectTransform* r = RectTransform::Of(c->gameObject());
    if (!r) r = c->gameObject()->AddComponent<RectTransform>();
    r->InvalidateComponentCache();
    return r;
}
// The counterpart for destruction: it never adds a RectTransform to an object that is going away.
void InvalidateOn(Component* c) {
    if (RectTransform* r = RectTransform::Of(c->gameObject())) r->InvalidateComponentCache();
}
}  // namespace

// ---------------------------------------------------------------------------------------------------
// Graphic

RectTransform* Graphic::rectTransform() const { return RectTransform::Of(gameObject()); }

glm::vec4 Graphic::DrawColor() const {
    // The tint multiplies all four channels, the groups only alpha: alpha 0.8 with tint alpha 0.5
    // under a group of 0.5 draws at 0.2.
    glm::vec4 c = color * tint_;
    c.w *= CanvasGroup::EffectiveAlpha(gameObject());
    return c;
}

void Graphic::SetLayoutDirty() {
    if (RectTransform* r = rectTransform()) r->MarkLayoutDirty();
}

void Graphic::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v("color", color);
    v("raycastTarget", raycastTarget);
}

void Graphic::Awake() { EnsureRectOn(this); }
void Graphic::OnEnable() { SetLayoutDirty(); }
void Graphic::OnDisable() { SetLayoutDirty(); }

// ---------------------------------------------------------------------------------------------------
// Image

std::shared_ptr<const Sprite> Image::sprite() const {
    if (!loaded_) {
        // Set before the load and whatever its result, so a path that yields no sprite is not
        // tried again on each call. Giving another path clears it.
        loaded_ = true;
        sprite_ = spritePath_.empty() ? nullptr : Sprite::Load(spritePath_);
    }
    return sprite_;
}

void Image::SetSprite(std::shared_ptr<const Sprite> s) {
    // Must run before the move below empties s. Calling sprite() may load the current path first,
    // so the comparison is with the real sprite and not with a pending one.
    const bool changed = s != sprite() || (s ? s->path : std::string()) != spritePath_;
    sprite_ = std::move(s);
    spritePath_ = sprite_ ? sprite_->path : std::string();
    loaded_ = true;
    if (changed) SetLayoutDirty();
}

void Image::SetSprite(std::string_view resourcePath) {
    // An equal path is skipped only once loaded. Otherwise the old sprite stays in sprite_ until
    // the next sprite() call replaces it.
    if (loaded_ && resourcePath == spritePath_) return;
    spritePath_ = std::string(resourcePath);
    loaded_ = false;
    SetLayoutDirty();
}

float Image::preferredWidth() const {
    auto s = sprite();
    if (!s) return 0.0f;
    // A sliced or tiled image can stretch in the middle, so it asks only for its borders: 12 and
    // 12 give a width of 24, whatever the sprite's own width.
    if (type == Type::Sliced || type == Type::Tiled) return s->border.x + s->border.z;
    return static_cast<float>(s->width);
}

float Image::preferredHeight() const {
    auto s = sprite();
    if (!s) return 0.0f;
    if (type == Type::Sliced || type == Type::Tiled) return s->border.y + s->border.w;
    return static_cast<float>(s->height);
}

void Image::SetNativeSize() {
    auto s = sprite();
    RectTransform* r = rectTransform();
    if (!s || !r) return;
    // The anchors are brought together first, because the size delta equals the element's size
    // only when they coincide.
    r->SetAnchorMax(r->anchorMin());
    r->SetSizeDelta({static_cast<float>(s->width), static_cast<float>(s->height)});
}

namespace {

// A radial fill in the unit square, used by both FillTriangles and FillContains so that the drawn
// area and the tested area agree.
struct Radial {
    glm::vec2 center;
    float start;  // radians
    float total;  // radians of a full fill
    float sign;   // -1 clockwise, +1 counter-clockwise
};

glm::vec2 Dir(float a) { return {std::cos(a), std::sin(a)}; }

float Angle(glm::vec2 d) { return std::atan2(d.y, d.x); }

// Angle from a to b going in the sweep's direction, in [0, 2π).
float SweepOffset(float a, float b, float sign) {
    float d = (b - a) * sign;
    const float twoPi = glm::two_pi<float>();
    // fmod keeps the sign of its argument, hence the correction after it. From -π/2 to 0
    // clockwise, d is -π/2 and becomes 3π/2, the long way round.
    d = std::fmod(d, twoPi);
    if (d < 0.0f) d += twoPi;
    return d;
}

Radial RadialOf(Image::FillMethod m, int origin, bool clockwise) {
    const float sign = clockwise ? -1.0f : 1.0f;
    const float quarter = glm::half_pi<float>();
    Radial r{};
    r.sign = sign;
    // Out-of-range origins go to the nearest valid one here (7 acts as 3), while the horizontal
    // and vertical fills treat anything but 1 as 0.
    origin = std::clamp(origin, 0, 3);
    if (m == Image::FillMethod::Radial360) {
        static const glm::vec2 dirs[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};  // bottom, right, top, left
        r.center = {0.5f, 0.5f};
        r.start = Angle(dirs[origin]);
        r.total = glm::two_pi<float>();
    } else if (m == Image::FillMethod::Radial180) {
        static const glm::vec2 centers[4] = {{0.5f, 0.0f}, {0.0f, 0.5f}, {0.5f, 1.0f}, {1.0f, 0.5f}};
        static const glm::vec2 inward[4] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
        r.center = centers[origin];
        // The fan is centred on the inward direction, so it starts a quarter turn before it.
        // Bottom edge, clockwise: π/2 + π/2 = π, sweeping from left over the top to right.
        r.start = Angle(inward[origin]) - sign * quarter;
        r.total = glm::pi<float>();
    } else {
        static const glm::vec2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        static const glm::vec2 inward[4] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
        r.center = corners[origin];
        // Same idea with half a quarter: bottom-left, clockwise, starts at π/4 + π/4 = π/2, along
        // the left edge, and ends along the bottom.
        r.start = Angle(inward[origin]) - sign * quarter * 0.5f;
        r.total = quarter;
    }
    return r;
}

// Where a ray from c (inside or on the unit square) leaves it.
glm::vec2 ExitPoint(glm::vec2 c, glm::vec2 d) {
    float t = std::numeric_limits<float>::max();
    for (int a = 0; a < 2; ++a) {
        // Besides avoiding a division by zero, this drops rounding noise: cos(π/2) in float is
        // slightly negative, and from a centre on the left edge it would give a distance of 0 and
        // collapse the ray onto the centre.
        if (std::abs(d[a]) < 1e-6f) continue;
        const float edge = d[a] > 0.0f ? 1.0f : 0.0f;
        const float ta = (edge - c[a]) / d[a];
        if (ta >= 0.0f) t = std::min(t, ta);
    }
    if (t == std::numeric_limits<float>::max()) t = 0.0f;
    glm::vec2 p = c + d * t;
    return glm::clamp(p, glm::vec2(0.0f), glm::vec2(1.0f));
}

void Quad(std::vector<glm::vec2>& out, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 p[4] = {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}};
    out.insert(out.end(), {p[0], p[1], p[2], p[0], p[2], p[3]});
}

}  // namespace

// Radial fills become a fan around the centre whose rim is the start point, the square's corners
// passed by the sweep, and the end point. Radial360 from the bottom, clockwise, at 0.5: the rim is
// (0.5,0), (0,0), (0,1), (0.5,1), giving three triangles.
std::vector<glm::vec2> Image::FillTriangles() const {
    std::vector<glm::vec2> out;
    const float amount = std::clamp(fillAmount, 0.0f, 1.0f);
    if (type != Type::Filled) {
        Quad(out, {0, 0}, {1, 1});
        return out;
    }
    if (amount <= 0.0f) return out;
    switch (fillMethod) {
        case FillMethod::Horizontal:
            if (fillOrigin == 1)
                Quad(out, {1.0f - amount, 0.0f}, {1.0f, 1.0f});
            else
                Quad(out, {0.0f, 0.0f}, {amount, 1.0f});
            return out;
        case FillMethod::Vertical:
            if (fillOrigin == 1)
                Quad(out, {0.0f, 1.0f - amount}, {1.0f, 1.0f});
            else
                Quad(out, {0.0f, 0.0f}, {1.0f, amount});
            return out;
        default:
            break;
    }
    const Radial r = RadialOf(fillMethod, fillOrigin, fillClockwise);
    const float sweep = amount * r.total;
    std::vector<glm::vec2> boundary;
    boundary.push_back(ExitPoint(r.center, Dir(r.start)));
    static const glm::vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::vector<std::pair<float, glm::vec2>> inside;
    for (const glm::vec2& c : corners) {
        const glm::vec2 d = c - r.center;
        // With Radial90 the centre is itself a corner; it has no direction and must not join the
        // rim.
        if (glm::dot(d, d) < 1e-8f) continue;
        const float off = SweepOffset(r.start, Angle(d), r.sign);
        // Corners on the start or end ray are left out, since ExitPoint already supplies those
        // points and repeating them would add empty triangles.
        if (off > 1e-5f && off < sweep - 1e-5f) inside.emplace_back(off, c);
    }
    // The corners are listed counter-clockwise from the bottom left, which is seldom the order in
    // which the sweep meets them.
    std::sort(inside.begin(), inside.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [off, c] : inside) boundary.push_back(c);
    boundary.push_back(ExitPoint(r.center, Dir(r.start + r.sign * sweep)));
    // The winding follows the sweep, so clockwise fills give clockwise triangles, while Quad's are
    // counter-clockwise.
    for (size_t i = 0; i + 1 < boundary.size(); ++i) out.insert(out.end(), {r.center, boundary[i], boundary[i + 1]});
    return out;
}

// Tests the same shape as FillTriangles without building it. Radial90 from the bottom left,
// clockwise, at 0.5 sweeps π/4: (0.2, 0.8) lies 0.245 radians in and is covered, (0.8, 0.2) lies
// 1.326 in and is not.
bool Image::FillContains(glm::vec2 p) const {
    if (p.x < 0.0f || p.y < 0.0f || p.x > 1.0f || p.y > 1.0f) return false;
    const float amount = std::clamp(fillAmount, 0.0f, 1.0f);
    if (type != Type::Filled) return true;
    if (amount <= 0.0f) return false;
    switch (fillMethod) {
        case FillMethod::Horizontal:
            return fillOrigin == 1 ? p.x >= 1.0f - amount : p.x <= amount;
        case FillMethod::Vertical:
            return fillOrigin == 1 ? p.y >= 1.0f - amount : p.y <= amount;
        default:
            break;
    }
    const Radial r = RadialOf(fillMethod, fillOrigin, fillClockwise);
    const glm::vec2 d = p - r.center;
    // The angle is undefined at the centre, which belongs to any fill above zero.
    if (glm::dot(d, d) < 1e-10f) return true;
    return SweepOffset(r.start, Angle(d), r.sign) <= amount * r.total + 1e-5f;
}

void Image::Reflect(FieldVisitor& v) {
    Graphic::Reflect(v);
    const std::string before = spritePath_;
    v("sprite", spritePath_);
    // Only a changed path drops the loaded sprite, so a visitor that merely reads the fields costs
    // no reload.
    if (spritePath_ != before) loaded_ = false;
    // "type" names the component in content files, so the image's kind goes by another key.
    v("imageType", type);
    v("fillMethod", fillMethod);
    v("fillOrigin", fillOrigin);
    v("fillAmount", fillAmount);
    v("fillClockwise", fillClockwise);
    v("preserveAspect", preserveAspect);
}

// ---------------------------------------------------------------------------------------------------
// CanvasGroup

namespace {
// Visits enabled groups from go itself upwards until f returns false. Objects without a
// RectTransform are passed over, and a disabled group has no effect, not even through
// ignoreParentGroups.
template <class F>
void ForGroupsAbove(const GameObject* go, F&& f) {
    for (const GameObject* g = go; g; g = g->parentObject()) {
        RectTransform* r = RectTransform::Of(g);
        if (!r) continue;
        CanvasGroup* cg = r->canvasGroup();
        if (!cg || !cg->enabled()) continue;
        if (!f(*cg)) return;
        // Checked after f, so the group that cuts off its parents still counts itself.
        if (cg->ignoreParentGroups) return;
    }
}
}  // namespace

// The product of the alphas, 1 without groups: 0.5 inside 0.4 gives 0.2, or 0.5 if the inner group
// ignores its parents.
float CanvasGroup::EffectiveAlpha(const GameObject* go) {
    float a = 1.0f;
    ForGroupsAbove(go, [&](CanvasGroup& g) {
        a *= g.alpha;
        return true;
    });
    return a;
}

bool CanvasGroup::AllowsInteraction(const GameObject* go) {
    bool ok = true;
    ForGroupsAbove(go, [&](CanvasGroup& g) {
        if (!g.interactable) ok = false;
        // Returning ok ends the walk at the first group that refuses; without groups the answer is
        // yes.
        return ok;
    });
    return ok;
}

bool CanvasGroup::BlocksRaycasts(const GameObject* go) {
    bool ok = true;
    ForGroupsAbove(go, [&](CanvasGroup& g) {
        if (!g.blocksRaycasts) ok = false;
        return ok;
    });
    return ok;
}

void CanvasGroup::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v("alpha", alpha);
    v("interactable", interactable);
    v("blocksRaycasts", blocksRaycasts);
    v("ignoreParentGroups", ignoreParentGroups);
}
void CanvasGroup::Awake() { EnsureRectOn(this); }
void CanvasGroup::OnDestroy() { InvalidateOn(this); }

// ---------------------------------------------------------------------------------------------------
// Masks

void Mask::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v("showMaskGraphic", showMaskGraphic);
}
// Masks pair Awake and OnDestroy as CanvasGroup does, so the element's component cache is dropped
// both when a mask arrives and when it goes.
void Mask::Awake() { EnsureRectOn(this); }
void Mask::OnDestroy() { InvalidateOn(this); }
void RectMask2D::Awake() { EnsureRectOn(this); }
void RectMask2D::OnDestroy() { InvalidateOn(this); }

VI_REGISTER_COMPONENT(Image);
VI_REGISTER_COMPONENT(CanvasGroup);
VI_REGISTER_COMPONENT(Mask);
VI_REGISTER_COMPONENT(RectMask2D);

}  // namespace engine
