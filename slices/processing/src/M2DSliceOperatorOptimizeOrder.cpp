/*
 * Reorders the content of a slice in place, block by block, without moving anything from one block
 * to another. Points and vectors go through an M2dVectorLayerOptimizer that is built once per
 * slice from its area and refilled for each block; points are turned into short segments for the
 * trip and back afterwards. The toolpath operator needs no optimiser: it rotates closed vector
 * blocks so that each starts near the end of the block before it. A null slice, or for the
 * optimiser an area without extent, leaves everything as it was.
 */
#include "slices/processing/M2DSliceOperatorOptimizeOrder.h"

#include "slices/boolean/M2dVectorLayerOptimizer.h"
#include "slices/slicedata/M2DSlice.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
struct Seg
{
    std::int64_t x1, y1, x2, y2;
};

// The optimiser of the slice's area, or null when the area is a point or empty.
std::unique_ptr<M2dVectorLayerOptimizer> MakeOptimizer(M2DSlice& slice, long cellSize)
{
    M2DSliceXYArea const& a = slice.GetXYArea();
    if (a.IsEmpty())
        return nullptr;
    std::int64_t const w = a.maxX - a.minX, h = a.maxY - a.minY;
    // A purely horizontal or vertical area still passes, since one extent is enough to derive a
    // cell size from.
    if (w == 0 && h == 0)
        return nullptr;
    // A cell size of 0 asks for about 50 cells along the longer side: an area of 1000 by 400 gives
    // 1000 / 50 + 1 = 21. The + 1 keeps the size above zero when the longer side is under 50.
    std::int64_t const size = cellSize != 0 ? cellSize : std::max(w, h) / 50 + 1;
    M2dVectorLayerOptimizer::MLayerArea area;
    area.minX = a.minX;
    area.minY = a.minY;
    area.maxX = a.maxX;
    area.maxY = a.maxY;
    return std::make_unique<M2dVectorLayerOptimizer>(area, size);
}

// The segments in the optimiser's order; segments that continue each other on one line come back joined,
// and a segment added twice comes back once.
std::vector<Seg> Optimize(M2dVectorLayerOptimizer& optimizer, std::vector<Seg> const& in)
{
    // The same optimiser serves all blocks of a slice, so the segments of the previous block have
    // to go first.
    optimizer.Clear();
    for (Seg const& s : in)
        optimizer.AddVector(MMPoint2d<long>(long(s.x1), long(s.y1)), MMPoint2d<long>(long(s.x2), long(s.y2)));
    std::vector<M2dVectorLayerOptimizer::MEdge> edges;
    optimizer.CalculateOptimizedVectorLayer(edges);
    std::vector<Seg> out;
    out.reserve(edges.size());
    for (auto const& e : edges)
        out.push_back({e.start.x, e.start.y, e.end.x, e.end.y});
    return out;
}
} // namespace

struct M2DSliceOperatorOptimizePointOrder::Data
{
    // 0 lets MakeOptimizer derive the size from the area of the slice at hand.
    long cellSize = 0;
};

M2DSliceOperatorOptimizePointOrder::M2DSliceOperatorOptimizePointOrder() : m_data(std::make_unique<Data>()) {}
M2DSliceOperatorOptimizePointOrder::~M2DSliceOperatorOptimizePointOrder() = default;
void M2DSliceOperatorOptimizePointOrder::SetCellSize(long size) { m_data->cellSize = size; }

void M2DSliceOperatorOptimizePointOrder::Operate(M2DSlice* slice)
{
    if (slice == nullptr)
        return;
    auto optimizer = MakeOptimizer(*slice, m_data->cellSize);
    if (!optimizer)
        return;
    auto points = slice->GetPointsUpdate();
    for (M2DSlicePointBlock* b = points->GetFirstBlock(); b != nullptr; b = b->next)
    {
        if (b->size() == 0)
            continue;
        std::vector<Seg> in;
        in.reserve(b->size());
        for (unsigned long i = 0; i < b->size(); ++i)
            in.push_back({(*b)[i].x, (*b)[i].y, (*b)[i].x + 1, (*b)[i].y + 1});
        std::vector<Seg> const out = Optimize(*optimizer, in);
        // Each point travels as a unit step; the steps of points one unit apart on a diagonal continue
        // each other and would come back as one, losing a point: such a block keeps its order.
        if (out.size() != in.size())
            continue;
        b->resize(0, M2DSlicePoint());
        for (Seg const& s : out)
        {
            M2DSlicePoint p;
            // The optimiser may hand a step back reversed. The end with the smaller x is the
            // original point, because the other end was made by adding 1: (5,7) went in as
            // (5,7)-(6,8), and (6,8)-(5,7) still yields (5,7).
            p.x = s.x1 < s.x2 ? s.x1 : s.x2;
            p.y = s.x1 < s.x2 ? s.y1 : s.y2;
            b->push_back(p);
        }
    }
}

