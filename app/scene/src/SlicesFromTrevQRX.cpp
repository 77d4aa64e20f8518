/*
 * Converts sliced parts from integer units into preview layers in millimetres. ExtractPrintPreview
 * visits the part instances of each platform and collects slices of equal height in one layer;
 * AddSlice appends a slice's contours and then its vector blocks. Points are compared after
 * conversion to float, so a vector whose ends coincide in that precision is dropped, and a block
 * left without vectors is not stored.
 */
#include "app/scene/SlicesFromTrevQRX.h"

#include "am/qrxdatabase/Database.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "math/mathcore/MMTransformMatrix.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceStack.h"

#include <limits>
#include <map>

namespace
{

/// Internal units to millimetres, in single precision as the layers store them.
constexpr float MillimetresPerUnit = 0.0001f;

// The transform is applied before scaling, so its translation counts in source units, not in
// millimetres. The work is done in double and narrowed last; with an identity transform 12345
// becomes about 1.2345.
MMPoint2d<float> ToMillimetres(MMTransformMatrix const& transform, std::int64_t x, std::int64_t y)
{
    double const px = static_cast<double>(x);
    double const py = static_cast<double>(y);
    return MMPoint2d<float>(
        static_cast<float>(transform.TransformX(px, py, 0.0, false) * MillimetresPerUnit),
        static_cast<float>(transform.TransformY(px, py, 0.0, false) * MillimetresPerUnit));
}

// The support flag takes precedence over the type id. Ids within the range are cast straight to
// the enum, so its numeric values must keep matching the ids of the slice data; the rest become
// Other.
SliceModel::EVectorType BlockType(M2DSliceVectorTypeInfo const& info)
{
    if (info.GetFlag(e2DSliceVectorTypeFlagIsSupport))
        return SliceModel::Support;
    std::int32_t const type = info.GetTypeID();
    if (type >= SliceModel::SliceBorder && type <= SliceModel::UpSkinHatchBorder)
        return static_cast<SliceModel::EVectorType>(type);
    return SliceModel::Other;
}

void AddContours(SliceModel& model, M2DSlice const& slice, MMTransformMatrix const& transform)
{
    for (M2DSliceContour const* contour = slice.GetBorder().GetFirstContour(); contour != nullptr;
         contour = contour->GetNextContour())
    {
        std::uint64_t const n = contour->GetNumPoints();
        if (n == 0)
            continue;
        SliceModel::VectorBlock block;
        block.type = SliceModel::SliceBorder;
        std::vector<MMPoint2d<float>> points;
        points.reserve(n);
        M2DSliceContourPoint const* p = contour->GetFirstPoint();
        for (std::uint64_t i = 0; i < n; ++i, p = p->next)
            points.push_back(ToMillimetres(transform, p->x, p->y));
        // A ring: the last step returns to the first point.
        for (std::uint64_t i = 0; i < n; ++i)
        {
            MMPoint2d<float> const& from = points[i];
            // With 4 points, index 3 connects to (3 + 1) % 4 = 0. A single point is compared with
            // itself, yields no vector, and its block is dropped.
            MMPoint2d<float> const& to = points[(i + 1) % n];
            if (from.x != to.x || from.y != to.y)
                block.vectors.emplace_back(from, to);
        }
        // In a ring each vector continues the one before it, the first included, so the counter
        // equals the number of vectors.
        block.counter = block.vectors.size();
        if (!block.vectors.empty())
            model.blocks.push_back(std::move(block));
    }
}

void AddVectorBlocks(SliceModel& model, M2DSlice const& slice, bool allVectorBlocks,
                     MMTransformMatrix const& transform)
{
    for (M2DSliceVectorBlock const* source = slice.GetVectors().GetFirstBlock(); source != nullptr;
         source = source->next)
    {
        if (source->empty())
            continue;
        SliceModel::VectorBlock block;
        block.type = BlockType(source->GetTypeInfo());
        // Without allVectorBlocks only border blocks are kept; the others are left out before
        // their points are converted.
        if (block.type != SliceModel::SliceBorder && !allVectorBlocks)
            continue;
        float constexpr far = std::numeric_limits<float>::max();
        // A starting value that no converted point reaches in practice, so the first vector does
        // not count as a continuation.
        MMPoint2d<float> previousEnd(far, far);
        for (M2DSliceVector const& v : *source)
        {
            MMPoint2d<float> const start = ToMillimetres(transform, v.x1, v.y1);
            MMPoint2d<float> const end = ToMillimetres(transform, v.x2, v.y2);
            if (start.x != end.x || start.y != end.y)
                block.vectors.emplace_back(start, end);
            // Counts the vectors that start exactly where the one before ended: three joined
            // vectors add 2. previousEnd also moves on for a dropped vector, so a zero-length one
            // does not break the chain.
            if (start.x == previousEnd.x && start.y == previousEnd.y)
                ++block.counter;
            previousEnd = end;
        }
        if (!block.vectors.empty())
            model.blocks.push_back(std::move(block));
    }
}

// Only ever enlarges the box, so the caller decides what it starts from. Passing the low and the
// high corner in turn covers a whole extent.
void Widen(BoundingBox& box, double x, double y, double z)
{
    box.minX = std::min(box.minX, x);
    box.minY = std::min(box.minY, y);
    box.minZ = std::min(box.minZ, z);
    box.maxX = std::max(box.maxX, x);
    box.maxY = std::max(box.maxY, y);
    box.maxZ = std::max(box.maxZ, z);
}

} // namespace

