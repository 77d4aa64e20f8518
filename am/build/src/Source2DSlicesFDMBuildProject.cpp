// The build's layers on their way to the writer: printing height, print-head order, inward seam moves.

#include "am/build/Source2DSlicesFDMBuildProject.h"

#include "slices/slicedata/M2DSliceStack.h"

#include <algorithm>
#include <cmath>

namespace FDMProcessing
{

// Maps a model height to a printing height by stretching the first-layers range and moving all
// above it by the same gain. With a range of 0 to 300 and factor 1.5, z 200 becomes 300 and z 400
// becomes 550. Heights below the range only get the shift.
std::int64_t Source2DSlicesFDMBuildProject::_Adjust(std::int64_t z) const
{
    Settings const& s = m_settings;
    if (z >= s.FirstLayersZMin)
    {
        if (z < s.FirstLayersZMax)
            z = s.FirstLayersZMin + std::int64_t(double(z - s.FirstLayersZMin) * s.FirstLayersFactor);
        else
            z = z + std::int64_t((s.FirstLayersFactor - 1.0) * double(s.FirstLayersZMax - s.FirstLayersZMin));
    }
    return z + s.ZShift;
}

M2DSliceZArea Source2DSlicesFDMBuildProject::_OnGetSliceZArea(unsigned long i) const
{
    M2DSliceZArea area = M2DSliceSourceVector::_OnGetSliceZArea(i);
    area.SetZ(_Adjust(area.z));
    return area;
}

// Fetches the layer's items from the base class, puts their slices at printing height, then sorts,
// then adds the seam moves. Sorting comes first because each seam move has to stay directly behind
// its contour.
void Source2DSlicesFDMBuildProject::_OnGetSliceItems(M2DSliceConstDataItems& items, unsigned long i) const
{
    M2DSliceSourceVector::_OnGetSliceItems(items, i);
    std::int64_t zl = 0;
    for (auto& held : items.m_slices)
    {
        // The slice is copied rather than changed in place, so the source keeps its model height
        // and a second request does not adjust it twice.
        boost::shared_ptr<M2DSlice> moved(new M2DSlice(_Adjust(held->GetZArea().z)));
        moved->Add(*held);
        zl = moved->GetZArea().z;
        held = moved;
    }
    _Sort(i, items);
    _MoveInsideClosedContour(zl, items);
}

void Source2DSlicesFDMBuildProject::_OnGetSlice(M2DSlice& slice, unsigned long i) const
{
    M2DSliceConstDataItems items;
    _OnGetSliceItems(items, i);
    M2DSliceStackUtilities::StoreDataItemsInM2DSlice(items, slice);
    // Set after the items are stored, from the base class's own height, so the adjustment is
    // applied once.
    slice.GetZArea() = _OnGetSliceZArea(i);
}

boost::shared_ptr<M2DSlice const> Source2DSlicesFDMBuildProject::_OnGetSlice(unsigned long i) const
{
    boost::shared_ptr<M2DSlice> slice(new M2DSlice());
    _OnGetSlice(*slice, i);
    return slice;
}

// Groups the layer's blocks by print head to save nozzle switches. Odd layers run in reverse head
// order, so a layer can begin with the head that ended the one before: heads 0, 1 on layer 0, then
// 1, 0 on layer 1.
void Source2DSlicesFDMBuildProject::_Sort(unsigned long i, M2DSliceConstDataItems& items) const
{
    if (!m_settings.ReduceNozzleSwitches)
        return;
    VectorBlockCompareFDM compare;
    compare.Reverse = (i % 2) == 1;
    compare.ReduceMoves = m_settings.AuxiliaryStructure.Enabled && m_settings.AuxiliaryStructure.ReduceMoves;
    // Prepare writes the scan passes that Compare reads, so it must run before the sort.
    compare.Prepare(items);
    // A stable sort keeps blocks of the same head in the order in which they were produced.
    std::stable_sort(items.m_items.begin(), items.m_items.end(),
                     [&compare](M2DSliceConstDataItem const& a, M2DSliceConstDataItem const& b) {
                         return b.GetVectorBlock() != nullptr && compare.Compare(a, b) < 0;
                     });
    for (M2DSliceConstDataItem const& item : items.m_items)
    {
        auto* block = const_cast<M2DSliceVectorBlock*>(item.GetVectorBlock());
        if (block == nullptr)
            continue;
        M2DSliceVectorTypeInfo& info = block->GetTypeInfo();
        // A block without a head takes the one that Prepare lent it through its scan pass. If none
        // was handed out, the scan pass is -1 too and the block stays without a head.
        if (info.GetIndex(e2DSliceVectorTypeIndexPrintHead) == -1)
            info.SetIndex(e2DSliceVectorTypeIndexPrintHead, info.GetIndex(e2DSliceVectorTypeIndexScanPass));
        // The scan pass served as a sort key only and is cleared once the order is fixed.
        info.SetIndex(e2DSliceVectorTypeIndexScanPass, -1);
    }
}

// Puts a short extra move behind each closed border block that qualifies. A distance below 1 turns
// this off.
void Source2DSlicesFDMBuildProject::_MoveInsideClosedContour(std::int64_t z,
                                                             M2DSliceConstDataItems& items) const
{
    if (m_settings.MoveInsideDistance < 1)
        return;
    std::vector<std::pair<std::size_t, M2DSliceConstDataItem>> noted;
    for (std::size_t p = 0; p < items.m_items.size(); ++p)
    {
        M2DSliceVectorBlock scratch;
        _CreateExtraVectors(items.m_items[p], scratch);
        if (scratch.empty())
            continue;
        boost::shared_ptr<M2DSlice> slice(new M2DSlice(z));
        M2DSliceVectorBlock* block = nullptr;
        {
            auto update = slice->GetVectorsUpdate();
            block = (*update).AddNewBlock();
            static_cast<std::vector<M2DSliceVector>&>(*block) = scratch;
            block->SetTypeInfo(scratch.GetTypeInfo());
        }
        // The item refers to its block by pointer only, so the new slice is kept in the list to
        // hold that block alive.
        items.m_slices.push_back(slice);
        M2DSliceConstDataItem item;
        item.SetVectorBlock(block);
        noted.emplace_back(p, item);
    }
    // Inserting from the back keeps the noted positions valid. For contours at 0 and 2, the moves
    // go in at 3 and then at 1; the other way round, the first insertion would shift the second
    // contour.
    for (auto it = noted.rbegin(); it != noted.rend(); ++it)
        items.m_items.insert(items.m_items.begin() + std::ptrdiff_t(it->first + 1), it->second);
}

// Leaves out empty unless the item is a closed border with a real corner at its seam; otherwise
// out gets one vector from the seam point to a point at the set distance along the corner's
// bisector.
void Source2DSlicesFDMBuildProject::_CreateExtraVectors(M2DSliceConstDataItem const& item,
                                                        M2DSliceVectorBlock& out) const
{
    M2DSliceVectorBlock const* b = item.GetVectorBlock();
    if (b == nullptr || b->size() < 3)
        return;
    M2DSliceVectorTypeInfo const& info = b->GetTypeInfo();
    if (info.GetTypeID() != e2DSliceVectorTypeBorder || info.GetIndex(e2DSliceVectorTypeIndexBorder) > 0)
        return;
    M2DSliceVector const& first = b->front();
    M2DSliceVector const& last = b->back();
    // Closed means that the last end point equals the first start point exactly, with no
    // tolerance.
    if (last.x2 != first.x1 || last.y2 != first.y1)
        return;
    double const px = double(first.x1), py = double(first.y1);
    double const ax = double(last.x1), ay = double(last.y1);
    double const cx = double(first.x2), cy = double(first.y2);
    double const d1x = cx - px, d1y = cy - py, d2x = ax - px, d2y = ay - py;
    double const l1 = std::hypot(d1x, d1y), l2 = std::hypot(d2x, d2y);
    // An edge of zero length has no direction and would cause a division by zero below.
    if (l1 == 0 || l2 == 0)
        return;
    // Cross product telling which way the path turns at the seam. Zero means that the two edges
    // lie on one line, so there is no corner to choose a side from.
    double const s = (px - ax) * (cy - ay) - (py - ay) * (cx - ax);
    if (s == 0)
        return;
    double const m = std::min(l1, l2);
    // Both edges are cut to the shorter length before they are added, so that the sum points along
    // the bisector and does not lean toward the longer edge.
    double const ux = d1x * (m / l1) + d2x * (m / l2), uy = d1y * (m / l1) + d2y * (m / l2);
    double const lu = std::hypot(ux, uy);
    if (lu == 0)
        return;
    double scale = double(m_settings.MoveInsideDistance) / lu;
    // The bisector points into the narrow side of the corner. Flipping it on a left turn keeps the
    // target to the right of the travel direction, with y pointing up, which is the inside of a
    // clockwise contour.
    if (s > 0)
        scale = -scale;
    // For a clockwise square of side 1000 with its seam at (0,0) and a distance of 141, the
    // bisector is (1000,1000), the scale about 0.0997, and the target (99,99) after truncation.
    std::int64_t const qx = std::int64_t(px + ux * scale), qy = std::int64_t(py + uy * scale);
    out.push_back(M2DSliceVector(first.x1, first.y1, qx, qy));
    // The move keeps the contour's type info, print head included, and is told apart by the ghost
    // flag.
    M2DSliceVectorTypeInfo ghost(info);
    ghost.SetFlag(e2DSliceVectorTypeFlagIsGhostPath, true);
    out.SetTypeInfo(ghost);
}

} // namespace FDMProcessing
