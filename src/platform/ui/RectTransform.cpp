// Rect transforms and the layout engine: dirty marks, the three layout passes, layout components.
//
// Sections:
//   Layout state and frames
//   Layout inputs (min, preferred, flexible) per axis
//   Group arrangement
//   The passes
//   RectTransform
//   Layout components
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/Content.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Mask.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiInternal.h"

namespace engine {

using ui_detail::LayoutAccess;

// ---------------------------------------------------------------------------------------------------
// Layout state and frames

namespace ui_detail {
namespace {

// Remembered answer of RectTransform::Of for one object slot. It holds while the slot's generation
// and the object's component count are both unchanged; otherwise the components are searched
// again. An unset rt is an answer too: the object has no RectTransform.
struct SlotEntry {
    uint32_t goGeneration = 0;
    size_t componentCount = 0;
    Ref<RectTransform> rt;
};

// State shared by the whole layout engine. MarkDirty and MarkAllDirty fill the queue and flags,
// UpdateLayout empties them, and the stamps tell which memos and placements belong to the current
// run.
struct LayoutState {
    std::vector<Ref<RectTransform>> dirtyRoots;
    bool anyDirty = false;
    bool allDirty = true;
    // Differs from Screen::version() until the first UpdateLayout copies the version in, so
    // AnyDirty reports stale layout at the start even though anyDirty is false.
    unsigned long long screenVersion = ~0ull;
    // NewStamp increments before it returns, so the first stamp is 1 and a laidOut value of 0 can
    // stand for "not placed yet".
    uint64_t stamp = 0;
    // Goes up with each mark, each run and each reset, so readers should compare it for equality
    // with the value they saw last and read nothing into the size of the step.
    uint64_t changes = 1;
    unsigned long long passes = 0;
    // Set while UpdateLayout runs. A nested call, for example from a getter used during the
    // passes, then returns at once instead of starting a second run over half-written sizes.
    bool running = false;
    std::vector<SlotEntry> bySlot;
};

// A function-local static is built at the first call, so code that runs during static
// initialisation can use the state too.
LayoutState& L() {
    static LayoutState s;
    return s;
}

// Coordinate space handed from an element to its children. The rectangle is relative to the pivot,
// origin is the pivot's place on the screen, and scale and rotation (degrees) are accumulated from
// the elements above.
struct Frame {
    Rect rect;  // own space of the parent
    glm::vec2 origin{0.0f};
    glm::vec2 scale{1.0f};
    float rotation = 0.0f;
};

// Turns counter-clockwise with y up: (1, 0) by 90 degrees becomes (0, 1). The early return gives
// unrotated elements their exact input back, with no rounding from sine and cosine.
glm::vec2 Rotate(glm::vec2 v, float degrees) {
    if (degrees == 0.0f) return v;
    const float r = glm::radians(degrees);
    const float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Tells whether p's own layout depends on its children or decides theirs. MarkDirty climbs through
// such elements, and EnsureFresh checks sibling order only below them. Components that are
// switched off do not count.
bool DrivesChildren(RectTransform* p) {
    const auto& c = p->cached();
    LayoutGroup* g = c.layoutGroup.Get();
    ContentSizeFitter* f = c.fitter.Get();
    return (g && g->isActiveAndEnabled()) || (f && f->isActiveAndEnabled());
}

// Number of objects above go, 0 for one at the top. UpdateLayout sorts by it so that ancestors are
// laid out before their descendants.
int Depth(const GameObject* go) {
    int d = 0;
    for (const GameObject* p = go->parentObject(); p; p = p->parentObject()) ++d;
    return d;
}

// The frame a root element is placed in: the screen for a root canvas (and for elements outside any
// canvas, at one pixel per unit).
Frame ScreenFrame(float scale) {
    // scale is pixels per unit, so a screen 1920 pixels wide at scale 2 gives a rectangle 960
    // units wide. It must not be 0, as the screen size is divided by it.
    Frame f;
    const float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
    f.rect = Rect(0.0f, 0.0f, sw / scale, sh / scale);
    f.origin = glm::vec2(0.0f);
    f.scale = glm::vec2(scale);
    return f;
}

// Rebuilds the frame from what PlacePass stored, so r must have been placed already. LayoutSubtree
// makes sure of that by climbing past unplaced parents first.
Frame FrameOf(RectTransform& r) {
    Frame f;
    f.rect = LayoutAccess::rect(r);
    f.origin = LayoutAccess::origin(r);
    f.scale = LayoutAccess::scale(r);
    f.rotation = LayoutAccess::rotation(r);
    return f;
}

// ---------------------------------------------------------------------------------------------------
// Layout inputs (min, preferred, flexible) per axis

struct Sizes {
    float min = 0.0f, preferred = 0.0f, flexible = 0.0f;
};

// The children a group places, computed once per pass.
const std::vector<RectTransform*>& LayoutChildren(RectTransform* rt, uint64_t stamp) {
    // The list lives in the element and is reused while the stamp stays the same, so both axes and
    // the repeated size queries of one run see the same children. A call with another stamp
    // rewrites it in place, so do not keep the reference.
    std::vector<RectTransform*>& out = LayoutAccess::layoutChildren(*rt);
    if (LayoutAccess::childrenStamp(*rt) == stamp) return out;
    LayoutAccess::childrenStamp(*rt) = stamp;
    out.clear();
    GameObject* go = rt->gameObject();
    const int n = go->childObjectCount();
    for (int i = 0; i < n; ++i) {
        GameObject* ch = go->childObject(i);
        if (!ch->activeInHierarchy() || ch->IsBeingDestroyed()) continue;
        RectTransform* c = RectTransform::Of(ch);
        // An object without a RectTransform is passed over, and its descendants are not taken in
        // its place: a group looks at direct children only.
        if (!c) continue;
        // enabled() is enough here, because children that are not active in the hierarchy were
        // skipped above.
        if (LayoutElement* e = c->cached().element.Get(); e && e->enabled() && e->ignoreLayout) continue;
        out.push_back(c);
    }
    return out;
}

// sizeDelta equals the size only when both anchors coincide along the axis. SetChildAlongAxis puts
// them together for children that a group has placed.
float ChildSizeAlong(RectTransform* c, int axis) { return LayoutAccess::sizeDelta(*c)[axis]; }

// What a group reckons with for one child. A child whose size the group does not control counts as
// rigid, with its present size as both minimum and preferred; forceExpand then lifts the flexible
// share to at least 1 in either case.
void ChildSizes(RectTransform* c, int axis, bool control, bool forceExpand, uint64_t stamp, Sizes& s) {
    if (!control) {
        s.min = ChildSizeAlong(c, axis);
        s.preferred = s.min;
        s.flexible = 0.0f;
    } else {
        float in[3];
        // This is where the bottom-up recursion happens: if the child has a group of its own,
        // LayoutInputs totals that group's children in turn.
        LayoutInputs(c, axis, stamp, in);
        s.min = in[0];
        s.preferred = in[1];
        s.flexible = in[2];
    }
    if (forceExpand) s.flexible = std::max(s.flexible, 1.0f);
}

// Totals of a horizontal or vertical group along an axis.
Sizes GroupTotals(HorizontalOrVerticalLayoutGroup& g, RectTransform* rt, int axis, uint64_t stamp,
                  const std::vector<RectTransform*>& children) {
    const float padding = static_cast<float>(axis == 0 ? g.padding.horizontal() : g.padding.vertical());
    const bool control = axis == 0 ? g.childControlWidth : g.childControlHeight;
    const bool expand = axis == 0 ? g.childForceExpandWidth : g.childForceExpandHeight;
    // True when the axis runs across the direction of stacking: a vertical group on axis 0 gives
    // true ^ false, a horizontal one on axis 1 gives false ^ true. Both are true, while the
    // stacking axis itself gives false.
    const bool alongOther = g.isVertical() ^ (axis == 1);
    // Padding is counted once here as the starting value, so an empty group still asks for its
    // padding.
    Sizes t{padding, padding, 0.0f};
    for (RectTransform* c : children) {
        Sizes s;
        ChildSizes(c, axis, control, expand, stamp, s);
        if (alongOther) {
            // Across the stacking direction the children lie side by side over the same span, so
            // the largest one decides.
            t.min = std::max(s.min + padding, t.min);
            t.preferred = std::max(s.preferred + padding, t.preferred);
            t.flexible = std::max(s.flexible, t.flexible);
        } else {
            // Along the stacking direction sizes add up. Preferred sizes 50 and 70 with spacing 10
            // and total padding 8 give 8 + 60 + 80 = 148, less the last spacing 138.
            t.min += s.min + g.spacing;
            t.preferred += s.preferred + g.spacing;
            t.flexible += s.flexible;
        }
    }
    // The loop added a gap after every child, but n children have n - 1 gaps. With no children
    // nothing was added, so nothing may be taken off.
    if (!alongOther && !children.empty()) {
        t.min -= g.spacing;
        t.preferred -= g.spacing;
    }
    // Keeps preferred at or above min, which ArrangeHV relies on when it interpolates between the
    // two totals.
    t.preferred = std::max(t.min, t.preferred);
    (void)rt;
    return t;
}

// Integer division rounded up: 7 children in rows of 3 give (7 + 2) / 3 = 3 rows. A divisor of 0
// or less yields 0 instead of dividing.
int CeilDiv(int a, int b) { return b <= 0 ? 0 : (a + b - 1) / b; }

// A fixed-column grid that fits its width: the asked columns while each keeps minCellWidth, else fewer
// (at least one); the cells no wider than cellSize.x nor than their share of the width.
struct FittedColumns {
    int columns;
    float cellWidth;
};
// Takes columns away until each share is wide enough. Width 320, padding 20, spacing 10, 3 columns
// asked, cellSize.x 100 and minCellWidth 95: three columns get (300 - 20) / 3 = 93.3, too narrow;
// two get 145, so the result is 2 columns of 100.
FittedColumns FitColumns(const GridLayoutGroup& g, float width) {
    const float avail = width - static_cast<float>(g.padding.horizontal());
    // At least one column, since the share is divided by the column count.
    int columns = std::max(1, g.constraintCount);
    // Width of one cell when n cells and the n - 1 gaps between them fill the available width. The
    // loop compares it with the smaller of minCellWidth and cellSize.x, since cells never grow
    // past cellSize.x, and the 0.001 keeps rounding from costing a column.
    const auto share = [&](int n) { return (avail - g.spacing.x * static_cast<float>(n - 1)) / static_cast<float>(n); };
    while (columns > 1 && share(columns) < std::min(g.minCellWidth, g.cellSize.x) - 0.001f) --columns;
    // When padding and gaps leave no room the share is negative, and the cells then get width 0.
    return {columns, std::max(0.0f, std::min(g.cellSize.x, share(columns)))};
}
// fitWidth has an effect only together with FixedColumnCount; under the other constraints it is
// ignored.
bool FitsWidth(const GridLayoutGroup& g) { return g.fitWidth && g.constraint == GridLayoutGroup::Constraint::FixedColumnCount; }

// Sizes a grid from the number of children and cellSize alone; what the children ask for plays no
// part. The horizontal call works without knowing the width, while the vertical call derives the
// rows from the width already stored.
Sizes GridTotals(GridLayoutGroup& g, RectTransform* rt, int axis, const std::vector<RectTransform*>& children) {
    const int count = static_cast<int>(children.size());
    Sizes t;
    if (axis == 0) {
        int minColumns = 1, preferredColumns = 1;
        if (g.constraint == GridLayoutGroup::Constraint::FixedColumnCount) {
            minColumns = preferredColumns = std::max(1, g.constraintCount);
        } else if (g.constraint == GridLayoutGroup::Constraint::FixedRowCount) {
            minColumns = preferredColumns = CeilDiv(count, std::max(1, g.constraintCount));
        } else {
            minColumns = 1;
            // With no fixed count the preferred shape is close to a square: 10 children give
            // ceil(3.16) = 4 columns. The minimum stays at a single column.
            preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
        }
        const float pad = static_cast<float>(g.padding.horizontal());
        // Each column is counted with a gap and the surplus gap is removed at the end. A grid that
        // fits its width asks for no more than its padding as minimum, because its cells can
        // shrink and its columns can drop.
        t.min = FitsWidth(g) ? pad : pad + (g.cellSize.x + g.spacing.x) * static_cast<float>(minColumns) - g.spacing.x;
        t.preferred = pad + (g.cellSize.x + g.spacing.x) * static_cast<float>(preferredColumns) - g.spacing.x;
    } else {
        int minRows = 1;
        if (FitsWidth(g)) {
            // Must use the same FitColumns result as ArrangeGrid, so the height asked for matches
            // the rows that are really filled.
            minRows = CeilDiv(count, FitColumns(g, LayoutAccess::size(*rt, 0)).columns);
        } else if (g.constraint == GridLayoutGroup::Constraint::FixedColumnCount) {
            minRows = CeilDiv(count, std::max(1, g.constraintCount));
        } else if (g.constraint == GridLayoutGroup::Constraint::FixedRowCount) {
            minRows = std::max(1, g.constraintCount);
        } else {
            // Needs the width from the horizontal pass, which is why the vertical size can only be
            // asked for after it.
            const float width = LayoutAccess::size(*rt, 0);
            const float step = g.cellSize.x + g.spacing.x;
            // One gap is added to the width because n cells have n - 1 gaps: cells of 100 with
            // spacing 10 in a width of 320 give 330 / 110 = 3 columns. The 0.001 keeps such an
            // exact fit from being rounded down to 2.
            const int cellCountX =
                step <= 0.0f ? std::numeric_limits<int>::max()
                             : std::max(1, static_cast<int>(std::floor(
                                               (width - static_cast<float>(g.padding.horizontal()) + g.spacing.x + 0.001f) / step)));
            minRows = CeilDiv(count, cellCountX);
        }
        const float pad = static_cast<float>(g.padding.vertical());
        // The number of rows is settled by now, so minimum and preferred height are the same.
        t.min = t.preferred = pad + (g.cellSize.y + g.spacing.y) * static_cast<float>(minRows) - g.spacing.y;
    }
    // Without children a count can be 0, and the formula then leaves padding minus one gap:
    // padding 0 and spacing 5 would give -5.
    t.min = std::max(0.0f, t.min);
    t.preferred = std::max(t.min, t.preferred);
    return t;
}

// Picks the calculation by the kind tag instead of a dynamic_cast. The casts are valid because the
// constructors of the two group types set the tag, so a class that sets a kind must derive from
// the type it names.
Sizes GroupInputs(LayoutGroup& g, RectTransform* rt, int axis, uint64_t stamp) {
    const std::vector<RectTransform*>& children = LayoutChildren(rt, stamp);
    if (g.kind() == LayoutGroup::Kind::HorizontalOrVertical)
        return GroupTotals(static_cast<HorizontalOrVerticalLayoutGroup&>(g), rt, axis, stamp, children);
    if (g.kind() == LayoutGroup::Kind::Grid) return GridTotals(static_cast<GridLayoutGroup&>(g), rt, axis, children);
    // A group of another kind has no arrangement here and asks only for its padding.
    return Sizes{static_cast<float>(axis == 0 ? g.padding.horizontal() : g.padding.vertical()),
                 static_cast<float>(axis == 0 ? g.padding.horizontal() : g.padding.vertical()), 0.0f};
}

// ---------------------------------------------------------------------------------------------------
// Group arrangement

float AlignmentOnAxis(TextAnchor a, int axis) { return axis == 0 ? AnchorX(a) : AnchorYFromTop(a); }

// Distance from the left or top edge at which the content begins. Size 200, padding 10 left and 30
// right, content 100: the surplus is 60, and an alignment of 0.5 gives 10 + 30 = 40. With content
// too large the surplus is negative, so a centred block sticks out on both sides.
float StartOffset(LayoutGroup& g, RectTransform* rt, int axis, float requiredWithoutPadding) {
    const float required = requiredWithoutPadding + static_cast<float>(axis == 0 ? g.padding.horizontal() : g.padding.vertical());
    const float available = LayoutAccess::size(*rt, axis);
    const float surplus = available - required;
    return static_cast<float>(axis == 0 ? g.padding.left : g.padding.top) + surplus * AlignmentOnAxis(g.childAlignment, axis);
}

// Places one child with pos measured from the parent's left or top edge to the child's near edge.
// It writes the fields directly and not through the setters, which would mark the layout dirty
// from within the run. With setSize false, size is ignored and the child's present size is used.
void SetChildAlongAxis(RectTransform* c, int axis, float pos, float size, bool setSize) {
    // Both anchors go to the same corner whichever axis is handled, so that sizeDelta is the
    // child's plain size from here on.
    LayoutAccess::anchorMin(*c) = glm::vec2(0.0f, 1.0f);
    LayoutAccess::anchorMax(*c) = glm::vec2(0.0f, 1.0f);
    glm::vec2& sd = LayoutAccess::sizeDelta(*c);
    if (setSize) sd[axis] = size;
    const glm::vec2 pivot = LayoutAccess::pivot(*c);
    glm::vec2& ap = LayoutAccess::anchoredPosition(*c);
    // anchoredPosition refers to the pivot, so the part of the size before the pivot is added.
    // With pos 20 and pivot 0.5, a width of 100 gives x = 70 and a height of 40 gives y = -40,
    // negative because y points up while pos counts downwards.
    if (axis == 0)
        ap.x = pos + sd.x * pivot.x;
    else
        ap.y = -pos - sd.y * (1.0f - pivot.y);
}

// Places the children along one axis. Across the stacking direction each child is sized and
// aligned by itself; along it the children share the group's size and follow one another.
void ArrangeHV(HorizontalOrVerticalLayoutGroup& g, RectTransform* rt, int axis, uint64_t stamp) {
    // Reversal works on a copy, because the list from LayoutChildren is kept in the element and
    // used again within the same run.
    std::vector<RectTransform*> reversed;
    const std::vector<RectTransform*>* list = &LayoutChildren(rt, stamp);
    if (g.reverseArrangement) {
        reversed.assign(list->rbegin(), list->rend());
        list = &reversed;
    }
    const std::vector<RectTransform*>& children = *list;
    const float size = LayoutAccess::size(*rt, axis);
    const bool control = axis == 0 ? g.childControlWidth : g.childControlHeight;
    const bool expand = axis == 0 ? g.childForceExpandWidth : g.childForceExpandHeight;
    const float alignment = AlignmentOnAxis(g.childAlignment, axis);
    const bool alongOther = g.isVertical() ^ (axis == 1);
    const float padding = static_cast<float>(axis == 0 ? g.padding.horizontal() : g.padding.vertical());
    if (alongOther) {
        const float inner = size - padding;
        for (RectTransform* c : children) {
            Sizes s;
            ChildSizes(c, axis, control, expand, stamp, s);
            // A flexible child takes the whole inner size, another stops at its preferred size.
            // With size 200, inner 180, minimum 50 and preferred 120 the result is 180 or 120.
            const float required = std::clamp(inner, s.min, s.flexible > 0.0f ? size : s.preferred);
            const float start = StartOffset(g, rt, axis, required);
            if (control) {
                SetChildAlongAxis(c, axis, start, required, true);
            } else {
                // The child keeps its own size and is aligned within the space reckoned for it: a
                // child of 100 in 180 with alignment 0.5 moves by 40. Without force expand the two
                // sizes are equal, the offset is 0, and StartOffset alone aligns it.
                const float offsetInCell = (required - ChildSizeAlong(c, axis)) * alignment;
                SetChildAlongAxis(c, axis, start + offsetInCell, 0.0f, false);
            }
        }
        return;
    }
    const Sizes totals = GroupTotals(g, rt, axis, stamp, children);
    float pos = static_cast<float>(axis == 0 ? g.padding.left : g.padding.top);
    float flexMultiplier = 0.0f;
    // Only space beyond the preferred total is handed out by flexible share. With less than that,
    // the children are squeezed between minimum and preferred below.
    const float surplus = size - totals.preferred;
    if (surplus > 0.0f) {
        // With no flexible child the whole run is aligned as one block. Otherwise the surplus is
        // divided: 60 units over flexible sizes 1 and 2 give a multiplier of 20, so the children
        // grow by 20 and 40. StartOffset adds the padding itself, hence the subtraction.
        if (totals.flexible == 0.0f)
            pos = StartOffset(g, rt, axis, totals.preferred - padding);
        else if (totals.flexible > 0.0f)
            flexMultiplier = surplus / totals.flexible;
    }
    // How far all children are moved from minimum towards preferred: totals of 100 and 200 in a
    // size of 150 give 0.5, so each child gets half of its own range. With equal totals there is
    // no range, and the test avoids dividing by zero.
    float minMaxLerp = 0.0f;
    if (totals.min != totals.preferred)
        minMaxLerp = std::clamp((size - totals.min) / (totals.preferred - totals.min), 0.0f, 1.0f);
    for (RectTransform* c : children) {
        Sizes s;
        ChildSizes(c, axis, control, expand, stamp, s);
        float childSize = s.min + (s.preferred - s.min) * minMaxLerp;
        childSize += s.flexible * flexMultiplier;
        if (control) {
            SetChildAlongAxis(c, axis, pos, childSize, true);
        } else {
            // The group moves the child inside its slot but leaves its size alone. The slot is
            // larger than the child only where force expand gave it a share of the surplus.
            const float offsetInCell = (childSize - ChildSizeAlong(c, axis)) * alignment;
            SetChildAlongAxis(c, axis, pos + offsetInCell, 0.0f, false);
        }
        // Advances by the slot, not by the child's own size, so a child that does not fill its
        // slot leaves the following ones in place.
        pos += childSize + g.spacing;
    }
}

// Places grid children. The horizontal call only sets widths, so that the children's own
// horizontal pass can go on; the vertical call chooses the columns and rows and writes position
// and size on both axes.
void ArrangeGrid(GridLayoutGroup& g, RectTransform* rt, int axis, uint64_t stamp) {
    const std::vector<RectTransform*>& children = LayoutChildren(rt, stamp);
    const int count = static_cast<int>(children.size());
    // For a grid that does not fit its width only the cellWidth of this value is used; the column
    // count is worked out below by constraint.
    const FittedColumns fitted =
        FitsWidth(g) ? FitColumns(g, LayoutAccess::size(*rt, 0)) : FittedColumns{std::max(1, g.constraintCount), g.cellSize.x};
    const float cellWidth = fitted.cellWidth;
    if (axis == 0) {
        // Widths only: positions need the height, known in the vertical pass.
        for (RectTransform* c : children) SetChildAlongAxis(c, 0, 0.0f, cellWidth, true);
        return;
    }
    const float width = LayoutAccess::size(*rt, 0), height = LayoutAccess::size(*rt, 1);
    int cellCountX = 1, cellCountY = 1;
    if (FitsWidth(g)) {
        cellCountX = fitted.columns;
        // The row count stays 1 when the children fit in a single row, and also when there are
        // none.
        if (count > cellCountX) cellCountY = CeilDiv(count, cellCountX);
    } else if (g.constraint == GridLayoutGroup::Constraint::FixedColumnCount) {
        cellCountX = std::max(1, g.constraintCount);
        if (count > cellCountX) cellCountY = CeilDiv(count, cellCountX);
    } else if (g.constraint == GridLayoutGroup::Constraint::FixedRowCount) {
        cellCountY = std::max(1, g.constraintCount);
        if (count > cellCountY) cellCountX = CeilDiv(count, cellCountY);
    } else {
        // The column formula has to stay the same as the one in GridTotals, or the height the grid
        // asks for would not match the rows it fills.
        const float sx = g.cellSize.x + g.spacing.x, sy = g.cellSize.y + g.spacing.y;
        cellCountX = sx <= 0.0f ? std::numeric_limits<int>::max()
                                : std::max(1, static_cast<int>(std::floor((width - static_cast<float>(g.padding.horizontal()) + g.spacing.x + 0.001f) / sx)));
        cellCountY = sy <= 0.0f ? std::numeric_limits<int>::max()
                                : std::max(1, static_cast<int>(std::floor((height - static_cast<float>(g.padding.vertical()) + g.spacing.y + 0.001f) / sy)));
    }
    // Relies on the numbering of Corner: the lowest bit means right and the next one means lower.
    // LowerRight = 3 gives 1 and 1, UpperRight = 1 gives 1 and 0. Renumbering the enum would break
    // this.
    const int cornerX = static_cast<int>(g.startCorner) % 2;
    const int cornerY = static_cast<int>(g.startCorner) / 2;
    // cellsPerMainAxis is the length of a line before it wraps; actualX and actualY are the part
    // of the grid the children occupy. With 2 children and room for 3 columns actualX is 2, so
    // alignment centres the two cells and not an empty third.
    int cellsPerMainAxis, actualX, actualY;
    if (g.startAxis == GridLayoutGroup::Axis::Horizontal) {
        cellsPerMainAxis = cellCountX;
        actualX = std::clamp(cellCountX, 1, std::max(1, count));
        actualY = std::clamp(cellCountY, 1, std::max(1, CeilDiv(count, cellsPerMainAxis)));
    } else {
        cellsPerMainAxis = cellCountY;
        actualY = std::clamp(cellCountY, 1, std::max(1, count));
        actualX = std::clamp(cellCountX, 1, std::max(1, CeilDiv(count, cellsPerMainAxis)));
    }
    // Size of the occupied block without padding, the form StartOffset expects.
    const glm::vec2 required{static_cast<float>(actualX) * cellWidth + static_cast<float>(actualX - 1) * g.spacing.x,
                             static_cast<float>(actualY) * g.cellSize.y + static_cast<float>(actualY - 1) * g.spacing.y};
    const glm::vec2 start{StartOffset(g, rt, 0, required.x), StartOffset(g, rt, 1, required.y)};
    for (int i = 0; i < count; ++i) {
        // Turns the child index into a cell. With 3 cells to a line, child 4 lands at column 1,
        // row 1 for a horizontal start axis; for a vertical one column and row trade places.
        int px, py;
        if (g.startAxis == GridLayoutGroup::Axis::Horizontal) {
            px = i % cellsPerMainAxis;
            py = i / cellsPerMainAxis;
        } else {
            px = i / cellsPerMainAxis;
            py = i % cellsPerMainAxis;
        }
        // A start corner on the right or at the bottom mirrors the cell within the occupied block:
        // with 3 columns, column 0 becomes column 2.
        if (cornerX == 1) px = actualX - 1 - px;
        if (cornerY == 1) py = actualY - 1 - py;
        RectTransform* c = children[static_cast<size_t>(i)];
        SetChildAlongAxis(c, 0, start.x + (cellWidth + g.spacing.x) * static_cast<float>(px), cellWidth, true);
        SetChildAlongAxis(c, 1, start.y + (g.cellSize.y + g.spacing.y) * static_cast<float>(py), g.cellSize.y, true);
    }
}

// ---------------------------------------------------------------------------------------------------
// The passes

// Sizes along one axis, top-down: fitters size their element, groups place their children.
void SizePass(GameObject* go, int axis, float parentSize, uint64_t stamp) {
    // An object without a RectTransform has no size of its own, so its children are measured
    // against the element above it.
    float mySize = parentSize;
    if (RectTransform* rt = RectTransform::Of(go)) {
        const glm::vec2 aMin = LayoutAccess::anchorMin(*rt), aMax = LayoutAccess::anchorMax(*rt);
        glm::vec2& sd = LayoutAccess::sizeDelta(*rt);
        // The part of the size that comes from the parent. The rule for every element is size =
        // anchorSpan + sizeDelta.
        const float anchorSpan = parentSize * (aMax[axis] - aMin[axis]);
        const auto& cached = rt->cached();
        if (ContentSizeFitter* f = cached.fitter.Get(); f && f->isActiveAndEnabled()) {
            const ContentSizeFitter::FitMode mode = axis == 0 ? f->horizontalFit : f->verticalFit;
            if (mode != ContentSizeFitter::FitMode::Unconstrained) {
                float in[3];
                LayoutInputs(rt, axis, stamp, in);
                const float want = mode == ContentSizeFitter::FitMode::MinSize ? in[0] : in[1];
                // Solves that rule for sizeDelta: to be 120 wide with anchors stretched over a
                // parent of 200, sizeDelta has to be -80.
                sd[axis] = want - anchorSpan;
            }
        }
        mySize = anchorSpan + sd[axis];
        // Has to be stored before the group arranges its children, which read it. The vertical
        // pass also reads the stored width, for text heights and grid rows.
        LayoutAccess::size(*rt, axis) = mySize;
        // Runs before the recursion, because it writes the anchors and sizeDelta from which each
        // child computes its size below.
        if (LayoutGroup* g = cached.layoutGroup.Get(); g && g->isActiveAndEnabled()) {
            if (g->kind() == LayoutGroup::Kind::HorizontalOrVertical)
                ArrangeHV(static_cast<HorizontalOrVerticalLayoutGroup&>(*g), rt, axis, stamp);
            else if (g->kind() == LayoutGroup::Kind::Grid)
                ArrangeGrid(static_cast<GridLayoutGroup&>(*g), rt, axis, stamp);
        }
    }
    const int n = go->childObjectCount();
    // Visits all child objects, including inactive ones and those that ignore the layout, so these
    // get sizes from their own anchors.
    for (int i = 0; i < n; ++i) SizePass(go->childObject(i), axis, mySize, stamp);
}

Rect Union(const Rect& a, const Rect& b) {
    return Rect::MinMax(glm::min(a.min(), b.min()), glm::max(a.max(), b.max()));
}

// Rectangles and screen placement, top-down; returns the screen bounds of the subtree (null when it
// holds no element).
bool PlacePass(GameObject* go, const Frame& parent, int index, uint64_t stamp, Rect& bounds) {
    // An object without a RectTransform hands the parent's frame on unchanged, so its children are
    // placed as if they hung directly below the element above.
    Frame mine = parent;
    RectTransform* rt = RectTransform::Of(go);
    bool any = false;
    if (rt) {
        RectTransform& r = *rt;
        const glm::vec2 aMin = LayoutAccess::anchorMin(r), aMax = LayoutAccess::anchorMax(r);
        const glm::vec2 pivot = LayoutAccess::pivot(r);
        // The anchor rectangle in the parent's space. With a parent 400 wide reaching from -200 to
        // 200, anchors 0 to 1 and sizeDelta -40, the size is 360; with pivot 0.5 the reference
        // point is 0, and anchoredPosition is added to that.
        const glm::vec2 pMin = parent.rect.min() + aMin * parent.rect.size();
        const glm::vec2 pMax = parent.rect.min() + aMax * parent.rect.size();
        const glm::vec2 size = (pMax - pMin) + LayoutAccess::sizeDelta(r);
        const glm::vec2 anchorRef = pMin + (pMax - pMin) * pivot;
        const glm::vec2 pivotInParent = anchorRef + LayoutAccess::anchoredPosition(r);
        // The element's own space has its pivot at 0, so a width of 360 with pivot 0.5 starts at
        // -180. Scaling and turning therefore happen around the pivot.
        mine.rect = Rect(-pivot.x * size.x, -pivot.y * size.y, size.x, size.y);
        // The pivot is scaled and then turned by the parent's values only; the element's own scale
        // and rotation affect what lies inside it, not where its pivot is.
        mine.origin = parent.origin + Rotate(parent.scale * pivotInParent, parent.rotation);
        mine.scale = parent.scale * LayoutAccess::localScale(r);
        mine.rotation = parent.rotation + LayoutAccess::localRotation(r);
        LayoutAccess::rect(r) = mine.rect;
        LayoutAccess::origin(r) = mine.origin;
        LayoutAccess::scale(r) = mine.scale;
        LayoutAccess::rotation(r) = mine.rotation;
        LayoutAccess::size(r, 0) = size.x;
        LayoutAccess::size(r, 1) = size.y;
        // Records how the element was placed. UpdateLayout skips elements that carry the current
        // stamp, and EnsureFresh compares parent and index with the present ones to notice a move
        // in the hierarchy.
        LayoutAccess::laidOut(r) = stamp;
        LayoutAccess::layoutParent(r) = go->parentObject();
        LayoutAccess::layoutIndex(r) = index;
        LayoutAccess::layoutChildCount(r) = go->childObjectCount();
        bounds = WorldRectRaw(r);
        any = true;
    }
    const int n = go->childObjectCount();
    for (int i = 0; i < n; ++i) {
        Rect child;
        if (PlacePass(go->childObject(i), mine, i, stamp, child)) {
            // The first child bounds replace the empty rectangle when there is no element here;
            // uniting with it would wrongly pull the point 0, 0 into the bounds.
            bounds = any ? Union(bounds, child) : child;
            any = true;
        }
    }
    if (rt) LayoutAccess::subtreeBounds(*rt) = bounds;
    return any;
}

// Writes canvasOut only when it returns true. A canvas nested below another one is laid out like
// an ordinary element.
bool IsRootCanvasRect(RectTransform* rt, Canvas** canvasOut) {
    Canvas* c = rt->canvasOnObject();
    if (!c || HasCanvasAbove(rt->gameObject())) return false;
    *canvasOut = c;
    return true;
}

// Lays out root and all below it: finds the frame it sits in, runs the size passes per axis, then
// places everything, since positions depend on finished sizes.
void LayoutSubtree(RectTransform* root, uint64_t stamp) {
    // Start from an element whose parent has been placed (a new element under a new parent).
    for (RectTransform* p = ParentRectOf(root->gameObject()); p && LayoutAccess::laidOut(*p) == 0;
         p = ParentRectOf(p->gameObject()))
        root = p;
    Frame parent;
    Canvas* canvas = nullptr;
    if (IsRootCanvasRect(root, &canvas)) {
        const float sf = canvas->scaleFactor();
        // Noted here so that CheckCanvases does not take the scale just used for a change and mark
        // the canvas again.
        canvas->laidOutScale_ = sf;
        parent = ScreenFrame(sf);
        // A root canvas always covers the screen, so whatever its transform fields held is
        // overwritten on each layout. Anchors 0 to 1 with sizeDelta 0 make its size exactly that
        // of the screen frame.
        LayoutAccess::anchorMin(*root) = glm::vec2(0.0f);
        LayoutAccess::anchorMax(*root) = glm::vec2(1.0f);
        LayoutAccess::pivot(*root) = glm::vec2(0.5f);
        LayoutAccess::anchoredPosition(*root) = glm::vec2(0.0f);
        LayoutAccess::sizeDelta(*root) = glm::vec2(0.0f);
        LayoutAccess::localScale(*root) = glm::vec2(1.0f);
        LayoutAccess::localRotation(*root) = 0.0f;
    } else if (RectTransform* p = ParentRectOf(root->gameObject())) {
        parent = FrameOf(*p);
    } else {
        parent = ScreenFrame(1.0f);
    }
    GameObject* go = root->gameObject();
    SizePass(go, 0, parent.rect.width, stamp);
    // Shares the stamp with the horizontal pass. The size memos are kept per axis, so they do not
    // collide, while the child lists built by the first pass are reused.
    SizePass(go, 1, parent.rect.height, stamp);
    GameObject* parentGo = go->parentObject();
    // Stays -1 for an object without a parent. PlacePass stores it as the sibling index that
    // EnsureFresh compares later.
    int index = -1;
    if (parentGo) {
        for (int i = 0; i < parentGo->childObjectCount(); ++i)
            if (parentGo->childObject(i) == go) index = i;
    }
    Rect bounds;
    if (!PlacePass(go, parent, index, stamp, bounds)) return;
    // The elements above only grow their bounds (they are exact again after their own layout).
    for (RectTransform* p = ParentRectOf(go); p; p = ParentRectOf(p->gameObject()))
        LayoutAccess::subtreeBounds(*p) = Union(LayoutAccess::subtreeBounds(*p), bounds);
}

}  // namespace

// Screen rectangle from the stored origin and scale; corners with rotation applied come from
// GetWorldCorners. The minimum and maximum are taken again because a negative scale swaps the
// corners. It does not bring the layout up to date, so the passes can call it while running.
Rect WorldRectRaw(const RectTransform& r) {
    RectTransform& m = const_cast<RectTransform&>(r);
    const Rect& lr = LayoutAccess::rect(m);
    const glm::vec2 o = LayoutAccess::origin(m), s = LayoutAccess::scale(m);
    glm::vec2 a = o + s * lr.min(), b = o + s * lr.max();
    return Rect::MinMax(glm::min(a, b), glm::max(a, b));
}

// Nearest element above go, skipping objects that have no RectTransform, or null when there is
// none.
RectTransform* ParentRectOf(const GameObject* go) {
    for (const GameObject* p = go->parentObject(); p; p = p->parentObject())
        if (RectTransform* r = RectTransform::Of(p)) return r;
    return nullptr;
}

// Counts a canvas on any object above go, whether or not it is enabled; a canvas on go itself does
// not count.
bool HasCanvasAbove(const GameObject* go) {
    for (const GameObject* p = go->parentObject(); p; p = p->parentObject())
        if (RectTransform* r = RectTransform::Of(p); r && r->canvasOnObject()) return true;
    return false;
}

// Queues the topmost element whose layout can be affected. It climbs as long as the parent has an
// active group or fitter, since such a parent may resize or move its children; the first parent
// without one keeps its size, so the work can begin below it.
void MarkDirty(RectTransform* rt) {
    LayoutState& s = L();
    if (!rt || !rt->gameObject()) return;
    // Counted before the queue check, so a further change to an element already waiting still
    // shows in ChangeCount.
    ++s.changes;
    RectTransform* n = rt;
    for (RectTransform* p = ParentRectOf(n->gameObject()); p && DrivesChildren(p); p = ParentRectOf(p->gameObject())) n = p;
    s.anyDirty = true;
    // The flag keeps an element from entering the queue twice; UpdateLayout clears it when it
    // takes the element out.
    if (LayoutAccess::queued(*n)) return;
    LayoutAccess::queued(*n) = true;
    s.dirtyRoots.emplace_back(n);
}

// Makes the next run start from every root canvas. Elements outside any canvas are not reached
// that way and are laid out only when queued themselves.
void MarkAllDirty() {
    LayoutState& s = L();
    ++s.changes;
    s.anyDirty = true;
    s.allDirty = true;
}

bool AnyDirty() { return L().anyDirty || L().screenVersion != Screen::version(); }

uint64_t ChangeCount() { return L().changes; }
// A new stamp makes all size memos and child lists of earlier stamps out of date without touching
// them.
uint64_t NewStamp() { return ++L().stamp; }

// Collects the marked elements, orders them from the top of the hierarchy down and lays out each
// subtree once. Returns without work when nothing is marked or a run is already going on.
void UpdateLayout() {
    LayoutState& s = L();
    if (s.screenVersion != Screen::version()) {
        // Stored before the safe areas are applied, so a nested call from there does not enter
        // this block again. They are applied before the roots are collected, so marks they make
        // are handled in this same run.
        s.screenVersion = Screen::version();
        s.allDirty = true;
        s.anyDirty = true;
        for (SafeArea* sa : SafeArea::All()) sa->Apply();
    }
    if (!s.anyDirty || s.running) return;
    s.running = true;
    ++s.changes;
    ++s.passes;
    const uint64_t stamp = NewStamp();
    std::vector<RectTransform*> roots;
    if (s.allDirty) {
        for (Canvas* c : Canvas::All())
            if (c->isRootCanvas())
                if (RectTransform* r = c->rectTransform()) roots.push_back(r);
    }
    for (auto& ref : s.dirtyRoots)
        if (RectTransform* r = ref.Get()) {
            // Cleared for elements about to be destroyed too, although those are not laid out.
            // Elements already gone give a null Ref and drop out.
            LayoutAccess::queued(*r) = false;
            if (!r->gameObject()->IsBeingDestroyed()) roots.push_back(r);
        }
    // Emptied before the passes begin, so marks made while they run stay queued for the next run
    // instead of being lost.
    s.dirtyRoots.clear();
    s.anyDirty = false;
    s.allDirty = false;
    std::vector<std::pair<int, RectTransform*>> ordered;
    ordered.reserve(roots.size());
    for (RectTransform* r : roots) ordered.emplace_back(Depth(r->gameObject()), r);
    // Ancestors come first. Their layout stamps everything below them, so a queued descendant is
    // then skipped; the other way round it would be placed in an outdated parent frame and then a
    // second time.
    std::stable_sort(ordered.begin(), ordered.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [d, r] : ordered) {
        if (LayoutAccess::laidOut(*r) == stamp) continue;  // placed with an element above it
        LayoutSubtree(r, stamp);
    }
    s.running = false;
}

// Called by the getters before they read stored results. Besides pending marks it looks for moves
// in the hierarchy that nobody reported, by comparing this element and each one above it with what
// PlacePass recorded.
void EnsureFresh(const RectTransform* rtc) {
    if (AnyDirty()) UpdateLayout();
    auto* rt = const_cast<RectTransform*>(rtc);
    bool changed = false;
    for (RectTransform* n = rt; n; n = ParentRectOf(n->gameObject())) {
        GameObject* go = n->gameObject();
        GameObject* parent = go->parentObject();
        if (LayoutAccess::laidOut(*n) == 0 || !(LayoutAccess::layoutParent(*n) == parent)) {
            NoteStructureChange(n);
            changed = true;
        } else if (parent) {
            RectTransform* pr = RectTransform::Of(parent);
            // Sibling order matters only where the parent arranges or measures its children, so a
            // reorder elsewhere causes no new layout.
            if (pr && DrivesChildren(pr) && LayoutAccess::layoutIndex(*n) != go->transform().GetSiblingIndex()) {
                NoteStructureChange(n);
                changed = true;
            }
        }
    }
    // One run after the whole walk covers all the changes found on the way up.
    if (changed) UpdateLayout();
}

// Marks the element and both parents: the recorded one, which still names the place from the last
// layout and has to close the gap, and the present one, which has to make room.
void NoteStructureChange(RectTransform* rt) {
    MarkDirty(rt);
    if (GameObject* old = LayoutAccess::layoutParent(*rt).Get())
        if (RectTransform* o = RectTransform::Of(old); o && !old->IsBeingDestroyed()) MarkDirty(o);
    if (RectTransform* p = ParentRectOf(rt->gameObject())) MarkDirty(p);
}

// Finds canvases whose scale or rank changed since their last layout. Nested canvases are recorded
// with scale 0, so becoming a root or ceasing to be one shows up as a difference too.
void CheckCanvases() {
    for (Canvas* c : Canvas::All()) {
        const bool root = c->isRootCanvas();
        const float sf = root ? c->scaleFactor() : 0.0f;
        if (sf != c->laidOutScale_) {
            c->laidOutScale_ = sf;
            if (root)
                MarkDirty(c->rectTransform());
            else
                MarkAllDirty();
        }
    }
}

// Gives minimum, preferred and flexible size of an element on one axis. The result is kept per
// axis and stamp, so elements asked repeatedly, by fitters and by groups above them, are measured
// once in a run.
void LayoutInputs(RectTransform* rt, int axis, uint64_t stamp, float out[3]) {
    float* memo = LayoutAccess::inputs(*rt, axis);
    if (LayoutAccess::inputStamp(*rt, axis) == stamp) {
        out[0] = memo[0], out[1] = memo[1], out[2] = memo[2];
        return;
    }
    // Sources: the layout element (priority 1), the layout group and the graphic (priority 0).
    float value[3] = {0.0f, 0.0f, 0.0f};
    // The lowest possible priority, so that the first valid offer wins and a property nobody
    // offers stays 0.
    int priority[3] = {std::numeric_limits<int>::min(), std::numeric_limits<int>::min(), std::numeric_limits<int>::min()};
    // A higher priority replaces the value, an equal one only raises it, and a negative value
    // counts as not set. A group offering 80 and a graphic offering 120 give 120; a LayoutElement
    // asking for 50 then makes it 50, though it is smaller.
    auto offer = [&](int p, int prop, float v) {
        if (p < priority[prop] || v < 0.0f) return;
        if (p > priority[prop]) {
            value[prop] = v;
            priority[prop] = p;
        } else if (v > value[prop]) {
            value[prop] = v;
        }
    };
    const auto& cached = rt->cached();
    if (LayoutGroup* g = cached.layoutGroup.Get(); g && g->isActiveAndEnabled()) {
        const Sizes s = GroupInputs(*g, rt, axis, stamp);
        offer(0, 0, s.min);
        offer(0, 1, s.preferred);
        offer(0, 2, s.flexible);
    }
    if (Graphic* gr = cached.graphic.Get(); gr && gr->isActiveAndEnabled()) {
        // A graphic has no minimum and, through the rejected -1, no flexible size; only its
        // preferred size takes part.
        offer(0, 0, 0.0f);
        // The width is passed along for both axes. For the height it is the one the horizontal
        // pass has just stored, so wrapped text is measured at its real width.
        offer(0, 1, gr->PreferredSize(axis, LayoutAccess::size(*rt, 0)));
        offer(0, 2, -1.0f);
    }
    if (LayoutElement* e = cached.element.Get(); e && e->isActiveAndEnabled()) {
        offer(1, 0, axis == 0 ? e->minWidth : e->minHeight);
        offer(1, 1, axis == 0 ? e->preferredWidth : e->preferredHeight);
        offer(1, 2, axis == 0 ? e->flexibleWidth : e->flexibleHeight);
    }
    out[0] = value[0];
    // Preferred is lifted to the minimum: minWidth 100 on a text measuring 60 gives a preferred
    // width of 100. The group totals count on this order.
    out[1] = std::max(value[0], value[1]);
    out[2] = value[2];
    memo[0] = out[0], memo[1] = out[1], memo[2] = out[2];
    LayoutAccess::inputStamp(*rt, axis) = stamp;
}

// Forgets queue and cached lookups and asks for a full layout. The stamp is not set back, so
// stamps stored earlier cannot equal a later one.
void ResetLayoutState() {
    LayoutState& s = L();
    s.dirtyRoots.clear();
    s.anyDirty = false;
    s.allDirty = true;
    // With this value AnyDirty reports stale layout again, although anyDirty was just cleared.
    s.screenVersion = ~0ull;
    s.running = false;
    s.bySlot.clear();
    ++s.changes;
}

}  // namespace ui_detail

namespace ui {
// Checks the canvases first, so that a changed scale is marked in time for the run that follows.
void UpdateLayout() {
    ui_detail::CheckCanvases();
    ui_detail::UpdateLayout();
}
// Counts runs that did work, not calls of UpdateLayout.
unsigned long long LayoutPassCount() { return ui_detail::L().passes; }
}  // namespace ui

// ---------------------------------------------------------------------------------------------------
// RectTransform

RectTransform* RectTransform::Of(const GameObject* go) {
    if (!go) return nullptr;
    auto& table = ui_detail::L().bySlot;
    const uint32_t idx = go->SlotIndex();
    // Grows at least to double its size, so rising slot numbers do not cause a copy of the table
    // each time.
    if (idx >= table.size()) table.resize(std::max<size_t>(idx + 1, table.size() * 2));
    ui_detail::SlotEntry& e = table[idx];
    const uint32_t gen = detail::g_slots[idx].generation;
    const size_t count = go->components().size();
    // The generation exposes a slot taken over by another object; the component count exposes
    // components added or removed on the same one.
    if (e.goGeneration == gen && e.componentCount == count) {
        if (RectTransform* r = e.rt.Get()) return r;
        // Remembers "none" without searching again. A Ref that was set but yields null falls
        // through to a new search.
        if (e.rt.IsUnset()) return nullptr;
    }
    RectTransform* found = nullptr;
    for (const auto& c : go->components())
        if (auto* r = dynamic_cast<RectTransform*>(c.get())) {
            found = r;
            break;
        }
    e.goGeneration = gen;
    e.componentCount = count;
    e.rt = found;
    return found;
}

// Looks up the related components in one go and keeps the first of each type. Only a changed
// component count triggers it, so an exchange that leaves the number the same needs
// InvalidateComponentCache.
void RectTransform::RefreshCache() const {
    const GameObject* go = gameObject();
    if (cache_.componentCount == go->components().size()) return;
    Cache c;
    c.componentCount = go->components().size();
    for (const auto& comp : go->components()) {
        Component* p = comp.get();
        if (!c.graphic)
            if (auto* x = dynamic_cast<Graphic*>(p)) c.graphic = x;
        if (!c.group)
            if (auto* x = dynamic_cast<CanvasGroup*>(p)) c.group = x;
        if (!c.layoutGroup)
            if (auto* x = dynamic_cast<LayoutGroup*>(p)) c.layoutGroup = x;
        if (!c.fitter)
            if (auto* x = dynamic_cast<ContentSizeFitter*>(p)) c.fitter = x;
        if (!c.element)
            if (auto* x = dynamic_cast<LayoutElement*>(p)) c.element = x;
        if (!c.mask)
            if (auto* x = dynamic_cast<Mask*>(p)) c.mask = x;
        if (!c.rectMask)
            if (auto* x = dynamic_cast<RectMask2D*>(p)) c.rectMask = x;
        if (!c.selectable)
            if (auto* x = dynamic_cast<Selectable*>(p)) c.selectable = x;
        if (!c.canvas)
            if (auto* x = dynamic_cast<Canvas*>(p)) c.canvas = x;
    }
    cache_ = c;
}

// These lookups also return components that are switched off; callers that care have to test
// isActiveAndEnabled themselves.
Graphic* RectTransform::graphic() const { RefreshCache(); return cache_.graphic.Get(); }
CanvasGroup* RectTransform::canvasGroup() const { RefreshCache(); return cache_.group.Get(); }
LayoutGroup* RectTransform::layoutGroup() const { RefreshCache(); return cache_.layoutGroup.Get(); }
ContentSizeFitter* RectTransform::contentSizeFitter() const { RefreshCache(); return cache_.fitter.Get(); }
LayoutElement* RectTransform::layoutElement() const { RefreshCache(); return cache_.element.Get(); }
Mask* RectTransform::mask() const { RefreshCache(); return cache_.mask.Get(); }
RectMask2D* RectTransform::rectMask() const { RefreshCache(); return cache_.rectMask.Get(); }
Selectable* RectTransform::selectable() const { RefreshCache(); return cache_.selectable.Get(); }
Canvas* RectTransform::canvasOnObject() const { RefreshCache(); return cache_.canvas.Get(); }

// Common path of the setters. Writing the value already held marks nothing, so code may set the
// same position every frame without causing a layout.
void RectTransform::Set(glm::vec2& field, glm::vec2 value) {
    if (field == value) return;
    field = value;
    MarkLayoutDirty();
}
void RectTransform::SetAnchorMin(glm::vec2 v) { Set(anchorMin_, v); }
void RectTransform::SetAnchorMax(glm::vec2 v) { Set(anchorMax_, v); }
void RectTransform::SetAnchors(glm::vec2 min, glm::vec2 max) {
    Set(anchorMin_, min);
    Set(anchorMax_, max);
}
void RectTransform::SetPivot(glm::vec2 v) { Set(pivot_, v); }
void RectTransform::SetAnchoredPosition(glm::vec2 v) { Set(anchoredPosition_, v); }
void RectTransform::SetSizeDelta(glm::vec2 v) { Set(sizeDelta_, v); }
void RectTransform::SetLocalScale(glm::vec2 v) { Set(localScale_, v); }
void RectTransform::SetLocalRotation(float degrees) {
    if (localRotation_ == degrees) return;
    localRotation_ = degrees;
    MarkLayoutDirty();
}

// Distance of the lower-left corner from the anchors: anchoredPosition 10, sizeDelta 100 and pivot
// 0.5 give -40, and offsetMax gives 60.
glm::vec2 RectTransform::offsetMin() const { return anchoredPosition_ - sizeDelta_ * pivot_; }
glm::vec2 RectTransform::offsetMax() const { return anchoredPosition_ + sizeDelta_ * (glm::vec2(1.0f) - pivot_); }
// Moves the lower-left corner and keeps the opposite one. In that example, setting -20 gives
// offset 20, size 80 and position 20, so offsetMax is still 60. The offset is computed before
// either field changes, as both feed into it.
void RectTransform::SetOffsetMin(glm::vec2 v) {
    const glm::vec2 offset = v - offsetMin();
    Set(sizeDelta_, sizeDelta_ - offset);
    Set(anchoredPosition_, anchoredPosition_ + offset * (glm::vec2(1.0f) - pivot_));
}
// Counterpart for the upper-right corner: setting 80 in the same example gives size 120 and
// position 20, which leaves offsetMin at -40.
void RectTransform::SetOffsetMax(glm::vec2 v) {
    const glm::vec2 offset = v - offsetMax();
    Set(sizeDelta_, sizeDelta_ + offset);
    Set(anchoredPosition_, anchoredPosition_ + offset * pivot_);
}

// Chooses sizeDelta so that the anchors' share plus sizeDelta is the wanted size: in a parent 400
// wide with anchors 0.25 and 0.75, a size of 300 needs 300 - 200 = 100. With neither a parent
// element nor a canvas the share is 0.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int a = static_cast<int>(axis);
    float parentSize = 0.0f;
    if (RectTransform* p = parentRect()) {
        parentSize = a == 0 ? p->rect().width : p->rect().height;
    } else if (canvasOnObject()) {
        parentSize = static_cast<float>(a == 0 ? Screen::width() : Screen::height());
    }
    // Read after rect(), which can run a layout that rewrites sizeDelta_.
    glm::vec2 sd = sizeDelta_;
    sd[a] = size - parentSize * (anchorMax_[a] - anchorMin_[a]);
    Set(sizeDelta_, sd);
}

// Pins the element to one edge by putting both anchors there, then sets size and distance. For
// Right with inset 10, size 100 and pivot 0.5 the position is -10 - 50 = -60, which puts the right
// side 10 units inside; for Left it is 60.
void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    const bool end = edge == Edge::Top || edge == Edge::Right;
    const float anchorValue = end ? 1.0f : 0.0f;
    glm::vec2 aMin = anchorMin_, aMax = anchorMax_, sd = sizeDelta_, ap = anchoredPosition_;
    aMin[axis] = anchorValue;
    aMax[axis] = anchorValue;
    sd[axis] = size;
    ap[axis] = end ? -inset - size * (1.0f - pivot_[axis]) : inset + size * pivot_[axis];
    Set(anchorMin_, aMin);
    Set(anchorMax_, aMax);
    Set(sizeDelta_, sd);
    Set(anchoredPosition_, ap);
}

