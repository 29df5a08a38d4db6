/*
 * Draws named icons and dialog images for the theme onto a Canvas. Render looks up the recipe name
 * in a fixed table of static member functions, makes a transparent canvas of the requested size,
 * lets the recipe paint on it and returns the result as an RGBA wxImage. Each recipe first checks
 * a minimum size through RequireSize, and invalid arguments throw std::invalid_argument; the
 * button recipes read their state through ButtonState. Later fills cover earlier ones, so the
 * order of calls in a recipe is its layering. Most recipes use fixed pixel positions, so a larger
 * canvas leaves their drawing in the top-left corner; Application scales with the width, and the
 * dialog and button recipes follow the width and height.
 */
#include "ThemeArtist.h"

#include <cmath>
#include <map>
#include <stdexcept>

#include "PixelFont.h"

namespace {
// The icon theme's palette, so that drawn icons sit well beside its icons.
const Rgba Ink = RgbHex(0x2e3436);
const Rgba Grey = RgbHex(0x555753);
const Rgba MidGrey = RgbHex(0x888a85);
const Rgba LightGrey = RgbHex(0xbabdb6);
const Rgba Paper = RgbHex(0xffffff);
const Rgba PaleGrey = RgbHex(0xeeeeec);
const Rgba SkyBlue = RgbHex(0x729fcf);
const Rgba Blue = RgbHex(0x3465a4);
const Rgba DarkBlue = RgbHex(0x204a87);
const Rgba Red = RgbHex(0xcc0000);
const Rgba LightRed = RgbHex(0xef2929);
const Rgba DarkRed = RgbHex(0xa40000);
const Rgba Yellow = RgbHex(0xfce94f);
const Rgba Butter = RgbHex(0xedd400);
const Rgba Green = RgbHex(0x4e9a06);
const Rgba Chameleon = RgbHex(0x73d216);

const double Pi = 3.14159265358979323846;

// Checks minimums only, so larger canvases pass; the message names the recipe and its size, for
// example "heading needs at least 16x16 pixels".
void RequireSize(const Canvas& canvas, int width, int height, const wxString& recipe)
{
    if (canvas.Width() < width || canvas.Height() < height) {
        throw std::invalid_argument(wxString::Format("%s needs at least %dx%d pixels", recipe, width, height)
                                        .utf8_string());
    }
}

/// A rounded outline `line` pixels wide, lying just inside the rectangle.
Canvas::Shape Frame(double x, double y, double width, double height, double radius, double line)
{
    // The outer rounded rectangle minus one inset by `line` on every side, with the inner radius
    // reduced by `line` but not below zero. Frame(0, 0, 40, 20, 4, 1) leaves a one-pixel ring
    // around a 38 by 18 hole with radius 3.
    return Canvas::Difference(Canvas::RoundedRect(x, y, width, height, radius),
                              Canvas::RoundedRect(x + line, y + line, width - 2 * line, height - 2 * line,
                                                  std::max(0.0, radius - line)));
}
} // namespace

wxImage ThemeArtist::Render(const wxString& recipe, const wxArrayString& arguments, int width, int height) const
{
    using Recipe = void (*)(Canvas&, const wxArrayString&);
    // The table is built once, and the name lookup is exact and case sensitive; the arguments go
    // to the recipe unchanged.
    static const std::map<wxString, Recipe> recipes = {
        {"heading", &ThemeArtist::Heading},
        {"text-colour", &ThemeArtist::TextColour},
        {"highlight", &ThemeArtist::Highlight},
        {"page-colour", &ThemeArtist::PageColour},
        {"bullets", &ThemeArtist::Bullets},
        {"numbering", &ThemeArtist::Numbering},
        {"horizontal-rule", &ThemeArtist::HorizontalRule},
        {"table-of-contents", &ThemeArtist::TableOfContents},
        {"show-pane", &ThemeArtist::ShowPane},
        {"book-check", &ThemeArtist::BookCheck},
        {"application", &ThemeArtist::Application},
        {"about-background", &ThemeArtist::AboutBackground},
        {"close-button", &ThemeArtist::CloseButton},
        {"ok-button", &ThemeArtist::OkButton},
        {"file-button", &ThemeArtist::FileButton},
    };
    auto found = recipes.find(recipe);
    if (found == recipes.end()) {
        // An unknown name throws before any canvas is allocated.
        throw std::invalid_argument("unknown recipe \"" + recipe.utf8_string() + "\"");
    }
    Canvas canvas(width, height);
    found->second(canvas, arguments);
    return canvas.ToImage();
}

