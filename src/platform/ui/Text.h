// Text widget: a label of the interface, with rich-text markup, alignment, wrapping and best fit.
//
// Rich text (when richText is on): <b>…</b>, <i>…</i>, <color=#RRGGBB>…</color>, <color=#RRGGBBAA>…</color>,
// <color=name>…</color> (red, green, blue, white, black, yellow, cyan, magenta, grey, gray, orange,
// purple, brown, lime, navy, teal, olive, maroon, silver, aqua, fuchsia, darkblue, lightblue; quotes
// around the value are allowed), <size=N>…</size> (N pixels). Tags nest and must close in reverse order.
// A tag that is unknown, malformed, never closed or closed out of order is shown as literal text; the
// parser never fails.
//
// Sizes are canvas units; fontSize is the font's pixel height (see Font.h) and a line is
// fontSize × lineSpacing high (the largest size on the line). Write the text through SetText (it
// compares, so calling it every frame with the same text costs nothing): layouts sized by the text (layout
// groups, content size fitters) follow SetText, SetFontSize and SetLayoutDirty; direct writes to `text`
// are drawn but do not re-run those layouts.
#pragma once

#include <glm/glm.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/Rect.h"

namespace engine {

// Alignment of a text in its rectangle (and of children in layout groups).
enum class TextAnchor {
    UpperLeft = 0, UpperCenter = 1, UpperRight = 2,
    MiddleLeft = 3, MiddleCenter = 4, MiddleRight = 5,
    LowerLeft = 6, LowerCenter = 7, LowerRight = 8
};
VI_ENUM_MEMBERS(TextAnchor, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
                LowerCenter, LowerRight);
// 0 left, 0.5 centre, 1 right.
float AnchorX(TextAnchor a);
// 0 top, 0.5 middle, 1 bottom (the order of the enum rows).
float AnchorYFromTop(TextAnchor a);

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };
VI_ENUM_MEMBERS(FontStyle, Normal, Bold, Italic, BoldAndItalic);
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
VI_ENUM_MEMBERS(HorizontalWrapMode, Wrap, Overflow);
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };
VI_ENUM_MEMBERS(VerticalWrapMode, Truncate, Overflow);

// A stretch of text with one style.
struct TextRun {
    std::string text;
    bool bold = false;
    bool italic = false;
    bool hasColor = false;   // false: the text's colour
    glm::vec4 color{1.0f};
    float size = 0.0f;       // 0: the text's font size

    bool SameStyle(const TextRun& o) const {
        return bold == o.bold && italic == o.italic && hasColor == o.hasColor && (!hasColor || color == o.color) &&
               size == o.size;
    }
    bool operator==(const TextRun& o) const { return text == o.text && SameStyle(o); }
};

// Splits marked-up text into runs (adjacent runs of one style are merged; empty runs are dropped).
std::vector<TextRun> ParseRichText(std::string_view text);
// The characters that show (the runs' texts joined).
std::string PlainText(std::string_view markedUp);
// The colour of a tag value ("#RRGGBB", "#RRGGBBAA", a name); false when it is not one.
bool ParseColorValue(std::string_view value, glm::vec4& out);

// The laid-out text, in the element's own space (the space of RectTransform::rect(), y up). To draw:
// screen point = RectTransform::LocalToScreen(point), pixel size = run.size × lossyScale().y.
struct TextLayout {
    struct Run {
        std::string text;
        glm::vec2 topLeft{0.0f};  // top-left corner of the run's glyph box (ascent above the baseline)
        float width = 0.0f;
        float size = 0.0f;        // font size (pixel height)
        bool bold = false;
        bool italic = false;
        bool hasColor = false;    // a colour tag: color; otherwise the text's Graphic::DrawColor()
        glm::vec4 color{1.0f};
    };
    struct Line {
        std::vector<Run> runs;
        float top = 0.0f;       // y of the line's top (own space)
        float baseline = 0.0f;  // y of the baseline
        float width = 0.0f;
        float height = 0.0f;
    };
    std::vector<Line> lines;
    float fontSize = 0.0f;  // the size used (the best-fit result when best fit is on)
    float width = 0.0f;     // widest line
    float height = 0.0f;    // all lines, including the ones cut off
    bool truncated = false; // lines were cut off (VerticalWrapMode::Truncate)
};

class Text : public Graphic {
    VI_COMPONENT(Text)
public:
    std::string text;
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1.0f;
    bool richText = true;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    // Best fit: the largest whole size from min to max at which the text fits the rectangle (the
    // smallest when none fits).
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;

    void SetText(std::string value);
    void SetFontSize(int size);

    // Style runs of the text (one plain run when richText is off).
    std::vector<TextRun> runs() const;
    // The layout in the current rectangle (cached until the text, the style or the rectangle changes).
    const TextLayout& Layout() const;
    // The font size the text is drawn at (fontSize, or the best-fit result).
    float drawnFontSize() const { return Layout().fontSize; }

    // Width of the text on one line per paragraph at fontSize (no wrapping).
    float preferredWidth() const override;
    // Height of the text wrapped at the rectangle's width (unwrapped when wrapping is off).
    float preferredHeight() const override;
    float PreferredHeightForWidth(float width) const;
    float PreferredSize(int axis, float width) const override {
        return axis == 0 ? preferredWidth() : PreferredHeightForWidth(width);
    }

    void Reflect(FieldVisitor& v) override;

private:
    struct Cache {
        std::string text;
        int fontSize = -1;
        int style = -1;
        int align = -1;
        float lineSpacing = 0.0f;
        bool rich = false, wrap = false, truncate = false, best = false;
        int bestMin = 0, bestMax = 0;
        float w = -1.0f, h = -1.0f;
        float x = 0.0f, y = 0.0f;
        TextLayout layout;
    };
    mutable Cache layoutCache_;
    mutable std::string prefKey_;
    mutable int prefSize_ = -1, prefStyle_ = -1;
    mutable bool prefRich_ = false;
    mutable float prefWidth_ = 0.0f;
    mutable float prefHeightFor_ = -1.0f, prefHeight_ = 0.0f;
    mutable float prefLineSpacing_ = 0.0f;
};

// Lays out runs in a box: the text is aligned in the box (own-space rectangle); wrapWidth ≤ 0 means no
// wrapping; truncate drops lines that do not fit the box's height. Used by Text, exposed for tools and
// tests.
struct TextLayoutParams {
    Rect box;
    float fontSize = 14.0f;
    float lineSpacing = 1.0f;
    bool bold = false, italic = false;  // base style
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    bool truncate = true;
};
TextLayout LayoutTextRuns(const std::vector<TextRun>& runs, const TextLayoutParams& params);

}  // namespace engine
