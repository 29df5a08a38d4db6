#pragma once

#include <map>
#include <string>
#include <vector>
#include <wx/string.h>

#include "Canvas.h"

/// A tiny bitmap font built into the generator, so that labels can be drawn
/// without a font server or a display. Each glyph is a grid of cells that is
/// scaled up when drawn; glyphs are proportional, one cell apart.
class PixelFont
{
public:
    /// Letters, digits and a blank on a grid seven cells high.
    static const PixelFont& Standard();
    /// Digits one to six on a grid five cells high, for small superscripts.
    static const PixelFont& Small();

    /// The width of the text at the given cell size, in pixels.
    double TextWidth(const wxString& text, double scale) const;
    /// The height of a line at the given cell size, in pixels.
    double Height(double scale) const { return m_height * scale; }
    /// Draws the text with its top-left corner at (x, y); throws
    /// std::invalid_argument naming a character the font lacks.
    void Draw(Canvas& canvas, const wxString& text, double x, double y, double scale, const Rgba& colour) const;

private:
    using Glyph = std::vector<std::string>;

    PixelFont(int height, std::map<wxUniChar, Glyph> glyphs);
    const Glyph& GlyphOf(wxUniChar character) const;

    int m_height;
    std::map<wxUniChar, Glyph> m_glyphs;
};
