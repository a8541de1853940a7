// Automatic layout: layout groups place their children, content size fitters size their own element,
// layout elements override the sizes an element asks for.
//
// Each element offers, per axis, a minimum, a preferred and a flexible size: from its LayoutElement
// (values ≥ 0 win), else from its layout group (its children), else the largest of its graphics
// (a text's measured size, an image's sprite size), else 0. Horizontal sizes are settled for the whole
// tree first, then vertical ones (a wrapped text's height depends on its width).
//
// A group places its active children (not those with LayoutElement::ignoreLayout) inside its rectangle
// less the padding, in child order; it sets their anchors to its top-left corner and writes their
// anchoredPosition and, along the axes it controls, their sizeDelta. With childControlWidth/Height the
// group gives children sizes between their minimum and preferred sizes, plus a share of the extra space
// by flexible size; without it children keep their own size. childForceExpand makes every child
// flexible. Children that do not fill the group are aligned by childAlignment.
//
// Fields are plain; after changing one at run time call SetLayoutDirty(). Switching a layout component
// on or off re-runs the layout.
#pragma once

#include <glm/glm.hpp>

#include "platform/GameObject.h"
#include "platform/ui/Text.h"  // TextAnchor

namespace engine {

class RectTransform;

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
    void Reflect(FieldVisitor& v) {
        v("left", left);
        v("right", right);
        v("top", top);
        v("bottom", bottom);
    }
};

class LayoutGroup : public Component {
    VI_COMPONENT(LayoutGroup)
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    void SetLayoutDirty();
    RectTransform* rectTransform() const;

    void Reflect(FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    enum class Kind { Other = 0, HorizontalOrVertical = 1, Grid = 2 };
    Kind kind() const { return kind_; }

protected:
    Kind kind_ = Kind::Other;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
    VI_COMPONENT(HorizontalOrVerticalLayoutGroup)
public:
    float spacing = 0.0f;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool childControlWidth = true;
    bool childControlHeight = true;
    bool reverseArrangement = false;

    HorizontalOrVerticalLayoutGroup() { kind_ = Kind::HorizontalOrVertical; }
    virtual bool isVertical() const = 0;
    void Reflect(FieldVisitor& v) override;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    VI_COMPONENT(HorizontalLayoutGroup)
public:
    bool isVertical() const override { return false; }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    VI_COMPONENT(VerticalLayoutGroup)
public:
    bool isVertical() const override { return true; }
};

class GridLayoutGroup : public LayoutGroup {
    VI_COMPONENT(GridLayoutGroup)
public:
    enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    friend VI_ENUM_MEMBERS(Corner, UpperLeft, UpperRight, LowerLeft, LowerRight);
    enum class Axis { Horizontal = 0, Vertical = 1 };
    friend VI_ENUM_MEMBERS(Axis, Horizontal, Vertical);
    enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };
    friend VI_ENUM_MEMBERS(Constraint, Flexible, FixedColumnCount, FixedRowCount);

    glm::vec2 cellSize{100.0f, 100.0f};
    glm::vec2 spacing{0.0f};
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;
    // With FixedColumnCount: the grid fits its own width. It keeps the asked columns while each cell can be
    // at least minCellWidth wide, else takes fewer (at least one); cells are never wider than cellSize.x
    // nor than their share of the width, so no cell reaches past the grid's sides.
    bool fitWidth = false;
    float minCellWidth = 0.0f;

    GridLayoutGroup() { kind_ = Kind::Grid; }
    void Reflect(FieldVisitor& v) override;
};

// Sizes its own element to its minimum or preferred size along each axis (writes sizeDelta).
class ContentSizeFitter : public Component {
    VI_COMPONENT(ContentSizeFitter)
public:
    enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };
    friend VI_ENUM_MEMBERS(FitMode, Unconstrained, MinSize, PreferredSize);
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void SetLayoutDirty();
    void Reflect(FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

// Overrides of the sizes an element offers (-1: not set), or ignoreLayout to keep it out of groups.
class LayoutElement : public Component {
    VI_COMPONENT(LayoutElement)
public:
    bool ignoreLayout = false;
    float minWidth = -1.0f, minHeight = -1.0f;
    float preferredWidth = -1.0f, preferredHeight = -1.0f;
    float flexibleWidth = -1.0f, flexibleHeight = -1.0f;

    void SetLayoutDirty();
    void Reflect(FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

namespace LayoutUtility {
// The sizes an element offers along an axis (0 horizontal, 1 vertical), as the groups see them
// (brings the layout up to date first).
float GetMinSize(RectTransform* rect, int axis);
float GetPreferredSize(RectTransform* rect, int axis);
float GetFlexibleSize(RectTransform* rect, int axis);
}  // namespace LayoutUtility

}  // namespace engine