struct M2DSliceOperatorOptimizeVectorOrder::Data
{
    long cellSize = 0;
};

M2DSliceOperatorOptimizeVectorOrder::M2DSliceOperatorOptimizeVectorOrder() : m_data(std::make_unique<Data>()) {}
M2DSliceOperatorOptimizeVectorOrder::~M2DSliceOperatorOptimizeVectorOrder() = default;
void M2DSliceOperatorOptimizeVectorOrder::SetCellSize(long size) { m_data->cellSize = size; }

void M2DSliceOperatorOptimizeVectorOrder::Operate(M2DSlice* slice)
{
    if (slice == nullptr)
        return;
    auto optimizer = MakeOptimizer(*slice, m_data->cellSize);
    if (!optimizer)
        return;
    auto vectors = slice->GetVectorsUpdate();
    for (M2DSliceVectorBlock* b = vectors->GetFirstBlock(); b != nullptr; b = b->next)
    {
        std::int32_t const type = b->GetTypeInfo().GetTypeID();
        // Hatch and support blocks keep their vectors and their order; the rest may come back with
        // fewer vectors, as joined and repeated segments are accepted here, unlike for points.
        if (b->empty() || type == e2DSliceVectorTypeHatching || type == e2DSliceVectorTypeHatchingDown ||
            type == e2DSliceVectorTypeHatchingUp || b->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsSupport))
            continue;
        std::vector<Seg> in;
        in.reserve(b->size());
        for (M2DSliceVector const& v : *b)
            in.push_back({v.x1, v.y1, v.x2, v.y2});
        std::vector<Seg> const out = Optimize(*optimizer, in);
        b->clear();
        for (Seg const& v : out)
            b->push_back(M2DSliceVector(v.x1, v.y1, v.x2, v.y2));
    }
}

bool M2DSliceOperatorOptimizeToolpath::Operate()
{
    if (m_slice == nullptr)
        return false;
    auto vectors = m_slice->GetVectorsUpdate();
    M2DSliceVectorBlock const* previous = nullptr;
    // The previous block has already been rotated when it is read here, so its last vector is the
    // one that really ends it. The step expression also runs on continue, so skipped blocks count
    // as predecessors too.
    for (M2DSliceVectorBlock* b = vectors->GetFirstBlock(); b != nullptr; previous = b, b = b->next)
    {
        if (previous == nullptr || previous->empty() || b->empty())
            continue;
        // Rotation is harmless only for a closed loop, where the last vector ends at the start of
        // the first. An open block would gain a jump in its middle.
        if (b->back().x2 != b->front().x1 || b->back().y2 != b->front().y1)
            continue;
        double const px = static_cast<double>(previous->back().x2), py = static_cast<double>(previous->back().y2);
        // The value b->size() means that no start has been found yet.
        std::size_t best = b->size();
        double bestDistance = 0;
        for (std::size_t i = 0; i < b->size(); ++i)
        {
            M2DSliceVector const& v = (*b)[i];
            double const ex = static_cast<double>(v.x2 - v.x1), ey = static_cast<double>(v.y2 - v.y1);
            double const l2 = ex * ex + ey * ey;
            if (l2 == 0)
                continue;
            // m / l2 is the position of the previous end projected onto the vector, 0 at its start
            // and 1 at its end. Vectors it lies beyond are passed over: for (0,0)-(10,0) and a
            // previous end at (12,5), m = 120 exceeds l2 = 100.
            double const m = ex * (px - static_cast<double>(v.x1)) + ey * (py - static_cast<double>(v.y1));
            if (m >= 0 && m > l2)
                continue;
            double const d = std::hypot(px - static_cast<double>(v.x1), py - static_cast<double>(v.y1));
            // The strict comparison keeps the earliest of equally near starts.
            if (best == b->size() || d < bestDistance)
            {
                best = i;
                bestDistance = d;
            }
        }
        if (best < b->size() && best != 0)
            std::rotate(b->begin(), b->begin() + static_cast<std::ptrdiff_t>(best), b->end());
    }
    return true;
}