// Like the other getters of placed values, this can run a whole layout before it returns.
Rect RectTransform::rect() const {
    ui_detail::EnsureFresh(this);
    return rect_;
}
Rect RectTransform::GetWorldRect() const {
    ui_detail::EnsureFresh(this);
    return ui_detail::WorldRectRaw(*this);
}
// Order of the corners: lower left, upper left, upper right, lower right, before rotation and any
// negative scale.
void RectTransform::GetWorldCorners(glm::vec2 out[4]) const {
    ui_detail::EnsureFresh(this);
    const glm::vec2 local[4] = {{rect_.xMin(), rect_.yMin()}, {rect_.xMin(), rect_.yMax()},
                                {rect_.xMax(), rect_.yMax()}, {rect_.xMax(), rect_.yMin()}};
    for (int i = 0; i < 4; ++i) out[i] = origin_ + ui_detail::Rotate(scale_ * local[i], rotation_);
}
glm::vec2 RectTransform::position() const {
    ui_detail::EnsureFresh(this);
    return origin_;
}
glm::vec2 RectTransform::lossyScale() const {
    ui_detail::EnsureFresh(this);
    return scale_;
}
float RectTransform::worldRotation() const {
    ui_detail::EnsureFresh(this);
    return rotation_;
}
// Reverses LocalToScreen step by step: takes off the origin, turns back, then divides by the
// scale. An axis with scale 0 cannot be reversed and gives 0.
glm::vec2 RectTransform::ScreenToLocal(glm::vec2 p) const {
    ui_detail::EnsureFresh(this);
    glm::vec2 d = ui_detail::Rotate(p - origin_, -rotation_);
    return {scale_.x != 0.0f ? d.x / scale_.x : 0.0f, scale_.y != 0.0f ? d.y / scale_.y : 0.0f};
}
glm::vec2 RectTransform::LocalToScreen(glm::vec2 p) const {
    ui_detail::EnsureFresh(this);
    return origin_ + ui_detail::Rotate(scale_ * p, rotation_);
}

