// Text: rich-text parsing, line breaking, alignment and best fit.
#include "platform/ui/Text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/Content.h"
#include "platform/ui/Font.h"
#include "platform/ui/RectTransform.h"

namespace engine {

// Turns a marked-up string into positioned lines of styled text, and caches the result for the
// widget. ParseRichText splits the string into tokens, pairs the tags and emits runs of one style;
// LayoutTextRuns flattens the runs into glyphs, breaks them into lines and aligns those in a box.
// Text::Layout feeds it the widget's fields and repeats it at several sizes for best fit, while
// the preferred-size methods call it at fontSize with a separate cache. The caches are mutable
// members checked by comparing field values, so the const methods do write to the object.
float AnchorX(TextAnchor a) {
    const int col = static_cast<int>(a) % 3;
    return col == 0 ? 0.0f : col == 1 ? 0.5f : 1.0f;
}
// Integer division gives the row and the remainder in AnchorX the column: MiddleRight is 5, so row
// 1 gives 0.5 here and column 2 gives 1.0 there. The clamp sends out-of-range values to the top or
// bottom row.
float AnchorYFromTop(TextAnchor a) {
    const int row = std::clamp(static_cast<int>(a) / 3, 0, 2);
    return row == 0 ? 0.0f : row == 1 ? 0.5f : 1.0f;
}

// ---------------------------------------------------------------------------------------------------
// Rich text

namespace {

struct NamedColor {
    const char* name;
    uint32_t rgb;
};
// Names must be lower case, because ParseColorValue lower-cases the value before comparing. The
// numbers are 0xRRGGBB without alpha.
constexpr NamedColor kColors[] = {
    {"red", 0xFF0000},      {"green", 0x008000},    {"blue", 0x0000FF},     {"white", 0xFFFFFF},
    {"black", 0x000000},    {"yellow", 0xFFFF00},   {"cyan", 0x00FFFF},     {"magenta", 0xFF00FF},
    {"grey", 0x808080},     {"gray", 0x808080},     {"orange", 0xFFA500},   {"purple", 0x800080},
    {"brown", 0xA52A2A},    {"lime", 0x00FF00},     {"navy", 0x000080},     {"teal", 0x008080},
    {"olive", 0x808000},    {"maroon", 0x800000},   {"silver", 0xC0C0C0},   {"aqua", 0x00FFFF},
    {"fuchsia", 0xFF00FF},  {"darkblue", 0x0000A0}, {"lightblue", 0xADD8E6},
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Works byte by byte and keeps the length, so an offset found in the result is also valid in the
// input; ParseTag relies on that. The cast to unsigned char is needed because std::tolower is
// undefined for negative values.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Removes one matching pair. The size check stops a lone quote from counting as both ends, and
// mismatched quotes stay, so the value then fails to parse.
std::string_view StripQuotes(std::string_view v) {
    if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
        return v.substr(1, v.size() - 2);
    return v;
}

enum class TagType { Bold, Italic, Color, Size };

// raw is a view into the string given to Tokenize, which must outlive the tokens. It is kept for
// tags too, since a tag whose paired flag stays false is shown from raw.
struct Token {
    enum Kind { Literal, Open, Close } kind = Literal;
    std::string_view raw;
    TagType type = TagType::Bold;
    glm::vec4 color{1.0f};
    float size = 0.0f;
    bool paired = false;
};

// body is the text between the angle brackets. Keywords are matched on the lower-cased copy, but
// values are cut from body itself. t is written only on success, so a false return leaves it as it
// was.
bool ParseTag(std::string_view body, Token& t) {
    const std::string lower = Lower(body);
    if (lower == "b" || lower == "i") {
        t.kind = Token::Open;
        t.type = lower == "b" ? TagType::Bold : TagType::Italic;
        return true;
    }
    if (lower == "/b" || lower == "/i" || lower == "/color" || lower == "/size") {
        t.kind = Token::Close;
        t.type = lower == "/b" ? TagType::Bold : lower == "/i" ? TagType::Italic : lower == "/color" ? TagType::Color : TagType::Size;
        return true;
    }
    if (lower.rfind("color=", 0) == 0) {
        glm::vec4 c;
        if (!ParseColorValue(StripQuotes(body.substr(6)), c)) return false;
        t.kind = Token::Open;
        t.type = TagType::Color;
        t.color = c;
        return true;
    }
    if (lower.rfind("size=", 0) == 0) {
        const std::string_view v = StripQuotes(body.substr(5));
        float size = 0.0f;
        const auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), size);
        // The whole value must be a number: for "12px" parsing stops at the p and the tag is
        // refused. Writing the test as !(size > 0) also refuses NaN, and the upper limit refuses
        // infinity.
        if (ec != std::errc() || p != v.data() + v.size() || !(size > 0.0f) || size > 10000.0f) return false;
        t.kind = Token::Open;
        t.type = TagType::Size;
        t.size = size;
        return true;
    }
    return false;
}

// Literal text is not copied but tracked as the span from literalStart to the next accepted tag.
// "a<b>x</b>" gives literal "a", open, literal "x", close.
std::vector<Token> Tokenize(std::string_view text) {
    std::vector<Token> out;
    size_t literalStart = 0;
    auto flush = [&](size_t end) {
        if (end > literalStart) out.push_back(Token{Token::Literal, text.substr(literalStart, end - literalStart)});
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        const size_t close = text.find('>', i + 1);
        const size_t nextOpen = text.find('<', i + 1);
        // In "1 < 2 <b>" the first '<' meets another '<' before any '>', so only that one
        // character is skipped and the scan still finds the real tag.
        if (close == std::string_view::npos || (nextOpen != std::string_view::npos && nextOpen < close)) {
            ++i;  // a '<' that opens no tag is text
            continue;
        }
        Token t;
        t.raw = text.substr(i, close + 1 - i);
        if (!ParseTag(text.substr(i + 1, close - i - 1), t)) {
            // literalStart is left alone here, so the refused tag becomes part of the literal
            // around it.
            i = close + 1;  // unknown or malformed tag: literal text
            continue;
        }
        // The pending literal goes out before the tag, which keeps the tokens in text order.
        flush(i);
        out.push_back(t);
        i = close + 1;
        literalStart = i;
    }
    flush(text.size());
    return out;
}

}  // namespace