// Returns 0 for normal, 1 for current and 2 for pressed, the index the button recipes use for
// their colour arrays. Only the first argument is read; any other value, or none at all, throws.
int ThemeArtist::ButtonState(const wxArrayString& arguments)
{
    static const wxString states[] = {"normal", "current", "pressed"};
    for (int i = 0; i < 3; ++i) {
        if (!arguments.empty() && arguments[0] == states[i]) {
            return i;
        }
    }
    throw std::invalid_argument("a button needs the state normal, current or pressed");
}

void ThemeArtist::Page(Canvas& canvas, double x, double y, double width, double height, const Rgba& fill)
{
    // The fold is a quarter of the width, rounded half away from zero; a width of 10 gives 3.
    double fold = std::round(width / 4);
    std::vector<std::pair<double, double>> outline = {
        {x, y}, {x + width - fold, y}, {x + width, y + fold}, {x + width, y + height}, {x, y + height}};
    // The outline polygon is filled in MidGrey, then the inner polygon, inset by one pixel, is
    // filled in `fill`.
    canvas.Fill(Canvas::Polygon(outline), MidGrey);
    std::vector<std::pair<double, double>> inner = {{x + 1, y + 1},
                                                    {x + width - fold - 0.4, y + 1},
                                                    {x + width - 1, y + fold + 0.4},
                                                    {x + width - 1, y + height - 1},
                                                    {x + 1, y + height - 1}};
    canvas.Fill(Canvas::Polygon(inner), fill);
    // The fold triangle is drawn last, so it covers the fill in the top-right corner.
    canvas.Fill(Canvas::Polygon({{x + width - fold, y}, {x + width - fold, y + fold}, {x + width, y + fold}}),
                LightGrey);
}

void ThemeArtist::Heading(Canvas& canvas, const wxArrayString& arguments)
{
    RequireSize(canvas, 16, 16, "heading");
    long level = 0;
    // ToLong must parse the argument and the level must be 1 to 6. The text itself is drawn in the
    // Small font, which holds only those six digits.
    if (arguments.empty() || !arguments[0].ToLong(&level) || level < 1 || level > 6) {
        throw std::invalid_argument("a heading needs a level from 1 to 6");
    }
    // At scale 2 the 7-row 'H' spans rows 1 to 14; the level digit is drawn at scale 1, five rows
    // from row 10, beside the H's lower right.
    PixelFont::Standard().Draw(canvas, "H", 1, 1, 2, DarkBlue);
    PixelFont::Small().Draw(canvas, arguments[0], 12, 10, 1, Red);
}

void ThemeArtist::TextColour(Canvas& canvas, const wxArrayString&)
{
    RequireSize(canvas, 16, 16, "text-colour");
    // Two 2.2-wide strokes meet at (8, 1.5) to form the letter's sides, the rectangle is its
    // crossbar, and the red band below fills the bottom four rows.
    canvas.Fill(Canvas::Line(3.5, 10.5, 8, 1.5, 2.2), Ink);
    canvas.Fill(Canvas::Line(8, 1.5, 12.5, 10.5, 2.2), Ink);
    canvas.Fill(Canvas::Rect(5, 7, 6, 1.6), Ink);
    canvas.Fill(Canvas::Rect(1, 12, 14, 4), Red);
}

void ThemeArtist::Highlight(Canvas& canvas, const wxArrayString&)
{
    RequireSize(canvas, 16, 16, "highlight");
    // A marker pen held at a slant above the colour it lays down.
    canvas.Fill(Canvas::Polygon({{5, 8}, {11, 1}, {14.5, 4}, {8.5, 11}}), MidGrey);
    canvas.Fill(Canvas::Polygon({{6, 8.2}, {11.2, 2.2}, {13.3, 4}, {8.3, 9.8}}), PaleGrey);
    // The Butter quad covers the lower end of the pen, where the grey outline begins, as its tip.
    canvas.Fill(Canvas::Polygon({{5, 8}, {8.5, 11}, {5.5, 12}, {4, 10.5}}), Butter);
    canvas.Fill(Canvas::Rect(1, 12.5, 14, 3.5), Yellow);
    // A frame with radius 0 and a line of 0.8 outlines the yellow band in a darker yellow.
    canvas.Fill(Frame(1, 12.5, 14, 3.5, 0, 0.8), Butter);
}