void RectTransform::SetPosition(glm::vec2 screenPoint) {
    ui_detail::EnsureFresh(this);
    // The parent's frame maps parent-space points to the screen; anchoredPosition is the pivot relative
    // to the anchor reference point in that space.
    const glm::vec2 current = origin_;
    glm::vec2 parentScale{1.0f};
    float parentRotation = 0.0f;
    if (RectTransform* p = parentRect()) {
        // Up to date already, because EnsureFresh on this element checks the elements above it as
        // well.
        parentScale = p->scale_;
        parentRotation = p->rotation_;
    } else if (Canvas* c = canvasOnObject(); c && !ui_detail::HasCanvasAbove(gameObject())) {
        return;  // a root canvas covers the screen
    }
    // The way still to go, turned and scaled into the parent's units: 30 pixels under a parent of
    // scale 2 are 15 units. Adding it to anchoredPosition works for any anchors and pivot, since
    // those stay as they are.
    glm::vec2 d = ui_detail::Rotate(screenPoint - current, -parentRotation);
    d.x = parentScale.x != 0.0f ? d.x / parentScale.x : 0.0f;
    d.y = parentScale.y != 0.0f ? d.y / parentScale.y : 0.0f;
    SetAnchoredPosition(anchoredPosition_ + d);
}

