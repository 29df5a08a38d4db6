#pragma once

#include <functional>
#include <utility>
#include <vector>
#include <wx/image.h>

/// A colour with straight (not premultiplied) alpha; every component 0 to 1.
struct Rgba
{
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 0;
};

/// The colour 0xRRGGBB with the given opacity.
Rgba RgbHex(unsigned hex, double alpha = 1.0);
/// The colour between `from` (t = 0) and `to` (t = 1).
Rgba Mix(const Rgba& from, const Rgba& to, double t);

/// An RGBA surface that fills shapes with smooth edges without any display:
/// each pixel's coverage is sampled on a 4 by 4 sub-pixel grid, so the theme
/// can be drawn on a build machine that has no X server.
class Canvas
{
public:
    /// Whether the point (in pixel units, (0, 0) the top-left corner) lies inside.
    using Shape = std::function<bool(double x, double y)>;
    /// The colour at a point.
    using Paint = std::function<Rgba(double x, double y)>;

    /// A fully transparent surface.
    Canvas(int width, int height);

    /// The surface's width in pixels.
    int Width() const { return m_width; }
    /// The surface's height in pixels.
    int Height() const { return m_height; }

    /// Paints the shape over what is there (source over).
    void Fill(const Shape& shape, const Paint& paint);
    /// Paints the shape in one colour.
    void Fill(const Shape& shape, const Rgba& colour);
    /// Paints an image with its alpha over the surface, its top-left corner at (x, y).
    void Draw(const wxImage& image, int x, int y);
    /// The surface as an image with an alpha channel.
    wxImage ToImage() const;

    /// The axis-aligned rectangle.
    static Shape Rect(double x, double y, double width, double height);
    /// The rectangle with corners rounded to the radius.
    static Shape RoundedRect(double x, double y, double width, double height, double radius);
    /// The ellipse around (cx, cy).
    static Shape Ellipse(double cx, double cy, double rx, double ry);
    /// The polygon through the points (even-odd rule).
    static Shape Polygon(std::vector<std::pair<double, double>> points);
    /// A straight stroke of the given width with round ends.
    static Shape Line(double x1, double y1, double x2, double y2, double width);
    /// The points of `shape` that are not in `hole`.
    static Shape Difference(Shape shape, Shape hole);
    /// The points in either shape.
    static Shape Union(Shape first, Shape second);

    /// A top-to-bottom blend from `top` at y0 to `bottom` at y1, constant outside.
    static Paint VerticalGradient(double y0, const Rgba& top, double y1, const Rgba& bottom);

private:
    void Blend(int x, int y, const Rgba& colour, double coverage);

    int m_width;
    int m_height;
    std::vector<Rgba> m_pixels;
};
