/*
 * Rasterises shapes into a width-by-height grid of straight-alpha colours, stored row by row at
 * index y * width + x. A Shape is a predicate on points and a Paint gives a colour at a point; the
 * static builders return such closures, and Difference and Union combine them. Fill tests 16
 * sub-points of each pixel against the shape, takes the paint at the pixel centre, and passes
 * colour and covered fraction to Blend, which composites source-over. Draw blends a wxImage
 * through the same Blend, and ToImage turns the doubles back into 8-bit RGBA.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

namespace {
// Fill takes SamplesPerSide squared (16) samples per pixel, so coverage moves in steps of 1/16.
const int SamplesPerSide = 4;

// Pins mix factors, alphas and channels to [0, 1] before they are blended or turned into bytes.
double Clamp01(double value)
{
    return std::min(1.0, std::max(0.0, value));
}
} // namespace

// Red is taken from bits 16 to 23, green from 8 to 15 and blue from 0 to 7, each divided by 255;
// bits above 23 are ignored. For example 0x3465a4 gives red 0x34 / 255 ≈ 0.204.
Rgba RgbHex(unsigned hex, double alpha)
{
    return Rgba{((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, alpha};
}

Rgba Mix(const Rgba& from, const Rgba& to, double t)
{
    // Clamping makes any t outside [0, 1] return an end colour; t = 1.5 gives `to`. Alpha is
    // interpolated like the colour channels.
    t = Clamp01(t);
    return Rgba{from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
                from.a + (to.a - from.a) * t};
}

// The vector value-initialises every pixel to Rgba{}, all zero, so the surface starts fully
// transparent; the pixel count is multiplied as size_t.
Canvas::Canvas(int width, int height)
    : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width) * height)
{
}

void Canvas::Fill(const Shape& shape, const Paint& paint)
{
    // Samples sit at the centres of a 4 by 4 grid inside the pixel, at offsets 0.125, 0.375, 0.625
    // and 0.875. Every pixel of the surface is visited, so a small shape still costs 16 shape
    // calls per pixel.
    const double step = 1.0 / SamplesPerSide;
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            int inside = 0;
            for (int sy = 0; sy < SamplesPerSide; ++sy) {
                for (int sx = 0; sx < SamplesPerSide; ++sx) {
                    if (shape(x + (sx + 0.5) * step, y + (sy + 0.5) * step)) {
                        ++inside;
                    }
                }
            }
            // Pixels with no covered sample are left untouched. The paint is read once per pixel,
            // at its centre; with 6 of 16 samples inside, it is blended at coverage 0.375.
            if (inside > 0) {
                Blend(x, y, paint(x + 0.5, y + 0.5),
                      static_cast<double>(inside) / (SamplesPerSide * SamplesPerSide));
            }
        }
    }
}

void Canvas::Fill(const Shape& shape, const Rgba& colour)
{
    // Wraps the colour in a constant paint, so both overloads share the sampled path.
    Fill(shape, [colour](double, double) { return colour; });
}

void Canvas::Draw(const wxImage& image, int left, int top)
{
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            // Image pixels that land outside the surface are skipped one by one, so an image may
            // be placed partly off an edge or at negative coordinates.
            if (left + x < 0 || left + x >= m_width || top + y < 0 || top + y >= m_height) {
                continue;
            }
            // An image without an alpha channel counts as opaque, and a pixel matching its mask
            // becomes fully transparent. The colour goes in with alpha 1 and the image's opacity
            // goes in as coverage, which Blend multiplies.
            double alpha = image.HasAlpha() ? image.GetAlpha(x, y) / 255.0 : 1.0;
            if (image.HasMask() && image.IsTransparent(x, y)) {
                alpha = 0;
            }
            Rgba colour{image.GetRed(x, y) / 255.0, image.GetGreen(x, y) / 255.0, image.GetBlue(x, y) / 255.0, 1.0};
            Blend(left + x, top + y, colour, alpha);
        }
    }
}

wxImage Canvas::ToImage() const
{
    wxImage image(m_width, m_height);
    image.SetAlpha();
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            const Rgba& p = m_pixels[static_cast<size_t>(y) * m_width + x];
            // Each channel is clamped, scaled to 0 to 255 and rounded to nearest; 0.5 becomes
            // lround(127.5) = 128.
            auto byte = [](double v) { return static_cast<unsigned char>(std::lround(Clamp01(v) * 255.0)); };
            image.SetRGB(x, y, byte(p.r), byte(p.g), byte(p.b));
            image.SetAlpha(x, y, byte(p.a));
        }
    }
    return image;
}

void Canvas::Blend(int x, int y, const Rgba& colour, double coverage)
{
    // Straight-alpha source-over: the source alpha is the colour's alpha times coverage, and the
    // result alpha is src + dst * (1 - src). Opaque red at coverage 0.5 over a transparent pixel
    // gives srcAlpha 0.5 and outAlpha 0.5, and red = 0.5 * 1 / 0.5 = 1: pure red at half opacity.
    Rgba& under = m_pixels[static_cast<size_t>(y) * m_width + x];
    double srcAlpha = Clamp01(colour.a * coverage);
    double outAlpha = srcAlpha + under.a * (1 - srcAlpha);
    // When source and destination are both transparent, the channel division below would be by
    // zero, so the pixel is reset to all zeros.
    if (outAlpha <= 0) {
        under = Rgba{};
        return;
    }
    // Channels are weighted by their alphas and divided by outAlpha to return to straight form.
    // All three are computed before `under` is overwritten, so each one still reads the old alpha.
    auto channel = [&](double src, double dst) {
        return (src * srcAlpha + dst * under.a * (1 - srcAlpha)) / outAlpha;
    };
    under = Rgba{channel(colour.r, under.r), channel(colour.g, under.g), channel(colour.b, under.b), outAlpha};
}

Canvas::Shape Canvas::Rect(double x, double y, double width, double height)
{
    // Half-open on both axes: the left and top edges are inside and the right and bottom edges are
    // outside, so rectangles that share an edge never both cover a sample.
    return [=](double px, double py) { return px >= x && px < x + width && py >= y && py < y + height; };
}

Canvas::Shape Canvas::RoundedRect(double x, double y, double width, double height, double radius)
{
    // Points outside the bounding rectangle are rejected first.
    return [=](double px, double py) {
        if (px < x || px >= x + width || py < y || py >= y + height) {
            return false;
        }
        // Only the corner squares need the distance test.
        double cx = std::min(std::max(px, x + radius), x + width - radius);
        // Clamping the point into the rectangle inset by the radius makes dx or dy zero away from
        // the corners, so the test passes there. In a corner it measures the distance to the arc's
        // centre: with x = 0, width 10 and radius 2, the point (0.2, 0.2) is about 2.55 from (2,
        // 2), so it is outside. A radius of 0 behaves like Rect.
        double cy = std::min(std::max(py, y + radius), y + height - radius);
        double dx = px - cx;
        double dy = py - cy;
        return dx * dx + dy * dy <= radius * radius;
    };
}

Canvas::Shape Canvas::Ellipse(double cx, double cy, double rx, double ry)
{
    return [=](double px, double py) {
        // Scales the offset so that the ellipse becomes the unit circle; its boundary counts as
        // inside.
        double dx = (px - cx) / rx;
        double dy = (py - cy) / ry;
        return dx * dx + dy * dy <= 1.0;
    };
}

Canvas::Shape Canvas::Polygon(std::vector<std::pair<double, double>> points)
{
    return [points = std::move(points)](double px, double py) {
        bool inside = false;
        // Casts a ray to the right and flips `inside` for each edge it crosses; j starts at the
        // last point, so the closing edge is tested too. For the square (0,0) (4,0) (4,4) (0,4)
        // and the point (1, 2), only the edge at x = 4 lies to the right of 1, so the point is
        // inside.
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            double xi = points[i].first, yi = points[i].second;
            double xj = points[j].first, yj = points[j].second;
            // The edge must straddle py, so horizontal edges are skipped and yj - yi is never zero
            // in the division.
            if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) {
                inside = !inside;
            }
        }
        return inside;
    };
}

Canvas::Shape Canvas::Line(double x1, double y1, double x2, double y2, double width)
{
    return [=](double px, double py) {
        double vx = x2 - x1, vy = y2 - y1;
        double lengthSquared = vx * vx + vy * vy;
        // Projects the point onto the segment, and a zero-length segment uses its start point.
        // Clamping t to [0, 1] measures beyond the ends to the end points, which gives the round
        // caps.
        double t = lengthSquared > 0 ? ((px - x1) * vx + (py - y1) * vy) / lengthSquared : 0;
        t = Clamp01(t);
        double dx = px - (x1 + t * vx), dy = py - (y1 + t * vy);
        // Inside when the distance is at most half the width. For (0,0) to (10,0) with width 2,
        // the point (12, 0.5) clamps to t = 1, has a squared distance of 4.25 against 1, and is
        // outside.
        return dx * dx + dy * dy <= width * width / 4;
    };
}

Canvas::Shape Canvas::Difference(Shape shape, Shape hole)
{
    return [shape = std::move(shape), hole = std::move(hole)](double px, double py) {
        // The closures own the moved shapes; && short-circuits, so the hole is only tested where
        // the shape holds.
        return shape(px, py) && !hole(px, py);
    };
}

Canvas::Shape Canvas::Union(Shape first, Shape second)
{
    return [first = std::move(first), second = std::move(second)](double px, double py) {
        return first(px, py) || second(px, py);
    };
}

Canvas::Paint Canvas::VerticalGradient(double y0, const Rgba& top, double y1, const Rgba& bottom)
{
    // The paint ignores x. Mix clamps the fraction, so points above y0 get `top` and points below
    // y1 get `bottom`; when y1 <= y0, every point gets `top`.
    return [=](double, double py) { return Mix(top, bottom, y1 > y0 ? (py - y0) / (y1 - y0) : 0); };
}