// Moves the element below another parent. worldPositionStays keeps only the pivot's place on the
// screen; size, scale and rotation follow the new parent.
void RectTransform::SetParent(Transform* parent, bool worldPositionStays) {
    glm::vec2 keep{0.0f};
    // Has to be read before the change of parent, as position() would afterwards give the place
    // under the new one.
    if (worldPositionStays) keep = position();
    transform().SetParent(parent, false);
    ui_detail::NoteStructureChange(this);
    // SetPosition first lays the element out under its new parent and then shifts it by the
    // remaining difference.
    if (worldPositionStays) SetPosition(keep);
}

// Returns the outermost canvas: the search goes on after a hit, and later ones overwrite it. The
// element's own canvas counts.
Canvas* RectTransform::canvas() const {
    Canvas* found = nullptr;
    for (const GameObject* g = gameObject(); g; g = g->parentObject())
        if (RectTransform* r = Of(g))
            if (Canvas* c = r->canvasOnObject()) found = c;
    return found;
}

RectTransform* RectTransform::parentRect() const { return ui_detail::ParentRectOf(gameObject()); }

void RectTransform::MarkLayoutDirty() {
    if (!gameObject()) return;
    ui_detail::MarkDirty(this);
}

// Covers only the fields that are set, not the results of the layout. The names given for scale
// and rotation differ from the member names, so keep them when renaming members.
void RectTransform::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v("anchorMin", anchorMin_);
    v("anchorMax", anchorMax_);
    v("pivot", pivot_);
    v("anchoredPosition", anchoredPosition_);
    v("sizeDelta", sizeDelta_);
    v("scale", localScale_);
    v("rotation", localRotation_);
}