// Appends to the model, so several slices can share a layer. The total is recounted over the
// blocks, which keeps it right after repeated calls.
void SlicesFromTrevQRX::AddSlice(SliceModel& model, M2DSlice const& slice, bool allVectorBlocks,
                                 MMTransformMatrix const& transform)
{
    AddContours(model, slice, transform);
    AddVectorBlocks(model, slice, allVectorBlocks, transform);
    model.UpdateTotal();
}

void SlicesFromTrevQRX::ExtractPrintPreview(std::vector<SliceModel>& layers, BoundingBox& box,
                                            TrevAM::Database const& database)
{
    // The map is ordered by height, so layers come out from the lowest up, whatever the order of
    // the parts. Keys are exact integers: slices at 500 share a layer, one at 501 gets its own.
    std::map<std::int64_t, SliceModel> byHeight;
    for (auto const& platform : database.m_platforms)
        for (auto const& instance : platform->GetPartInstanceList())
        {
            M2DSliceStack const* stack = instance->GetUniquePart()->GetSliceStack();
            if (stack == nullptr || stack->GetNumSlices() == 0)
                continue;
            for (unsigned long i = 0; i < stack->GetNumSlices(); ++i)
            {
                M2DSlice const* slice = stack->GetSlice(i);
                std::int64_t const z = stack->GetSliceZPosition(i);
                // Creates the layer on first use and finds it again for later parts. Its z stays
                // in source units, unlike the points, which are in millimetres.
                SliceModel& layer = byHeight[z];
                layer.z = z;
                AddSlice(layer, *slice, true, instance->GetPosition());
            }
            // The stack's own extent, not moved by the instance's placement.
            M2DSliceXYArea const area = stack->GetXYArea();
            Widen(box, static_cast<double>(area.minX * MillimetresPerUnit),
                  static_cast<double>(area.minY * MillimetresPerUnit),
                  static_cast<double>(stack->GetZMin() * MillimetresPerUnit));
            Widen(box, static_cast<double>(area.maxX * MillimetresPerUnit),
                  static_cast<double>(area.maxY * MillimetresPerUnit),
                  static_cast<double>(stack->GetZMax() * MillimetresPerUnit));
        }
    // Layers are added behind those already in the vector. They are moved, not copied, as the map
    // is discarded right after.
    for (auto& [z, layer] : byHeight)
        layers.push_back(std::move(layer));
}
