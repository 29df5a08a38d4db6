/*
 * Holds two fixed glyph sets as maps from character to rows of strings, in which '#' marks a
 * filled cell. Standard and Small each build their font once as a function-local static and return
 * a reference to it. TextWidth and Draw look each character up through GlyphOf, which throws for a
 * missing one, and advance by the glyph's width plus one blank cell. Draw turns each glyph into a
 * Shape filled on the Canvas, so cells at fractional positions or scales get the canvas's sampled
 * edges.
 */
#include "PixelFont.h"

#include <cmath>
#include <stdexcept>

PixelFont::PixelFont(int height, std::map<wxUniChar, Glyph> glyphs) : m_height(height), m_glyphs(std::move(glyphs))
{
}

const PixelFont& PixelFont::Standard()
{
    // Built on the first call only. A glyph's width is the length of its first row, so glyphs in
    // this table have different widths.
    static const PixelFont font(7, {
        {' ', {"...", "...", "...", "...", "...", "...", "..."}},
        {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
        {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
        {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
        {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
        {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
        {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
        {'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####"}},
        {'b', {"#....", "#....", "#.##.", "##..#", "#...#", "#...#", "####."}},
        {'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".###."}},
        {'i', {"#", ".", "#", "#", "#", "#", "#"}},
        {'l', {"#.", "#.", "#.", "#.", "#.", "#.", ".#"}},
        {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
        {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
        {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
        {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
        {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
        {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
        {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
        {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
        {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
        {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    });
    return font;
}

const PixelFont& PixelFont::Small()
{
    // Holds only the digits 1 to 6, matching the heading levels that ThemeArtist accepts.
    static const PixelFont font(5, {
        {'1', {".#.", "##.", ".#.", ".#.", "###"}},
        {'2', {"##.", "..#", ".#.", "#..", "###"}},
        {'3', {"##.", "..#", ".#.", "..#", "##."}},
        {'4', {"#.#", "#.#", "###", "..#", "..#"}},
        {'5', {"###", "#..", "##.", "..#", "##."}},
        {'6', {".##", "#..", "###", "#.#", "###"}},
    });
    return font;
}

const PixelFont::Glyph& PixelFont::GlyphOf(wxUniChar character) const
{
    auto found = m_glyphs.find(character);
    if (found == m_glyphs.end()) {
        // There is no fallback glyph: a missing character throws, and the message gives it in
        // UTF-8.
        throw std::invalid_argument("the pixel font has no glyph for '" + wxString(character).utf8_string() + "'");
    }
    return found->second;
}

double PixelFont::TextWidth(const wxString& text, double scale) const
{
    double cells = 0;
    for (wxUniChar character : text) {
        // Each glyph adds its width plus one gap cell; characters without a glyph throw before any
        // width is returned.
        cells += GlyphOf(character).front().size() + 1;
    }
    // The last gap is taken off, and empty text is 0 wide. For "OK" at scale 2, each glyph is 5
    // cells wide, so (5 + 1) * 2 - 1 = 11 cells, or 22 pixels.
    return text.empty() ? 0 : (cells - 1) * scale;
}

void PixelFont::Draw(Canvas& canvas, const wxString& text, double x, double y, double scale,
                     const Rgba& colour) const
{
    double left = x;
    for (wxUniChar character : text) {
        const Glyph& glyph = GlyphOf(character);
        // The origin is copied because `left` moves on after each glyph; the glyph itself is held
        // by reference, and Fill uses it before returning.
        const double glyphLeft = left;
        canvas.Fill(
            [&glyph, glyphLeft, y, scale](double px, double py) {
                double col = std::floor((px - glyphLeft) / scale);
                double row = std::floor((py - y) / scale);
                // The point is mapped to a cell with floor((p - origin) / scale); points outside
                // the glyph's grid are not in the shape.
                if (row < 0 || col < 0 || row >= glyph.size() || col >= glyph.front().size()) {
                    return false;
                }
                return glyph[static_cast<size_t>(row)][static_cast<size_t>(col)] == '#';
            },
            colour);
        // Advances by the same width plus gap that TextWidth counts, so drawn text matches its
        // measured width.
        left += (glyph.front().size() + 1) * scale;
    }
}