void RectTransform::Awake() {
    InvalidateComponentCache();
    for (const auto& c : gameObject()->components())
        if (c.get() != this && dynamic_cast<RectTransform*>(c.get())) {
            Log::Error("{}: a second RectTransform was added; it is removed (graphics, canvases and layout components "
                       "add one themselves: add the RectTransform first)", transform().Path());
            // The newcomer removes itself and returns before the slot entry is refreshed, so the
            // element already in use stays the one that Of returns.
            Destroy(this);
            return;
        }
    Of(gameObject());
}
void RectTransform::OnEnable() {
    Of(gameObject());
    MarkLayoutDirty();
}
void RectTransform::OnDisable() { MarkLayoutDirty(); }

// ---------------------------------------------------------------------------------------------------
// Layout components

namespace {
void InvalidateOwner(Component* c) {
    if (RectTransform* r = RectTransform::Of(c->gameObject())) r->InvalidateComponentCache();
}
// Layout components need an element to act on, so a missing RectTransform is added. The cache is
// dropped in any case so that the new component is found.
RectTransform* EnsureRect(Component* c) {
    RectTransform* r = RectTransform::Of(c->gameObject());
    if (!r) r = c->gameObject()->AddComponent<RectTransform>();
    r->InvalidateComponentCache();
    return r;
}
void DirtyOwner(Component* c) {
    if (RectTransform* r = RectTransform::Of(c->gameObject())) r->MarkLayoutDirty();
}
}  // namespace