// out is written only on success. Six hex digits leave alpha at 1: "#FF8000" gives 1, 128/255
// (about 0.502), 0, 1. A value starting with '#' is never looked up as a name.
bool ParseColorValue(std::string_view value, glm::vec4& out) {
    if (!value.empty() && value[0] == '#') {
        const std::string_view hex = value.substr(1);
        if (hex.size() != 6 && hex.size() != 8) return false;
        float c[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        for (size_t k = 0; k < hex.size(); k += 2) {
            const int hi = HexDigit(hex[k]), lo = HexDigit(hex[k + 1]);
            if (hi < 0 || lo < 0) return false;
            c[k / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }
    const std::string lower = Lower(value);
    for (const NamedColor& n : kColors)
        if (lower == n.name) {
            out = {static_cast<float>((n.rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((n.rgb >> 8) & 0xFF) / 255.0f,
                   static_cast<float>(n.rgb & 0xFF) / 255.0f, 1.0f};
            return true;
        }
    return false;
}

std::vector<TextRun> ParseRichText(std::string_view text) {
    std::vector<Token> tokens = Tokenize(text);
    // Pair closing tags with the innermost open tag; anything unpaired is shown as it is written.
    std::vector<size_t> stack;
    for (size_t i = 0; i < tokens.size(); ++i) {
        Token& t = tokens[i];
        if (t.kind == Token::Open) {
            stack.push_back(i);
        } else if (t.kind == Token::Close) {
            // Only the top of the stack is compared, so an unclosed inner tag also blocks the
            // outer one. In "<b>x<i>y</b>z" the </b> meets <i>, nothing pairs, and the whole
            // string comes out as written in one run.
            if (!stack.empty() && tokens[stack.back()].type == t.type) {
                tokens[stack.back()].paired = true;
                t.paired = true;
                stack.pop_back();
            }
        }
    }
    std::vector<TextRun> runs;
    // The bottom entry is the default style and is never popped, so styles.back() is valid
    // throughout. Entries carry style only; their text stays empty, so a run copied from one
    // starts empty.
    std::vector<TextRun> styles{TextRun{}};
    auto append = [&](std::string_view s) {
        if (s.empty()) return;
        const TextRun& st = styles.back();
        if (!runs.empty() && runs.back().SameStyle(st)) {
            runs.back().text.append(s);
        } else {
            TextRun r = st;
            r.text = std::string(s);
            runs.push_back(std::move(r));
        }
    };
    for (const Token& t : tokens) {
        if (t.kind == Token::Literal || !t.paired) {
            append(t.raw);
        } else if (t.kind == Token::Open) {
            // Starting from the enclosing style makes nested tags add up: <i> inside <b> is both.
            // An inner colour or size replaces the outer one until its closing tag pops the entry.
            TextRun st = styles.back();
            switch (t.type) {
                case TagType::Bold: st.bold = true; break;
                case TagType::Italic: st.italic = true; break;
                case TagType::Color: st.hasColor = true; st.color = t.color; break;
                case TagType::Size: st.size = t.size; break;
            }
            styles.push_back(st);
        } else if (styles.size() > 1) {
            styles.pop_back();
        }
    }
    return runs;
}

std::string PlainText(std::string_view markedUp) {
    std::string out;
    for (const TextRun& r : ParseRichText(markedUp)) out += r.text;
    return out;
}

// ---------------------------------------------------------------------------------------------------
// Layout

namespace {

// run indexes the input runs, and the byte offsets refer to that run's text. They let a line be
// cut back into substrings without splitting a UTF-8 sequence.
struct Glyph {
    char32_t cp;
    uint32_t run;
    uint32_t byteStart, byteEnd;
    float advance;
    float size;
};

}  // namespace

// Works in passes: measure every character, choose line breaks as glyph index ranges, build line
// boxes from x = 0, then place the visible lines in the box. Without glyphs it returns no lines
// and zero width and height, with fontSize still set.
TextLayout LayoutTextRuns(const std::vector<TextRun>& runs, const TextLayoutParams& p) {
    TextLayout out;
    out.fontSize = p.fontSize;
    std::vector<Glyph> glyphs;
    for (size_t r = 0; r < runs.size(); ++r) {
        const TextRun& run = runs[r];
        // A size tag overrides p.fontSize, so best fit does not scale such runs.
        const float size = run.size > 0.0f ? run.size : p.fontSize;
        const ui::FontFace face = ui::FaceFor(p.bold || run.bold, p.italic || run.italic);
        for (size_t i = 0; i < run.text.size();) {
            const size_t start = i;
            // DecodeUtf8 moves i past the character. That is the loop's only advance, and it makes
            // start to i the character's byte range.
            const char32_t cp = ui::DecodeUtf8(run.text, i);
            glyphs.push_back(Glyph{cp, static_cast<uint32_t>(r), static_cast<uint32_t>(start), static_cast<uint32_t>(i),
                                   ui::GlyphAdvance(cp, size, face), size});
        }
    }
    if (glyphs.empty()) return out;

    // Line breaking: at spaces; a word longer than the line breaks between characters.
    struct Range {
        size_t start, end;
    };
    std::vector<Range> lines;
    // An infinite limit makes the overflow test below fail for every glyph, so only newlines break
    // the text.
    const float maxWidth = p.wrap ? p.box.width : std::numeric_limits<float>::infinity();
    const size_t n = glyphs.size();
    size_t lineStart = 0, i = 0;
    long lastSpace = -1;
    float width = 0.0f;
    while (i < n) {
        const Glyph& g = glyphs[i];
        // The newline belongs to neither line and its advance is not counted. Spaces after it are
        // kept, unlike the spaces skipped at a wrap.
        if (g.cp == '\n') {
            lines.push_back({lineStart, i});
            lineStart = ++i;
            width = 0.0f;
            lastSpace = -1;
            continue;
        }
        if (g.cp == ' ') lastSpace = static_cast<long>(i);
        // Requiring i > lineStart puts at least one glyph on each line, so the loop progresses
        // even in a box of zero width. Spaces may run past the edge; the small tolerance absorbs
        // rounding.
        if (g.cp != ' ' && i > lineStart && width + g.advance > maxWidth + 1e-3f) {
            if (lastSpace >= static_cast<long>(lineStart)) {
                lines.push_back({lineStart, static_cast<size_t>(lastSpace)});
                size_t next = static_cast<size_t>(lastSpace) + 1;
                while (next < n && glyphs[next].cp == ' ') ++next;
                // Goes back to the start of the word and measures it again. With a limit of 50 and
                // glyphs 10 wide, "abc defg" overflows at e (60), so the first line is "abc" and
                // the scan resumes at d.
                lineStart = i = next;
            } else {
                lines.push_back({lineStart, i});
                lineStart = i;
            }
            width = 0.0f;
            lastSpace = -1;
            continue;
        }
        width += g.advance;
        ++i;
    }
    // Added unconditionally, so text ending in a newline gets an empty last line.
    lines.push_back({lineStart, n});

    // Line boxes.
    const float ascentRatio = ui::AscentRatio(ui::FaceFor(p.bold, p.italic));
    std::vector<TextLayout::Line> built;
    built.reserve(lines.size());
    for (const Range& range : lines) {
        TextLayout::Line line;
        float maxSize = 0.0f;
        for (size_t k = range.start; k < range.end; ++k) maxSize = std::max(maxSize, glyphs[k].size);
        // An empty line takes the size of the newline that ends it, or the base size at the end of
        // the text, so blank lines keep their height.
        if (maxSize == 0.0f) maxSize = range.start < n ? glyphs[std::min(range.start, n - 1)].size : p.fontSize;
        line.height = maxSize * p.lineSpacing;
        size_t end = range.end;
        while (end > range.start && glyphs[end - 1].cp == ' ') --end;  // trailing spaces do not count
        float x = 0.0f;
        for (size_t k = range.start; k < end;) {
            const uint32_t r = glyphs[k].run;
            TextLayout::Run run;
            const TextRun& src = runs[r];
            run.bold = p.bold || src.bold;
            run.italic = p.italic || src.italic;
            run.hasColor = src.hasColor;
            run.color = src.color;
            run.size = glyphs[k].size;
            run.topLeft.x = x;
            const uint32_t byteStart = glyphs[k].byteStart;
            uint32_t byteEnd = byteStart;
            float w = 0.0f;
            // Glyphs of one run are adjacent in its text, so the first and last offsets bound the
            // substring to copy.
            while (k < end && glyphs[k].run == r) {
                w += glyphs[k].advance;
                byteEnd = glyphs[k].byteEnd;
                ++k;
            }
            run.text = src.text.substr(byteStart, byteEnd - byteStart);
            run.width = w;
            x += w;
            line.runs.push_back(std::move(run));
        }
        line.width = x;
        // Totals are taken before truncation; best fit depends on them to see the full extent.
        out.width = std::max(out.width, x);
        out.height += line.height;
        built.push_back(std::move(line));
    }

    // Vertical placement: with truncation only the lines that fit are shown (and aligned).
    size_t visible = built.size();
    if (p.truncate) {
        float h = 0.0f;
        visible = 0;
        for (const auto& l : built) {
            // Stops at the first line that does not fit, even if a later one is shorter. With a
            // height of 50 and lines of 20, two lines show.
            if (h + l.height > p.box.height + 1e-3f) break;
            h += l.height;
            ++visible;
        }
        out.truncated = visible < built.size();
    }
    float shownHeight = 0.0f;
    for (size_t k = 0; k < visible; ++k) shownHeight += built[k].height;
    // y points up, so the free height is taken off the top edge: 100 high with 40 shown and middle
    // alignment starts 30 below the top. If the text is taller than the box the free height is
    // negative, and lower alignment pushes it out above.
    float top = p.box.yMax() - (p.box.height - shownHeight) * AnchorYFromTop(p.alignment);
    const float ax = AnchorX(p.alignment);
    for (size_t k = 0; k < visible; ++k) {
        TextLayout::Line& line = built[k];
        float maxSize = 0.0f;
        for (const auto& r : line.runs) maxSize = std::max(maxSize, r.size);
        // A line without runs has no size to read, so it is recovered from the height; the minimum
        // avoids dividing by zero.
        if (maxSize == 0.0f) maxSize = line.height / std::max(p.lineSpacing, 1e-6f);
        line.top = top;
        line.baseline = top - maxSize * ascentRatio;
        const float xOffset = p.box.x + (p.box.width - line.width) * ax;
        for (auto& r : line.runs) {
            r.topLeft.x += xOffset;
            // Runs of different sizes share the baseline. With an ascent ratio of 0.8, sizes 20
            // and 10 put the baseline 16 below the line's top and the smaller run's top 8 below
            // it.
            r.topLeft.y = line.baseline + r.size * ascentRatio;
        }
        top -= line.height;
        out.lines.push_back(std::move(line));
    }
    return out;
}

// ---------------------------------------------------------------------------------------------------
// Text

void Text::SetText(std::string value) {
    if (value == text) return;
    text = std::move(value);
    SetLayoutDirty();
}

void Text::SetFontSize(int size) {
    if (size == fontSize) return;
    fontSize = size;
    SetLayoutDirty();
}

std::vector<TextRun> Text::runs() const {
    if (richText) return ParseRichText(text);
    std::vector<TextRun> r;
    if (!text.empty()) r.push_back(TextRun{text});
    return r;
}

namespace {
bool IsBold(FontStyle s) { return s == FontStyle::Bold || s == FontStyle::BoldAndItalic; }
bool IsItalic(FontStyle s) { return s == FontStyle::Italic || s == FontStyle::BoldAndItalic; }
}  // namespace

// The returned reference points into layoutCache_, so a later call that rebuilds the layout
// changes what it refers to. Without a RectTransform the box is empty.
const TextLayout& Text::Layout() const {
    Rect box(0, 0, 0, 0);
    if (RectTransform* r = rectTransform()) box = r->rect();
    Cache& c = layoutCache_;
    const bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
    const bool truncate = verticalOverflow == VerticalWrapMode::Truncate;
    // The fields are public and can change without a setter, hence the comparison by value. x and
    // y count because line positions include the box's origin. A new field that affects layout
    // must be added both here and to the copies below.
    if (c.text == text && c.fontSize == fontSize && c.style == static_cast<int>(fontStyle) &&
        c.align == static_cast<int>(alignment) && c.lineSpacing == lineSpacing && c.rich == richText && c.wrap == wrap &&
        c.truncate == truncate && c.best == resizeTextForBestFit && c.bestMin == resizeTextMinSize &&
        c.bestMax == resizeTextMaxSize && c.w == box.width && c.h == box.height && c.x == box.x && c.y == box.y)
        return c.layout;
    c.text = text;
    c.fontSize = fontSize;
    c.style = static_cast<int>(fontStyle);
    c.align = static_cast<int>(alignment);
    c.lineSpacing = lineSpacing;
    c.rich = richText;
    c.wrap = wrap;
    c.truncate = truncate;
    c.best = resizeTextForBestFit;
    c.bestMin = resizeTextMinSize;
    c.bestMax = resizeTextMaxSize;
    c.w = box.width;
    c.h = box.height;
    c.x = box.x;
    c.y = box.y;

    const std::vector<TextRun> rs = runs();
    TextLayoutParams p;
    p.box = box;
    p.fontSize = static_cast<float>(fontSize);
    p.lineSpacing = lineSpacing;
    p.bold = IsBold(fontStyle);
    p.italic = IsItalic(fontStyle);
    p.alignment = alignment;
    p.wrap = wrap;
    p.truncate = truncate;
    if (resizeTextForBestFit) {
        int lo = std::min(resizeTextMinSize, resizeTextMaxSize), hi = std::max(resizeTextMinSize, resizeTextMaxSize);
        int best = lo;
        TextLayoutParams probe = p;
        probe.truncate = false;
        // Binary search, which takes it that sizes above a failing one fail too. From 10 to 40 it
        // tries 25, then 33 if that fits, and needs at most five layouts. best starts at the
        // minimum, which remains the result when nothing fits.
        while (lo <= hi) {
            const int mid = lo + (hi - lo) / 2;
            probe.fontSize = static_cast<float>(mid);
            const TextLayout l = LayoutTextRuns(rs, probe);
            const bool fits = l.height <= box.height + 1e-3f && l.width <= box.width + 1e-3f;
            if (fits) {
                best = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        p.fontSize = static_cast<float>(best);
    }
    c.layout = LayoutTextRuns(rs, p);
    return c.layout;
}

// Measures at fontSize even when best fit is on. Alignment is not part of the key because it moves
// lines without changing their width.
float Text::preferredWidth() const {
    const int style = static_cast<int>(fontStyle);
    if (prefKey_ != text || prefSize_ != fontSize || prefStyle_ != style || prefRich_ != richText ||
        prefLineSpacing_ != lineSpacing) {
        prefKey_ = text;
        prefSize_ = fontSize;
        prefStyle_ = style;
        prefRich_ = richText;
        prefLineSpacing_ = lineSpacing;
        prefHeightFor_ = -1.0f;
        TextLayoutParams p;
        p.fontSize = static_cast<float>(fontSize);
        p.lineSpacing = lineSpacing;
        p.bold = IsBold(fontStyle);
        p.italic = IsItalic(fontStyle);
        p.wrap = false;
        p.truncate = false;
        prefWidth_ = LayoutTextRuns(runs(), p).width;
    }
    return prefWidth_;
}

float Text::PreferredHeightForWidth(float width) const {
    preferredWidth();  // refreshes the key
    const bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
    const float w = wrap ? width : -1.0f;
    if (prefHeightFor_ != w) {
        prefHeightFor_ = w;
        TextLayoutParams p;
        // The box's zero height has no effect on the sum of line heights. A negative width becomes
        // zero, where wrapping still places one character per line.
        p.box = Rect(0, 0, std::max(0.0f, width), 0);
        p.fontSize = static_cast<float>(fontSize);
        p.lineSpacing = lineSpacing;
        p.bold = IsBold(fontStyle);
        p.italic = IsItalic(fontStyle);
        p.wrap = wrap;
        p.truncate = false;
        prefHeight_ = LayoutTextRuns(runs(), p).height;
    }
    return prefHeight_;
}

float Text::preferredHeight() const {
    RectTransform* r = rectTransform();
    return PreferredHeightForWidth(r ? r->rect().width : 0.0f);
}

// The caches are left out because they are derived from these fields; Layout() notices a changed
// field by comparison.
void Text::Reflect(FieldVisitor& v) {
    Graphic::Reflect(v);
    v("text", text);
    v("fontSize", fontSize);
    v("fontStyle", fontStyle);
    v("alignment", alignment);
    v("lineSpacing", lineSpacing);
    v("richText", richText);
    v("horizontalOverflow", horizontalOverflow);
    v("verticalOverflow", verticalOverflow);
    v("resizeTextForBestFit", resizeTextForBestFit);
    v("resizeTextMinSize", resizeTextMinSize);
    v("resizeTextMaxSize", resizeTextMaxSize);
}

VI_REGISTER_COMPONENT(Text);

}  // namespace engine
