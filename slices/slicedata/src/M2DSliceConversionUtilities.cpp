/*
 * Chains vectors back into contours and reworks contours and vector blocks in place. Vectors that
 * join end to end become one contour, which is closed when it returns to its first point. The
 * other functions fit the end of a contour's vector run to an overlap, drop repeated points, move
 * the start of closed contours and cut blocks at large gaps. The layer variants walk the linked
 * list and apply the single-item function to its elements.
 */
#include "slices/slicedata/M2DSliceConversionUtilities.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace M2DSliceUtilities
{
namespace
{
// The longest overlap a run is lengthened or shortened by (2 mm in internal units).
constexpr double MaxOverlap = 20000.0;

double VectorLength(M2DSliceVector const& v)
{
    double const dx = double(v.x2) - double(v.x1);
    double const dy = double(v.y2) - double(v.y1);
    return std::sqrt(dx * dx + dy * dy);
}

// Closes a finished chain when its last point repeats its first.
void FinishChain(M2DSliceContour* contour)
{
    if (contour == nullptr || contour->GetNumPoints() < 2)
        return;
    M2DSliceContourPoint* first = contour->GetFirstPoint();
    M2DSliceContourPoint* last = contour->GetLastPoint();
    if (first->x == last->x && first->y == last->y)
    {
        // The closed flag already implies the edge back to the first point, so the repeated one
        // has to go: A B C A becomes a closed A B C.
        contour->RemovePoint(last);
        contour->SetClosed(true);
    }
}
} // namespace

void ConvertVectorsToContours(M2DSliceVectorBlock const& block, M2DSliceContourLayer& layer)
{
    M2DSliceContour* contour = nullptr;
    for (std::size_t i = 0; i < block.size(); ++i)
    {
        M2DSliceVector const& v = block[i];
        // Coordinates must match exactly for a chain to go on. The test for i == 0 comes first so
        // that block[i - 1] is not read before the start of the block.
        if (i == 0 || v.x1 != block[i - 1].x2 || v.y1 != block[i - 1].y2)
        {
            FinishChain(contour);
            contour = layer.CreateNewContour();
            layer.AppendContour(contour);
            contour->SetTypeInfo(block.GetTypeInfo());
            contour->SetClosed(false);
            contour->AppendPoint(v.x1, v.y1);
        }
        contour->AppendPoint(v.x2, v.y2);
    }
    // The loop finishes a chain only when the next one begins, so the last is still pending here;
    // for an empty block the pointer is null and nothing happens.
    FinishChain(contour);
}

void ConvertVectorsToContours(M2DSliceVectorLayer const& vectors, M2DSliceContourLayer& layer)
{
    for (M2DSliceVectorBlock const* b = vectors.GetFirstBlock(); b != nullptr; b = b->next)
        ConvertVectorsToContours(*b, layer);
}

// The run reaches from first to the end of the block, so vectors of contours merged in earlier
// stay untouched. A positive overlap lets the run continue over its own beginning, a negative one
// takes length off its end.
void AdjustVectorsForContourOverlap(M2DSliceContour const& contour, M2DSliceVectorBlock& block,
                                    unsigned long first, long overlap)
{
    if (!contour.IsClosed() || overlap == 0 || first >= block.size())
        return;
    double left = std::min(std::fabs(double(overlap)), MaxOverlap);
    if (overlap < 0)
    {
        // Shorten from the end: cut the vector that holds the rest, drop the ones shorter than it.
        while (block.size() > first)
        {
            // With lengths 100, 100 and 30 and an overlap of -50, the 30 is dropped, 20 remain,
            // and the vector before it is cut with t = 0.8 to 80. A run shorter than the overlap
            // vanishes entirely.
            M2DSliceVector& v = block.back();
            double const length = VectorLength(v);
            if (length >= left && length > 0.0)
            {
                double const t = (length - left) / length;
                v.x2 = v.x1 + std::int64_t(double(v.x2 - v.x1) * t);
                v.y2 = v.y1 + std::int64_t(double(v.y2 - v.y1) * t);
                return;
            }
            left -= length;
            block.pop_back();
        }
        return;
    }
    // Lengthen: repeat the run's first vectors, the last of them cut to the rest.
    std::vector<M2DSliceVector> extra;
    // With lengths 100 and 100 and an overlap of 130, the first vector is copied whole and the
    // second cut to 30. The copies wait in extra because growing the block here would let the loop
    // run on into them. A run shorter than the overlap is repeated just once.
    for (std::size_t i = first; i < block.size() && left > 0.0; ++i)
    {
        M2DSliceVector v = block[i];
        double const length = VectorLength(v);
        if (length < left || length == 0.0)
        {
            extra.push_back(v);
            left -= length;
            continue;
        }
        double const t = left / length;
        v.x2 = v.x1 + std::int64_t(double(v.x2 - v.x1) * t);
        v.y2 = v.y1 + std::int64_t(double(v.y2 - v.y1) * t);
        extra.push_back(v);
        break;
    }
    block.insert(block.end(), extra.begin(), extra.end());
}

void RemoveEqualPoints(M2DSliceContour& contour)
{
    // Points from the first up to (not including) p are known to differ from their predecessors; a
    // removal takes p's predecessor, which is one of them unless p is the first point.
    M2DSliceContourPoint* p = contour.GetFirstPoint();
    std::uint64_t checked = 0;
    while (p != nullptr && checked < contour.GetNumPoints())
    {
        // The points form a ring, so the first point is compared with the last one.
        M2DSliceContourPoint* before = p->prev;
        if (before->x != p->x || before->y != p->y)
        {
            p = p->next;
            ++checked;
            continue;
        }
        if (before == p)
        {
            contour.RemovePoint(p); // the only point equals itself
            return;
        }
        // The removed predecessor had been counted as checked, except when p is the first point:
        // then it is the last point, which the walk has not reached yet.
        if (p != contour.GetFirstPoint())
            --checked;
        contour.RemovePoint(before);
    }
}

void RemoveEqualPoints(M2DSliceContourLayer& layer)
{
    for (M2DSliceContour* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        RemoveEqualPoints(*c);
}

void SetContourOptimalStartingPoint(M2DSliceContour& contour,
                                    boost::shared_ptr<IContourStartingPointCalculator> calculator)
{
    if (!calculator)
        return;
    M2DSliceContourPoint const* p = calculator->FindOptimalStartingPoint(contour);
    // The calculator sees the contour as const, but the point belongs to the contour passed in
    // here, which may be changed. With a null result the contour keeps its start.
    if (p != nullptr)
        contour._SetFirstPoint(const_cast<M2DSliceContourPoint*>(p));
}

void SetContourOptimalStartingPoints(M2DSliceContourLayer& layer,
                                     boost::shared_ptr<IContourStartingPointCalculator> calculator)
{
    for (M2DSliceContour* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        if (c->IsClosed())
            SetContourOptimalStartingPoint(*c, calculator);
}

void SplitInPolylineVectorBlocks(M2DSliceVectorLayer& layer, OptionsPolylineToVectorBlocks const& options)
{
    double const gap = double(options.maxGap);
    double const gapSquared = gap * gap;
    M2DSliceVectorBlock* block = layer.GetFirstBlock();
    while (block != nullptr)
    {
        // Taken before any piece is inserted, so the walk skips the new pieces, which need no
        // second scan.
        M2DSliceVectorBlock* const following = block->next;
        std::vector<std::size_t> cuts;
        for (std::size_t i = 1; i < block->size(); ++i)
        {
            double const dx = double((*block)[i].x1) - double((*block)[i - 1].x2);
            double const dy = double((*block)[i].y1) - double((*block)[i - 1].y2);
            // Squares are compared to spare the root; a gap of exactly maxGap does not cut.
            if (dx * dx + dy * dy > gapSquared)
                cuts.push_back(i);
        }
        if (!cuts.empty())
        {
            M2DSliceVectorBlock* after = block;
            for (std::size_t k = 0; k < cuts.size(); ++k)
            {
                // For seven vectors with cuts at 3 and 5, the pieces take 3 to 4 and 5 to 6, and
                // the old block keeps 0 to 2.
                std::size_t const end = k + 1 < cuts.size() ? cuts[k + 1] : block->size();
                M2DSliceVectorBlock* piece = layer._CreateNewVectorBlock();
                piece->SetTypeInfo(block->GetTypeInfo());
                piece->assign(block->begin() + std::ptrdiff_t(cuts[k]), block->begin() + std::ptrdiff_t(end));
                layer.InsertBlockAfter(after, piece);
                after = piece;
            }
            // Shortening has to wait until here because the pieces are copied out of this block.
            block->resize(cuts.front());
            block->shrink_to_fit();
        }
        block = following;
    }
}
} // namespace M2DSliceUtilities