RectTransform* LayoutGroup::rectTransform() const { return RectTransform::Of(gameObject()); }
void LayoutGroup::SetLayoutDirty() { DirtyOwner(this); }
void LayoutGroup::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v("padding", padding);
    v("childAlignment", childAlignment);
}
void LayoutGroup::Awake() { EnsureRect(this); }
void LayoutGroup::OnEnable() { DirtyOwner(this); }
void LayoutGroup::OnDisable() { DirtyOwner(this); }
// Both steps are needed: the cached lookups may still name this component, and the elements have
// to be laid out again without it.
void LayoutGroup::OnDestroy() {
    InvalidateOwner(this);
    DirtyOwner(this);
}

void HorizontalOrVerticalLayoutGroup::Reflect(FieldVisitor& v) {
    LayoutGroup::Reflect(v);
    v("spacing", spacing);
    v("childForceExpandWidth", childForceExpandWidth);
    v("childForceExpandHeight", childForceExpandHeight);
    v("childControlWidth", childControlWidth);
    v("childControlHeight", childControlHeight);
    v("reverseArrangement", reverseArrangement);
}

void GridLayoutGroup::Reflect(FieldVisitor& v) {
    LayoutGroup::Reflect(v);
    v("cellSize", cellSize);
    v("spacing", spacing);
    v("startCorner", startCorner);
    v("startAxis", startAxis);
    v("constraint", constraint);
    v("constraintCount", constraintCount);
    v("fitWidth", fitWidth);
    v("minCellWidth", minCellWidth);
}

