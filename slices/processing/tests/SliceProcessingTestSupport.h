#pragma once
// Helpers of the slice-processing tests: layers from point lists, material areas, lengths, and the
// conversions to Clipper's paths (whose outer paths run the other way round).

#include "slices/slicedata/M2DSliceDebugUtilities.h"
#include "slices/slicedata/M2DSliceLayers.h"
#include "slices/slicedata/M2DSliceStack.h"

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace slicetest
{
struct Pt
{
    std::int64_t x, y;
    bool operator==(Pt const& o) const { return x == o.x && y == o.y; }
};
using Poly = std::vector<Pt>;

inline M2DSliceContour* AddContour(M2DSliceContourLayer& layer, Poly const& points, bool closed = true)
{
    M2DSliceContour* c = layer.AddNewContour();
    c->SetClosed(closed);
    for (Pt const& p : points)
        c->AppendPoint(p.x, p.y);
    return c;
}

inline void AddPolys(M2DSliceContourLayer& layer, std::vector<Poly> const& polys)
{
    for (Poly const& p : polys)
        AddContour(layer, p);
}

// Axis-aligned rectangle, clockwise (material on the right, y up): an outer contour.
inline Poly RectCW(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1)
{
    return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
}
// The same rectangle counter-clockwise: a hole.
inline Poly RectCCW(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

inline Poly Points(M2DSliceContour const& c)
{
    Poly out;
    M2DSliceContourPoint const* p = c.GetFirstPoint();
    for (std::uint64_t i = 0; i < c.GetNumPoints(); ++i, p = p->next)
        out.push_back({p->x, p->y});
    return out;
}

// Material area of a closed contour: positive for clockwise.
inline double MaterialArea(M2DSliceContour const& c)
{
    double s = 0;
    M2DSliceContourPoint const* p = c.GetFirstPoint();
    for (std::uint64_t i = 0; i < c.GetNumPoints(); ++i, p = p->next)
        s += double(p->next->x - p->x) * double(p->y + p->next->y);
    return s / 2;
}

inline double MaterialArea(M2DSliceContourLayer const& layer)
{
    double s = 0;
    for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        if (c->IsClosed())
            s += MaterialArea(*c);
    return s;
}

// Length of all edges (the closing edge of closed contours included).
inline double Length(M2DSliceContourLayer const& layer)
{
    double s = 0;
    for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        M2DSliceContourPoint const* p = c->GetFirstPoint();
        std::uint64_t const n = c->IsClosed() ? c->GetNumPoints() : c->GetNumPoints() - 1;
        for (std::uint64_t i = 0; i < n && c->GetNumPoints() > 0; ++i, p = p->next)
            s += std::hypot(double(p->next->x - p->x), double(p->next->y - p->y));
    }
    return s;
}

inline ClipperLib::Path ToClipper(Poly const& p)
{
    ClipperLib::Path q;
    for (auto it = p.rbegin(); it != p.rend(); ++it)
        q.push_back(ClipperLib::IntPoint(it->x, it->y));
    return q;
}

inline ClipperLib::Paths ToClipper(std::vector<Poly> const& polys)
{
    ClipperLib::Paths out;
    for (Poly const& p : polys)
        out.push_back(ToClipper(p));
    return out;
}

inline std::vector<Poly> FromClipper(ClipperLib::Paths const& paths)
{
    std::vector<Poly> out;
    for (ClipperLib::Path const& q : paths)
    {
        Poly p;
        for (auto it = q.rbegin(); it != q.rend(); ++it)
            p.push_back({std::int64_t(it->X), std::int64_t(it->Y)});
        out.push_back(p);
    }
    return out;
}

inline double ClipperArea(ClipperLib::Paths const& paths)
{
    double a = 0;
    for (ClipperLib::Path const& q : paths)
        a += ClipperLib::Area(q);
    return a;
}

inline double ClipperOpenLength(ClipperLib::Paths const& paths)
{
    double s = 0;
    for (ClipperLib::Path const& q : paths)
        for (std::size_t i = 1; i < q.size(); ++i)
            s += std::hypot(double(q[i].X - q[i - 1].X), double(q[i].Y - q[i - 1].Y));
    return s;
}

// A random star-shaped (simple) clockwise polygon around (cx, cy).
inline Poly RandomStar(std::mt19937& rng, std::int64_t cx, std::int64_t cy, std::int64_t rMin,
                       std::int64_t rMax, int n)
{
    std::uniform_real_distribution<double> jitter(0.2, 0.8);
    std::uniform_int_distribution<std::int64_t> radius(rMin, rMax);
    Poly p;
    for (int i = 0; i < n; ++i)
    {
        double const a = -2 * M_PI * (i + jitter(rng)) / n;
        std::int64_t const r = radius(rng);
        p.push_back({cx + std::int64_t(std::lround(double(r) * std::cos(a))),
                     cy + std::int64_t(std::lround(double(r) * std::sin(a)))});
    }
    return p;
}

// A random polygon of n vertices in the box (may cross itself).
inline Poly RandomPolygon(std::mt19937& rng, std::int64_t lo, std::int64_t hi, int n)
{
    std::uniform_int_distribution<std::int64_t> c(lo, hi);
    Poly p;
    for (int i = 0; i < n; ++i)
        p.push_back({c(rng), c(rng)});
    return p;
}

// Every vector of every layer of a stack with its block's type, area and 3D-core indices, as text: two runs
// agree when the texts do.
inline std::vector<std::string> Toolpaths(M2DSliceStack const& stack)
{
    std::vector<std::string> layers;
    for (unsigned long i = 0; i < stack.GetNumSlices(); ++i)
    {
        M2DSlice const* slice = stack.GetSlice(i);
        std::string text = std::to_string(slice->GetZArea().z);
        for (M2DSliceVectorBlock const* b = slice->GetVectors().GetFirstBlock(); b; b = b->next)
        {
            M2DSliceVectorTypeInfo const& type = b->GetTypeInfo();
            text += "\n" + std::to_string(type.GetTypeID()) + " area " +
                    std::to_string(type.GetIndex(e2DSliceVectorTypeIndexArea)) + " core " +
                    std::to_string(type.GetIndex(e2DSliceVectorTypeIndexCore3D)) + ":";
            for (M2DSliceVector const& v : *b)
                text += " " + std::to_string(v.x1) + "," + std::to_string(v.y1) + "," + std::to_string(v.x2) + "," +
                        std::to_string(v.y2);
        }
        layers.push_back(std::move(text));
    }
    return layers;
}
// Records what an operator hands to the debug facility while it is alive (the last one made receives).
class RecordingDebugExport : public M2DSliceDebugUtilities::IDebugExport
{
public:
    void SetCurrentProject(std::string const& name, std::int64_t) override { projects[name] += 1; }
    void SetCurrentScene(std::string const&, std::int64_t) override {}
    void Add(M2DSliceContourLayer const&, std::string const& label) override
    {
        labels[label] += 1;
        order.push_back(label);
    }
    void Add(M2DSliceContour const&, std::string const&) override {}
    void Add(M2DSliceVectorLayer const&, std::string const&) override {}
    void Add(M2DSliceVectorBlock const&, std::string const&) override {}
    void Flush(bool) override {}
    std::map<std::string, int> projects, labels;
    std::vector<std::string> order; // the labels of the layers, as they came
};

} // namespace slicetest
