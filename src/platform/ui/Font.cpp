/*
 * Measures text by decoding UTF-8 one codepoint at a time, looking up each advance per unit of
 * pixel height in a per-face cache, and scaling by the font size last. The faces are loaded
 * together on the first call that needs one, and a face that did not load hands its queries to the
 * regular one. Lookups fill that shared cache without a lock, so measuring belongs on one thread.
 */
#include "platform/ui/Font.h"

#include <stb_truetype.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/Log.h"

namespace engine::ui {

namespace {

// Indexed by the FontFace value, so the order must match the enum.
const char* const kFaceFiles[3] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf"};
constexpr float kFallbackAdvance = 0.55f;
// Lies above the last codepoint of kGlyphRanges (0x2717), so each drawable character is served
// from the flat table and the map holds only rare ones.
constexpr char32_t kTableSize = 0x2800;

// The first folder that has the file wins, separately for each face. The error_code overload makes
// an unreadable folder count as a miss instead of throwing.
std::string FindFontFile(const char* name) {
    std::vector<std::filesystem::path> dirs;
    if (const char* env = std::getenv("VOLTISLE_FONT_DIR")) dirs.emplace_back(env);
    dirs.emplace_back("/usr/share/fonts/truetype/dejavu");
    dirs.emplace_back("/usr/share/fonts/TTF");
    dirs.emplace_back("/usr/share/fonts/dejavu");
    for (const auto& d : dirs) {
        std::error_code ec;
        auto p = d / name;
        if (std::filesystem::exists(p, ec)) return p.string();
    }
    return {};
}

bool InRanges(char32_t c) {
    // Both ends of a pair are inclusive, so the euro sign is a pair of equal values. The closing 0
    // sits where a first codepoint would, which ends the loop.
    for (size_t i = 0; kGlyphRanges[i] != 0; i += 2)
        if (c >= kGlyphRanges[i] && c <= kGlyphRanges[i + 1]) return true;
    return false;
}

// One face: advances per unit of font size (pixel height), cached by codepoint.
struct Face {
    bool ok = false;
    // stb_truetype keeps a pointer into these bytes instead of copying them, so they must outlive
    // info and must not be reallocated after Load.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float unitScale = 0.0f;  // advance units -> per unit of pixel height
    float ascent = 0.8f;     // per unit of pixel height
    std::vector<float> table;  // < kTableSize; negative = not yet known
    std::unordered_map<char32_t, float> others;
    float question = kFallbackAdvance;

    bool Load(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (data.empty()) return false;
        const int offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
        if (offset < 0 || !stbtt_InitFont(&info, data.data(), offset)) return false;
        // The scale is 1 / (ascent - descent) in font units: with 1900 and -500 it is 1/2400, so
        // an advance of 1200 units becomes 0.5, or 12 at font size 24.
        unitScale = stbtt_ScaleForPixelHeight(&info, 1.0f);
        int asc = 0, desc = 0, gap = 0;
        stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
        ascent = static_cast<float>(asc) * unitScale;
        ok = true;
        table.assign(kTableSize, -1.0f);
        // Has to follow the assignment of unitScale, which Raw multiplies by.
        question = Raw('?');
        return true;
    }

    float Raw(char32_t c) const {
        const int glyph = stbtt_FindGlyphIndex(&info, static_cast<int>(c));
        // Glyph 0 means the face lacks the character. The negative result keeps that apart from a
        // real advance of zero.
        if (glyph == 0) return -1.0f;
        int advance = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&info, glyph, &advance, &lsb);
        return static_cast<float>(advance) * unitScale;
    }

    float Compute(char32_t c) const {
        // Control characters are handled before the range test; they lie outside kGlyphRanges and
        // would otherwise measure as '?'.
        if (c == '\t') return Compute(' ') * 4.0f;
        if (c == '\r' || c == '\n') return 0.0f;
        if (!InRanges(c)) return question;
        const float a = Raw(c);
        return a < 0.0f ? question : a;
    }

    float Advance(char32_t c) {
        if (!ok) return c == '\t' ? kFallbackAdvance * 4.0f : kFallbackAdvance;
        if (c < kTableSize) {
            float& slot = table[c];
            if (slot < 0.0f) slot = Compute(c);
            return slot;
        }
        auto it = others.find(c);
        if (it != others.end()) return it->second;
        const float a = Compute(c);
        others.emplace(c, a);
        return a;
    }
};

struct Fonts {
    std::array<Face, 3> faces;
    bool any = false;
    Fonts() {
        for (int i = 0; i < 3; ++i) {
            const std::string path = FindFontFile(kFaceFiles[i]);
            if (!path.empty()) faces[static_cast<size_t>(i)].Load(path);
        }
        any = faces[0].ok;
        // Only a missing regular face is reported; bold and oblique fall back to it silently.
        if (!any) Log::Warning("interface font DejaVuSans.ttf not found (install fonts-dejavu-core): text sizes are estimates");
    }
    Face& Get(FontFace f) {
        Face& face = faces[static_cast<size_t>(f)];
        // If the regular face failed too, it is still returned, and its Advance gives the
        // estimates.
        return face.ok ? face : faces[0];
    }
};

Fonts& F() {
    static Fonts fonts;
    return fonts;
}

}  // namespace

// Needs i < s.size(). The lead byte gives the length and its top bits, and each following byte
// adds six: E2 82 AC gives 0x2000 + 0x80 + 0x2C = 0x20AC.
char32_t DecodeUtf8(std::string_view s, size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    auto cont = [&](size_t k) -> int {
        if (i + k >= s.size()) return -1;
        const auto b = static_cast<unsigned char>(s[i + k]);
        return (b & 0xC0) == 0x80 ? (b & 0x3F) : -1;
    };
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int len = 0;
    char32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k < len; ++k) {
        const int c = cont(static_cast<size_t>(k));
        if (c < 0) {
            // Skips only the lead byte, so a valid character after a broken sequence survives: C3
            // 41 gives U+FFFD, then 'A'. A sequence cut off by the end of the text takes this path
            // too.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | static_cast<char32_t>(c);
    }
    i += static_cast<size_t>(len);
    return cp;
}

float GlyphAdvance(char32_t codepoint, float fontSize, FontFace face) {
    return F().Get(face).Advance(codepoint) * fontSize;
}

float MeasureWidth(std::string_view utf8, float fontSize, FontFace face) {
    Face& f = F().Get(face);
    float w = 0.0f;
    for (size_t i = 0; i < utf8.size();) w += f.Advance(DecodeUtf8(utf8, i));
    return w * fontSize;
}

float AscentRatio(FontFace face) { return F().Get(face).ascent; }

bool FontAvailable() { return F().any; }

// Searches the disk again on each call and applies no fallback, so it can be empty for bold while
// bold text is measured with the regular face.
std::string FontFile(FontFace face) { return FindFontFile(kFaceFiles[static_cast<int>(face)]); }

}  // namespace engine::ui