void ThemeArtist::PageColour(Canvas& canvas, const wxArrayString&)
{
    RequireSize(canvas, 16, 16, "page-colour");
    // A 10 by 12 page whose fold is round(2.5) = 3, filled with the colour that the band below
    // repeats in a deeper shade.
    Page(canvas, 3, 0, 10, 12, SkyBlue);
    canvas.Fill(Canvas::Rect(1, 12.5, 14, 3.5), Blue);
}

void ThemeArtist::Bullets(Canvas& canvas, const wxArrayString&)
{
    RequireSize(canvas, 16, 16, "bullets");
    for (double y : {3.5, 8.0, 12.5}) {
        canvas.Fill(Canvas::Ellipse(2.5, y, 1.6, 1.6), Blue);
        // Each bar is centred on its bullet's y by starting half its 1.5 height above it.
        canvas.Fill(Canvas::Rect(6, y - 0.75, 9, 1.5), Grey);
    }
}

void ThemeArtist::Numbering(Canvas& canvas, const wxArrayString&)
{
    RequireSize(canvas, 16, 16, "numbering");
    // Two numbered items of two lines each: the small digits stay on whole pixels.
    const wxString digits[] = {"1", "2"};
    for (int i = 0; i < 2; ++i) {
        // Whole-number tops at scale 1 put the digits' cells on whole pixels: rows 1 to 5 for the
        // first item and 9 to 13 for the second.
        double top = 1 + i * 8;
        PixelFont::Small().Draw(canvas, digits[i], 0, top, 1, Blue);
        canvas.Fill(Canvas::Rect(5, top + 1, 10, 1.5), Grey);
        canvas.Fill(Canvas::Rect(5, top + 4, 7, 1.5), MidGrey);
    }
}

void ThemeArtist::HorizontalRule(Canvas& canvas, const wxArrayString&)
{
    RequireSize(canvas, 16, 16, "horizontal-rule");
    for (double y : {2.0, 4.5, 11.0, 13.5}) {
        // The lines above the rule are 12 long and those below it are 9, around a two-pixel blue
        // rule on rows 7 and 8.
        canvas.Fill(Canvas::Rect(2, y, y > 10 ? 9 : 12, 1), MidGrey);
    }
    canvas.Fill(Canvas::Rect(0.5, 7, 15, 2), Blue);
}

void ThemeArtist::TableOfContents(Canvas& canvas, const wxArrayString&)
{
    RequireSize(canvas, 32, 32, "table-of-contents");
    Page(canvas, 5.5, 1.5, 21, 29, Paper);
    struct Row
    {
        double indent;
        double length;
    };
    const Row rows[] = {{0, 7}, {3, 5}, {3, 6}, {0, 8}, {3, 4}};
    for (int i = 0; i < 5; ++i) {
        double y = 9 + i * 4;
        // Rows without an indent stand for headings and are blue; indented entries are grey.
        canvas.Fill(Canvas::Rect(9 + rows[i].indent, y, rows[i].length, 2), rows[i].indent == 0 ? Blue : Grey);
        // The dot leaders start one pixel after the row's bar and step by 2 while x is below 20,
        // before the page-number block at 20.5. The row {0, 7} gets dots at 17 and 19, and the row
        // {0, 8} gets one at 18.
        for (double dot = 10 + rows[i].indent + rows[i].length; dot < 20; dot += 2) {
            canvas.Fill(Canvas::Rect(dot, y + 1, 1, 1), MidGrey);
        }
        canvas.Fill(Canvas::Rect(20.5, y, 2.5, 2), Grey);
    }
}