void ContentSizeFitter::SetLayoutDirty() { DirtyOwner(this); }
void ContentSizeFitter::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v("horizontalFit", horizontalFit);
    v("verticalFit", verticalFit);
}
void ContentSizeFitter::Awake() { EnsureRect(this); }
void ContentSizeFitter::OnEnable() { DirtyOwner(this); }
void ContentSizeFitter::OnDisable() { DirtyOwner(this); }
void ContentSizeFitter::OnDestroy() {
    InvalidateOwner(this);
    DirtyOwner(this);
}

void LayoutElement::SetLayoutDirty() { DirtyOwner(this); }
void LayoutElement::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v("ignoreLayout", ignoreLayout);
    v("minWidth", minWidth);
    v("minHeight", minHeight);
    v("preferredWidth", preferredWidth);
    v("preferredHeight", preferredHeight);
    v("flexibleWidth", flexibleWidth);
    v("flexibleHeight", flexibleHeight);
}
void LayoutElement::Awake() { EnsureRect(this); }
void LayoutElement::OnEnable() { DirtyOwner(this); }
void LayoutElement::OnDisable() { DirtyOwner(this); }
void LayoutElement::OnDestroy() {
    InvalidateOwner(this);
    DirtyOwner(this);
}

namespace LayoutUtility {
namespace {
// Fills in zeros for a null rect. The fresh stamp forces a new calculation instead of the memo of
// the last run, so plain fields changed without SetLayoutDirty are taken into account here.
void Inputs(RectTransform* rect, int axis, float out[3]) {
    out[0] = out[1] = out[2] = 0.0f;
    if (!rect) return;
    ui_detail::EnsureFresh(rect);
    ui_detail::LayoutInputs(rect, axis, ui_detail::NewStamp(), out);
}
}  // namespace
float GetMinSize(RectTransform* rect, int axis) {
    float in[3];
    Inputs(rect, axis, in);
    return in[0];
}
float GetPreferredSize(RectTransform* rect, int axis) {
    float in[3];
    Inputs(rect, axis, in);
    return in[1];
}
float GetFlexibleSize(RectTransform* rect, int axis) {
    float in[3];
    Inputs(rect, axis, in);
    return in[2];
}
}  // namespace LayoutUtility

// LayoutGroup and HorizontalOrVerticalLayoutGroup are not registered; they serve as bases, and the
// second cannot be created because isVertical is pure virtual.
VI_REGISTER_COMPONENT(RectTransform);
VI_REGISTER_COMPONENT(HorizontalLayoutGroup);
VI_REGISTER_COMPONENT(VerticalLayoutGroup);
VI_REGISTER_COMPONENT(GridLayoutGroup);
VI_REGISTER_COMPONENT(ContentSizeFitter);
VI_REGISTER_COMPONENT(LayoutElement);

}  // namespace engine
