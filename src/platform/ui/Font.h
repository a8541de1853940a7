// Text measuring with the interface font, DejaVu Sans (regular, bold, oblique), read through
// stb_truetype: the same faces and the same advances the desktop backend draws with (Dear ImGui's atlas
// built from the same files, no kerning).
//
// Sizes: a font size is the font's pixel height (ascent minus descent), the size Dear ImGui is given;
// one line of text is fontSize × lineSpacing high. Advances scale linearly with the size. Characters
// outside kGlyphRanges, or missing from the face, measure as '?' (the glyph drawn in their place);
// a tab measures as four spaces. Bold italic uses the bold face (as the drawing does).
//
// Files: VOLTISLE_FONT_DIR, then /usr/share/fonts/truetype/dejavu, /usr/share/fonts/TTF,
// /usr/share/fonts/dejavu. Without the font file, advances are estimated (0.55 × size) and one warning
// is logged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine::ui {

enum class FontFace { Regular = 0, Bold = 1, Italic = 2 };

inline FontFace FaceFor(bool bold, bool italic) {
    return bold ? FontFace::Bold : italic ? FontFace::Italic : FontFace::Regular;
}

// Pairs of first and last codepoints the interface font atlas holds, ending with 0 (the same list the
// desktop atlas is built from): Latin-1, Latin Extended-A, general punctuation, the euro sign, arrows,
// check marks.
inline constexpr char32_t kGlyphRanges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2010, 0x2027, 0x2030, 0x203A,
                                            0x20AC, 0x20AC, 0x2190, 0x2195, 0x2713, 0x2717, 0};

// Advance of one codepoint at a font size (canvas units).
float GlyphAdvance(char32_t codepoint, float fontSize, FontFace face);
// Width of a UTF-8 string on one line (newlines are not special here).
float MeasureWidth(std::string_view utf8, float fontSize, FontFace face);
// Height of the ascent (baseline to top of the glyph box) per unit of font size, for a face.
float AscentRatio(FontFace face);
// Whether the font files were found.
bool FontAvailable();
// The font file of a face ("" when not found), searched in the folders above.
std::string FontFile(FontFace face);

// Decodes one UTF-8 codepoint at text[i] and moves i past it (invalid bytes give U+FFFD, one byte).
char32_t DecodeUtf8(std::string_view text, size_t& i);

}  // namespace engine::ui