void ThemeArtist::ShowPane(Canvas& canvas, const wxArrayString& arguments)
{
    RequireSize(canvas, 32, 32, "show-pane");
    // Only "left" or "right" is accepted, matched exactly.
    bool left = !arguments.empty() && arguments[0] == "left";
    if (!left && (arguments.empty() || arguments[0] != "right")) {
        throw std::invalid_argument("show-pane needs the side left or right");
    }
    const double x = 1.5, y = 4.5, width = 29, height = 24;
    canvas.Fill(Canvas::RoundedRect(x, y, width, height, 2), Grey);
    canvas.Fill(Canvas::Rect(x + 1, y + 6, width - 2, height - 7), Paper);
    // The title bar is inset one pixel inside the grey window, under a SkyBlue to Blue gradient.
    canvas.Fill(Canvas::RoundedRect(x + 1, y + 1, width - 2, 5, 1), Canvas::VerticalGradient(y, SkyBlue, y + 6, Blue));
    // The pane is 9 wide, on the left or ending one pixel from the right edge (x 21.5 to 30.5 wide
    // of 29). Its divider is drawn on the side that faces the text.
    double paneLeft = left ? x + 1 : x + width - 10;
    canvas.Fill(Canvas::Rect(paneLeft, y + 6, 9, height - 7), RgbHex(0xdbe6f4));
    canvas.Fill(Canvas::Rect(left ? paneLeft + 9 : paneLeft - 1, y + 6, 1, height - 7), SkyBlue);
    for (int i = 0; i < 4; ++i) {
        canvas.Fill(Canvas::Rect(paneLeft + 2, y + 9 + i * 4, i % 2 ? 4 : 5, 1.5), Blue);
    }
    // The text lines go on the side away from the pane.
    double textLeft = left ? x + 13 : x + 3;
    for (int i = 0; i < 4; ++i) {
        canvas.Fill(Canvas::Rect(textLeft, y + 9 + i * 4, i == 3 ? 8 : 12, 1.5), LightGrey);
    }
}

void ThemeArtist::BookCheck(Canvas& canvas, const wxArrayString&)
{
    RequireSize(canvas, 32, 32, "book-check");
    // The layers go from the pale rectangle at the bottom to the dark frame, the gradient cover,
    // the spine and the title bars.
    canvas.Fill(Canvas::Rect(8, 25, 17, 4), PaleGrey);
    canvas.Fill(Frame(7, 3, 19, 27, 2, 1), DarkBlue);
    canvas.Fill(Canvas::RoundedRect(8, 4, 17, 21, 1.5), Canvas::VerticalGradient(4, SkyBlue, 25, Blue));
    canvas.Fill(Canvas::Rect(8, 4, 3, 21), DarkBlue);
    canvas.Fill(Canvas::Rect(13, 8, 9, 2), Paper);
    canvas.Fill(Canvas::Rect(13, 12, 6, 1.5), PaleGrey);
    // A white disc of radius 8 with a green disc of radius 7 on top leaves a one-pixel white ring
    // around the badge; the disc reaches 31.5, just inside a 32-pixel canvas.
    canvas.Fill(Canvas::Ellipse(23.5, 23.5, 8, 8), Paper);
    canvas.Fill(Canvas::Ellipse(23.5, 23.5, 7, 7), Canvas::VerticalGradient(16, Chameleon, 31, Green));
    // The tick is two strokes that share the end point (22.5, 26.5).
    canvas.Fill(Canvas::Line(19.5, 23.5, 22.5, 26.5, 2.6), Paper);
    canvas.Fill(Canvas::Line(22.5, 26.5, 27.5, 20, 2.6), Paper);
}

