/*
 * Makes further borders of a slice by offsetting its contours. MakeAdditionalBorders builds one
 * layer per offset, each from the original contours rather than from the previous border, and
 * AddAdditionalBorders stores them in the slice as vectors or, for one chosen index, as the new
 * border. AddIncrementalOffsets goes step by step instead, offsetting the last result each time,
 * and returns the bands between neighbouring steps.
 */
#include "slices/processing/M2DSliceAdditionalBorders.h"

#include "common/shared/MInternalUnits.h"
#include "slices/processing/M2DSliceOffset.h"
#include "slices/processing/M2DSliceOperatorTrimThinAreas.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceContoursToVectors.h"
#include "slices/slicedata/M2DSliceTypeEditing.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace M2DSliceUtilities
{
namespace
{
// Sums trapezoids under the edges and drops the sign, so the point order does not matter. The
// points form a ring, so the last p->next closes the contour: a square of side 10 sums to -200 or
// 200 and gives 100.
double AbsArea(M2DSliceContour const& c)
{
    double s = 0;
    M2DSliceContourPoint const* p = c.GetFirstPoint();
    for (std::uint64_t i = 0; i < c.GetNumPoints(); ++i, p = p->next)
        s += static_cast<double>(p->next->x - p->x) * static_cast<double>(p->y + p->next->y);
    return std::abs(s / 2);
}

M2dOffsetParameters BorderOffsetParameters()
{
    M2dOffsetParameters p = GetDefaultOffsetParametersRounded();
    p.thickness.value = 10;
    return p;
}

// Adds copies of the contours of `from` to `to`, each with its point order reversed.
void AddReversed(M2DSliceContourLayer& to, M2DSliceContourLayer& from, bool move)
{
    M2DSliceContourLayer copy;
    M2DSliceContourLayer& source = move ? from : copy;
    if (!move)
        copy.Add(from);
    for (M2DSliceContour* c = source.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        c->Reverse();
    to.Add(source, true);
}
} // namespace

AdditionalBordersParameters::AdditionalBordersParameters()
    : spacing(std::llround(0.1 * TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm()))
{
}

// Offset of the last border: count 3, spacing 100 and firstOffset 50 give 2 * 100 + 50 = 250. With
// explicit offsets the last entry is taken, so the list has to be ascending for it to be the
// largest.
std::int64_t AdditionalBordersParameters::GetMaxOffset() const
{
    if (count == 0)
        return firstOffset;
    if (explicitOffsets)
        return offsets.empty() ? 0 : offsets.back();
    return (count - 1) * spacing + firstOffset;
}

// Steps already set keep their values; new ones start at 0, and an offset of 0 ends the loop in
// AddIncrementalOffsets.
void M2DSliceIncrementalOffsetParameters::SetNumhatchSteps(std::size_t n)
{
    m_offsets.resize(n, 0);
    m_overlaps.resize(n, 0);
}

// i must be below the number given to SetNumhatchSteps, since the arrays do not grow here.
void M2DSliceIncrementalOffsetParameters::SetHatchOffset(std::size_t i, std::uint64_t offset, std::int64_t overlap)
{
    m_offsets[i] = offset;
    m_overlaps[i] = overlap;
}

void M2DSliceIncrementalOffsetParameters::Disable()
{
    m_offsets.clear();
    m_overlaps.clear();
}

bool MakeAdditionalBorders(M2DSliceContourLayer const& layer, AdditionalBordersParameters const& p,
                           std::vector<boost::shared_ptr<M2DSliceContourLayer>>& borders, std::vector<long>& offsets)
{
    std::int64_t n = p.count;
    if (n <= 0)
        return true;
    if (p.fillArea)
    {
        if (p.spacing <= 0)
            return false;
        for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
            if (c->IsClosed())
            {
                // Raises the number with the size of the largest closed contour: for an area of
                // 10000 x 10000 and spacing 1000, 10 * 0.785 is rounded down to 7. The result
                // never falls below p.count.
                double const raised =
                    std::floor(std::sqrt(AbsArea(*c)) / static_cast<double>(p.spacing) * 0.7853981633974483);
                n = std::max(n, static_cast<std::int64_t>(raised));
            }
    }
    borders.clear();
    offsets.clear();
    M2dOffsetParameters const parameters = BorderOffsetParameters();
    for (std::int64_t i = 0; i < n; ++i)
    {
        if (p.explicitOffsets && static_cast<std::size_t>(i) >= p.offsets.size())
            break; // no offset listed for this border
        boost::shared_ptr<M2DSliceContourLayer> border(new M2DSliceContourLayer);
        long const offset = static_cast<long>(p.explicitOffsets ? p.offsets[static_cast<std::size_t>(i)]
                                                                : i * p.spacing + p.firstOffset);
        if (offset != 0)
        {
            Offset2D(layer, *border, offset, &parameters);
            if (p.thinAreaOffset != 0)
                RemoveThinAreas(*border, static_cast<long>(p.thinAreaOffset));
        }
        else
            border->Add(layer);
        M2DSliceVectorTypeInfo info(e2DSliceVectorTypeBorderAdditional);
        info.SetIndex(e2DSliceVectorTypeIndexBorder, i);
        SetType(*border, info);
        borders.push_back(border);
        offsets.push_back(offset);
        // The first empty border ends the series but is still in the list, so borders and offsets
        // keep equal lengths and can be read by the same index.
        if (border->GetNumContours() == 0)
            break;
    }
    return true;
}

bool AddAdditionalBorders(M2DSlice& slice, AdditionalBordersParameters const& p)
{
    if (p.count < 0)
        return true;
    if (p.count == 0)
    {
        slice.GetBorderUpdate()->Clear();
        return true;
    }
    std::vector<boost::shared_ptr<M2DSliceContourLayer>> borders;
    std::vector<long> offsets;
    if (!MakeAdditionalBorders(slice.GetBorder(), p, borders, offsets))
        return false;
    for (std::size_t i = 0; i < borders.size(); ++i)
    {
        // All borders were made before this loop, so replacing the slice's border does not affect
        // later ones. A replacing border with offset 0 is just a copy of the present border, so
        // nothing is written for it.
        if (static_cast<std::int64_t>(i) != p.replacingBorder)
        {
            auto vectors = slice.GetVectorsUpdate();
            AddContoursToVectorLayer(*borders[i], *vectors);
        }
        else if (offsets[i] != 0)
        {
            auto border = slice.GetBorderUpdate();
            border->Clear();
            border->Add(*borders[i]);
        }
    }
    return true;
}

void AddIncrementalOffsets(M2DSliceContourLayer const& layer, std::vector<M2DSliceContourLayer*>& out,
                           M2DSliceIncrementalOffsetParameters const& p)
{
    std::size_t const firstNew = out.size();
    // The new layer is released to the caller, who has to delete it. The unique_ptr holds it until
    // push_back has succeeded, so a throw there does not leak it.
    auto newLayer = [&out]() {
        auto l = std::make_unique<M2DSliceContourLayer>();
        out.push_back(l.get());
        return l.release();
    };
    M2DSliceContourLayer* current = newLayer();
    current->Add(layer);
    std::size_t const steps = p.GetNumHatchSteps();
    M2dOffsetParameters const parameters = GetDefaultOffsetParametersRounded();
    for (std::size_t k = 0; steps > 0;)
    {
        bool repeating = false;
        if (k >= steps)
        {
            if (!p.extend)
                break;
            k = steps - 1;
            repeating = true;
        }
        // Offsets are stored unsigned; the cast through int64_t brings a negative step back.
        auto const q = static_cast<long>(static_cast<std::int64_t>(p.GetHatchOffset(k)));
        if (q == 0 || (repeating && q < 0))
            break; // a repeated step that does not shrink would never end
        M2DSliceContourLayer t;
        Offset2D(*current, t, q, &parameters);
        if (t.GetNumContours() == 0)
            break;
        std::int64_t const overlap = p.GetHatchOverlap(k);
        // The reversed inner contours turn current into a band. With an overlap its inner edge
        // lies at q + overlap, while the next band still starts at q. Both offsets must be taken
        // before current receives the reversed contours. Without an overlap t is copied, because
        // the next layer needs it in its own direction.
        if (overlap != 0)
        {
            M2DSliceContourLayer u;
            Offset2D(*current, u, static_cast<long>(q + overlap), &parameters);
            AddReversed(*current, u, true);
        }
        else
            AddReversed(*current, t, false);
        current = newLayer();
        current->Add(t, true);
        ++k;
    }
    // Puts the innermost new layer first; entries that were in out before stay where they are.
    std::reverse(out.begin() + static_cast<std::ptrdiff_t>(firstNew), out.end());
}
} // namespace M2DSliceUtilities
