/*
 * Builds the platform's vertex lists: an upward-facing white plate with grey grid lines over it,
 * and a textured band around its four sides. The plate lies at the height of the origin, and the
 * band hangs from there by the thickness. Both builders read the Platform, append plain triangles
 * through the helpers here and return a new list, so they share no state and can be called in
 * either order.
 */
#include "app/scene/Platform.h"

#include <algorithm>
#include <cmath>

using namespace TrevSDK::Rendering;

namespace
{

constexpr double kGridSpacing = 25.0;
constexpr double kGridLineWidth = 0.5;
constexpr double kGridLift = 0.1; // the lines lie just above the plate so they win the depth test

void AddRectangle(std::vector<VertexPNC>& out, double x0, double y0, double x1, double y1, double z,
                  unsigned char grey)
{
    auto const v = [&](double x, double y) {
        return VertexPNC(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 0, 0, 1, grey, grey,
                         grey, 255);
    };
    // Six vertices without an index list; both triangles run counter-clockwise seen from above, in
    // line with the normal (0, 0, 1), as long as x0 < x1 and y0 < y1.
    out.insert(out.end(), {v(x0, y0), v(x1, y0), v(x1, y1), v(x0, y0), v(x1, y1), v(x0, y1)});
}

/// One quad of the band from its top start corner `a` to its bottom end corner `b`.
void AddQuad(std::vector<VertexPNT>& out, Vector3 const& a, Vector3 const& b, Vector3 const& n, float vTop,
             float vBottom)
{
    auto const v = [&](double x, double y, double z, float u, float tv) {
        return VertexPNT(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z),
                         static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z), u, tv);
    };
    // The winding agrees with `n` because the caller's side runs left to right as seen from
    // outside; u grows the same way, which keeps the text readable.
    out.insert(out.end(), {v(a.x, a.y, b.z, 0, vBottom), v(b.x, b.y, b.z, 1, vBottom), v(b.x, b.y, a.z, 1, vTop),
                           v(a.x, a.y, b.z, 0, vBottom), v(b.x, b.y, a.z, 1, vTop), v(a.x, a.y, a.z, 0, vTop)});
}

void AddSide(std::vector<VertexPNT>& out, Vector3 const& p1, Vector3 const& p2, Vector3 const& normal, int row)
{
    double const top = p1.z, bottom = p2.z;
    bool const alongX = p1.x != p2.x;
    double const start = alongX ? p1.x : p1.y;
    double const half = ((alongX ? p2.x : p2.y) - start) / 2.0;
    // The label is four band heights long and takes the sign of the side's direction. A side from
    // 0 to 200 with height 10 gives half = 100, label = 40, s = 80; run from 200 to 0 it gives
    // label = -40 and s = 120, so the text still starts at the viewer's left.
    double const label = std::copysign(4.0 * (top - bottom), half);
    double const s = start + half - label / 2.0;
    auto const at = [&](double along, double z) {
        return alongX ? Vector3{along, p1.y, z} : Vector3{p1.x, along, z};
    };
    // Each row is a quarter of the texture, so row 2 spans v = 0.5 to 0.75. The quads beside the
    // label use v = 0 at both edges and thus show no row of text.
    float const rowTop = static_cast<float>(row) / 4.0f, rowBottom = static_cast<float>(row + 1) / 4.0f;
    AddQuad(out, p1, at(s, bottom), normal, 0.0f, 0.0f);
    AddQuad(out, at(s, top), at(s + label, bottom), normal, rowTop, rowBottom);
    AddQuad(out, at(s + label, top), p2, normal, 0.0f, 0.0f);
}

} // namespace

Platform::Platform(Vector3 const& size, Vector3 const& origin, float thickness)
    : _size(size), _origin(origin), _thickness(thickness),
      _box{origin.x,          origin.y,          origin.z - thickness - size.z / 20.0,
           origin.x + size.x, origin.y + size.y, origin.z + size.z + size.z / 20.0}
{
}

std::vector<VertexPNC> MakePlatformGrid(Platform const& platform)
{
    Vector3 const& o = platform.GetOrigin();
    Vector3 const& s = platform.GetSize();
    std::vector<VertexPNC> grid;
    AddRectangle(grid, o.x, o.y, o.x + s.x, o.y + s.y, o.z, 255);
    unsigned char const grey = static_cast<unsigned char>(std::lround(0.7 * 255));
    double const z = o.z + kGridLift;
    // Rounding up counts the line at the origin but none on the far edge: an extent of 100 gives
    // lines at 0, 25, 50 and 75, while 110 adds one at 100.
    auto const count = [](double extent) { return extent > 0.0 ? static_cast<long>(std::ceil(extent / kGridSpacing)) : 0L; };
    for (long i = 0, n = count(s.y); i < n; ++i)
    {
        double const y = o.y + kGridSpacing * static_cast<double>(i);
        // Clipped so that a last line close to the far edge does not stick out over the plate.
        AddRectangle(grid, o.x, y, o.x + s.x, std::min(o.y + s.y, y + kGridLineWidth), z, grey);
    }
    for (long i = 0, n = count(s.x); i < n; ++i)
    {
        double const x = o.x + kGridSpacing * static_cast<double>(i);
        AddRectangle(grid, x, o.y, std::min(o.x + s.x, x + kGridLineWidth), o.y + s.y, z, grey);
    }
    return grid;
}

std::vector<VertexPNT> MakePlatformBorder(Platform const& platform, bool oppositeLabels)
{
    Vector3 const& o = platform.GetOrigin();
    Vector3 const& s = platform.GetSize();
    double const top = o.z, bottom = o.z - platform.GetThickness();
    // Label rows of the texture, top to bottom: LEFT, RIGHT, FRONT, BACK.
    int const front = oppositeLabels ? 3 : 2, left = oppositeLabels ? 1 : 0, back = oppositeLabels ? 2 : 3,
              right = oppositeLabels ? 0 : 1;
    std::vector<VertexPNT> border;
    // The corner order of the four calls sets both winding and text direction; swapping two
    // corners would mirror the label and turn the side inwards.
    AddSide(border, {o.x, o.y, top}, {o.x + s.x, o.y, bottom}, {0, -1, 0}, front);
    AddSide(border, {o.x, o.y + s.y, top}, {o.x, o.y, bottom}, {-1, 0, 0}, left);
    AddSide(border, {o.x + s.x, o.y + s.y, top}, {o.x, o.y + s.y, bottom}, {0, 1, 0}, back);
    AddSide(border, {o.x + s.x, o.y, top}, {o.x + s.x, o.y + s.y, bottom}, {1, 0, 0}, right);
    return border;
}