void ThemeArtist::Application(Canvas& canvas, const wxArrayString&)
{
    RequireSize(canvas, 64, 64, "application");
    // The drawing is laid out on a 128-unit grid and scaled by s; only the width sets s, and it is
    // used on both axes. A 64-wide canvas gives s = 0.5.
    const double s = canvas.Width() / 128.0;
    // A closed book: its page block, then the cover with a darker spine.
    canvas.Fill(Canvas::RoundedRect(26 * s, 20 * s, 80 * s, 98 * s, 6 * s), MidGrey);
    canvas.Fill(Canvas::Rect(28 * s, 22 * s, 76 * s, 94 * s), PaleGrey);
    // Marks along the exposed page edge every 6 units, from y 30 to 108.
    for (double y = 30; y < 112; y += 6) {
        canvas.Fill(Canvas::Rect(92 * s, y * s, 12 * s, 1.2 * s), LightGrey);
    }
    canvas.Fill(Canvas::RoundedRect(16 * s, 12 * s, 80 * s, 100 * s, 8 * s), DarkBlue);
    canvas.Fill(Canvas::RoundedRect(18 * s, 14 * s, 76 * s, 96 * s, 7 * s),
                Canvas::VerticalGradient(14 * s, SkyBlue, 110 * s, Blue));
    canvas.Fill(Canvas::Rect(18 * s, 14 * s, 12 * s, 96 * s), DarkBlue);
    canvas.Fill(Canvas::RoundedRect(40 * s, 30 * s, 44 * s, 20 * s, 3 * s), RgbHex(0xffffff, 0.85));
    canvas.Fill(Canvas::Rect(46 * s, 37 * s, 32 * s, 2.5 * s), Blue);
    canvas.Fill(Canvas::Rect(50 * s, 42 * s, 24 * s, 2 * s), SkyBlue);

    // A quill across the cover, its nib towards the bottom left.
    const double tipX = 46, tipY = 104, topX = 118, topY = 8;
    // The axis runs from the tip (46, 104) to the top (118, 8), a length of sqrt(72² + 96²) = 120
    // units; u = (0.6, -0.8) is its direction and n = (0.8, 0.6) is perpendicular to it.
    const double axisX = topX - tipX, axisY = topY - tipY;
    const double length = std::sqrt(axisX * axisX + axisY * axisY);
    const double ux = axisX / length, uy = axisY / length;
    const double nx = -uy, ny = ux;
    // Traces one side of the vane from t = 0 to 1 and the other back from 1 to 0, with 41 points
    // each, so the polygon closes. The vane starts 22% along the axis, 26.4 units from the tip.
    // Its half-width follows sin(πt)^0.7, up to 15 on one side and 10 on the other, plus `grow`,
    // so at both ends only `grow` remains.
    auto feather = [&](double grow) {
        std::vector<std::pair<double, double>> points;
        const int steps = 40;
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i <= steps; ++i) {
                double t = side == 0 ? static_cast<double>(i) / steps : 1.0 - static_cast<double>(i) / steps;
                double along = 0.22 + 0.78 * t;
                double half = (side == 0 ? 15.0 : 10.0) * std::pow(std::sin(Pi * t), 0.7) + grow;
                double sign = side == 0 ? 1.0 : -1.0;
                double px = tipX + ux * length * along + sign * nx * half;
                double py = tipY + uy * length * along + sign * ny * half;
                points.emplace_back(px * s, py * s);
            }
        }
        return Canvas::Polygon(points);
    };
    // The vane grown by 1.5 is filled grey first, so the vane drawn over it keeps a grey outline.
    canvas.Fill(feather(1.5), MidGrey);
    canvas.Fill(feather(0), Canvas::VerticalGradient(8 * s, Paper, 90 * s, PaleGrey));
    // The shaft runs from 12% along the axis (14.4 units from the tip) to just short of the top.
    canvas.Fill(Canvas::Line(tipX * s + ux * length * 0.12 * s, tipY * s + uy * length * 0.12 * s,
                             (topX - 2) * s, (topY + 2) * s, 2.2 * s),
                MidGrey);
    // The nib triangle has one point just past the tip and two points 16 units up the axis, 3 to
    // either side of it.
    canvas.Fill(Canvas::Polygon({{(tipX - 2) * s, (tipY + 8) * s},
                                 {(tipX + ux * 16 + nx * 3) * s, (tipY + uy * 16 + ny * 3) * s},
                                 {(tipX + ux * 16 - nx * 3) * s, (tipY + uy * 16 - ny * 3) * s}}),
                Ink);
}

void ThemeArtist::AboutBackground(Canvas& canvas, const wxArrayString&)
{
    // The dialog places its logo at 36, its texts at 120 and 190 and its OK
    // button 40 pixels above the bottom edge, under a title drawn at (20, 6).
    RequireSize(canvas, 300, 280, "about-background");
    const double w = canvas.Width(), h = canvas.Height();
    const double titleHeight = 34;
    // The whole rounded body gets a gradient from white at the bottom of the title band to pale
    // blue at the bottom edge.
    canvas.Fill(Canvas::RoundedRect(0, 0, w, h, 8), Canvas::VerticalGradient(titleHeight, Paper, h, RgbHex(0xdce6f2)));
    // The title band is the rounded body minus everything below row 34, so only its top corners
    // are rounded.
    canvas.Fill(Canvas::Difference(Canvas::RoundedRect(0, 0, w, h, 8), Canvas::Rect(0, titleHeight, w, h)),
                Canvas::VerticalGradient(0, Blue, titleHeight, DarkBlue));
    canvas.Fill(Canvas::Rect(1, titleHeight, w - 2, 1), SkyBlue);
    // A separator 84 pixels above the bottom edge, inset 24 pixels on each side.
    canvas.Fill(Canvas::Rect(24, h - 84, w - 48, 1), RgbHex(0xc4d2e4));
    canvas.Fill(Frame(0, 0, w, h, 8, 1), DarkBlue);
}

void ThemeArtist::CloseButton(Canvas& canvas, const wxArrayString& arguments)
{
    RequireSize(canvas, 12, 12, "close-button");
    const int state = ButtonState(arguments);
    const double w = canvas.Width(), h = canvas.Height();
    // In the normal state no background is drawn, so only the white cross shows on a transparent
    // canvas.
    if (state > 0) {
        canvas.Fill(Canvas::RoundedRect(0, 0, w, h, 3), state == 1 ? LightRed : DarkRed);
    }
    // The inset is 30% of the width, rounded, and is used on both axes; a width of 12 gives
    // round(3.6) = 4, so the strokes run from (4, 4) to (8, 8).
    const double inset = std::round(w * 0.3);
    canvas.Fill(Canvas::Line(inset, inset, w - inset, h - inset, 2), Paper);
    canvas.Fill(Canvas::Line(w - inset, inset, inset, h - inset, 2), Paper);
}

void ThemeArtist::OkButton(Canvas& canvas, const wxArrayString& arguments)
{
    RequireSize(canvas, 40, 20, "ok-button");
    const int state = ButtonState(arguments);
    const double w = canvas.Width(), h = canvas.Height();
    // The state indexes the matching top and bottom gradient colours.
    const Rgba tops[] = {Paper, Paper, RgbHex(0xc3d3ea)};
    const Rgba bottoms[] = {RgbHex(0xd3dfee), RgbHex(0xe9f0fa), RgbHex(0xe3ecf8)};
    canvas.Fill(Canvas::RoundedRect(0, 0, w, h, 4), Canvas::VerticalGradient(0, tops[state], h, bottoms[state]));
    canvas.Fill(Frame(0, 0, w, h, 4, 1), state == 1 ? Blue : DarkBlue);
    const PixelFont& font = PixelFont::Standard();
    // The text is centred and rounded to whole pixels. On 40 by 20, "OK" is 22 wide and 14 high,
    // so it goes to (9, 3), one row lower when pressed.
    double left = std::round((w - font.TextWidth("OK", 2)) / 2);
    double top = std::round((h - font.Height(2)) / 2) + (state == 2 ? 1 : 0);
    font.Draw(canvas, "OK", left, top, 2, DarkBlue);
}

void ThemeArtist::FileButton(Canvas& canvas, const wxArrayString& arguments)
{
    RequireSize(canvas, 40, 18, "file-button");
    const int state = ButtonState(arguments);
    const double w = canvas.Width(), h = canvas.Height();
    // The same state index picks the gradient colours; the frame colour stays the same in every
    // state.
    const Rgba tops[] = {RgbHex(0x3d78c8), RgbHex(0x5a92dc), RgbHex(0x22509a)};
    const Rgba bottoms[] = {RgbHex(0x2a5caa), RgbHex(0x3d78c8), RgbHex(0x1b407d)};
    canvas.Fill(Canvas::RoundedRect(0, 0, w, h, 3), Canvas::VerticalGradient(0, tops[state], h, bottoms[state]));
    canvas.Fill(Frame(0, 0, w, h, 3, 1), RgbHex(0x1b407d));
    const PixelFont& font = PixelFont::Standard();
    // Centred like OkButton. At 40 by 18 the text is drawn from row round(2) = 2, or row 3 when
    // pressed.
    double left = std::round((w - font.TextWidth("File", 2)) / 2);
    double top = std::round((h - font.Height(2)) / 2) + (state == 2 ? 1 : 0);
    font.Draw(canvas, "File", left, top, 2, Paper);
}
