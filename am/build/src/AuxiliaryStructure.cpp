// The tower beside the parts: where it goes, its outlines and the instance that prints it.

#include "am/build/BuildProject.h"

#include "common/shared/MInternalUnits.h"
#include "slices/processing/M2DSliceOffset.h"
#include "slices/slicedata/M2DSliceContoursToVectors.h"
#include "slices/slicedata/M2DSliceConversionUtilities.h"
#include "slices/slicedata/M2DSliceSourceVector.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace FDMProcessing
{
namespace
{
using Wide = __int128;

/// 10 mm in internal units, rounded half away from zero.
std::int64_t TowerGap()
{
    return std::llround(10.0 * TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm());
}

void AddVector(M2DSliceVectorBlock& block, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2)
{
    block.push_back(M2DSliceVector(x1, y1, x2, y2));
}
} // namespace

// Tries the four sides of the parts' common box in a fixed order (left, right, below, above) and
// takes the first with more room than gap plus size. Left and right line up with the parts' lower
// edge, below and above with their left edge. With a gap of 10, a size of 20, a platform starting
// at x = 0 and parts starting at x = 35, the room of 35 exceeds 30, so the square spans x = 5 to
// 25. Returns false with `area` reset when no side has room.
bool BuildProject::_CalculatePosition(M3DBoundingBox<long> const& platformBox, M2DSliceXYArea& area,
                                      long size) const
{
    area.Reset();
    if (size < 1)
        return false;
    // The box is read as min X, max X, min Y, max Y. The 128-bit type keeps the differences and
    // sums below from overflowing when coordinates lie near the 64-bit limits.
    Wide const platformMinX = platformBox[0], platformMaxX = platformBox[1];
    Wide const platformMinY = platformBox[2], platformMaxY = platformBox[3];
    // An unset or half-set platform box leaves no room.
    if (platformMinX > platformMaxX || platformMinY > platformMaxY)
        return false;

    M2DSliceXYArea parts;
    for (DataInstance const& instance : m_instances)
        if (HasLayers(instance.m_slices))
            parts.Add(instance.m_slices->GetXYArea());
    if (parts.IsEmpty())
        return false;

    Wide const gap = TowerGap();
    Wide const need = gap + Wide(size);
    Wide minX = 0, minY = 0;
    // The comparison is strict: room of exactly gap plus size is refused, here and on the other
    // sides.
    if (Wide(parts.minX) - platformMinX > need)
    {
        minX = Wide(parts.minX) - need;
        minY = parts.minY;
    }
    else if (platformMaxX - Wide(parts.maxX) > need)
    {
        minX = Wide(parts.maxX) + gap;
        minY = parts.minY;
    }
    else if (Wide(parts.minY) - platformMinY > need)
    {
        minX = parts.minX;
        minY = Wide(parts.minY) - need;
    }
    else if (platformMaxY - Wide(parts.maxY) > need)
    {
        minX = parts.minX;
        minY = Wide(parts.maxY) + gap;
    }
    else
        return false;
    // The square lies inside the platform box, so its corners fit 64 bits.
    area.minX = std::int64_t(minX);
    area.minY = std::int64_t(minY);
    area.maxX = std::int64_t(minX + size);
    area.maxY = std::int64_t(minY + size);
    return true;
}

// Ring 0 is the square itself. Ring i is that square offset by i steps, measured from the square
// and not from the ring before, so rounding does not add up from ring to ring.
std::vector<M2DSliceVectorBlock> BuildProject::_CreateAuxiliaryStructure(
    M2DSliceXYArea const& area,
    struct GenericBuildParametersFDM::ParametersProcess::AuxiliaryStructure const& parameters) const
{
    M2DSliceContourLayer square;
    M2DSliceContour* contour = square.AddNewContour();
    contour->SetClosed(true);
    contour->AppendPoint(area.minX, area.minY);
    contour->AppendPoint(area.minX, area.maxY);
    contour->AppendPoint(area.maxX, area.maxY);
    contour->AppendPoint(area.maxX, area.minY);

    std::vector<boost::shared_ptr<M2DSliceContourLayer>> rings;
    rings.push_back(boost::shared_ptr<M2DSliceContourLayer>(new M2DSliceContourLayer(square)));
    // The perimeter offset is a percentage of the wire width: a width of 500 and an offset of 90
    // give a step of 450. A fraction is cut off.
    auto const step = static_cast<std::int64_t>(double(m_strategy.Resolution.WireWidthDefault) *
                                                m_strategy.ToolpathPart.Perimeter.Offset / 100.0);
    for (std::uint64_t i = 1; i < parameters.NumContours; ++i)
    {
        boost::shared_ptr<M2DSliceContourLayer> ring(new M2DSliceContourLayer());
        M2DSliceUtilities::Offset2D(square, *ring, long(std::int64_t(i) * step));
        rings.push_back(ring);
    }

    std::vector<M2DSliceVectorBlock> blocks;
    for (auto const& ring : rings)
    {
        M2DSliceVectorBlock block;
        block.SetTypeInfo(M2DSliceVectorTypeInfo());
        // A ring that the offset left without a contour gives an empty block, so the result still
        // holds one block per ring.
        if (ring->GetFirstContour() != nullptr)
            M2DSliceUtilities::ConvertContourToVectors(*ring->GetFirstContour(), block);
        blocks.push_back(block);
        // These blocks are held by value and belong to no layer's linked list, so they must not
        // carry neighbours.
        blocks.back().next = blocks.back().previous = nullptr;
    }
    return blocks;
}

// Adds at most one instance. Without instances, without layers or without room for the square the
// project stays as it is and no error is raised. Too many contours throw before anything is built.
void BuildProject::AddAuxiliaryStructure(
    M3DBoundingBox<long> const& platformBox,
    struct GenericBuildParametersFDM::ParametersProcess::AuxiliaryStructure const& parameters)
{
    if (parameters.NumContours > MaxTowerContours)
        throw std::invalid_argument("ProcessAndMaterial/Process/AuxiliaryStructure/NumContours " +
                                    std::to_string(parameters.NumContours) + " exceeds " +
                                    std::to_string(MaxTowerContours));
    if (m_instances.empty())
        return;
    M2DSliceXYArea area;
    if (!_CalculatePosition(platformBox, area, long(parameters.Size)))
        return;

    boost::shared_ptr<M2DSliceStack> toolpath(new M2DSliceStack());
    M2DSliceSourceVector combined;
    combined.GetOptions().fillMissingLayers = true;
    for (DataInstance const& instance : m_instances)
        if (instance.m_slices)
            combined.AddSource(instance.m_slices.get());
    if (combined.GetNumSlices() == 0)
        return;

    std::vector<M2DSliceVectorBlock> outlines;
    // The outlines are the same at every height, so they are made once and copied into each layer.
    // Counts of 0 and 1 both take the plain square below instead.
    if (parameters.NumContours >= 2)
        outlines = _CreateAuxiliaryStructure(area, parameters);

    for (unsigned long i = 0; i < combined.GetNumSlices(); ++i)
    {
        M2DSlice* layer = toolpath->GetSliceAtPosition(long(combined.GetSliceZPosition(i)), true);
        auto update = layer->GetVectorsUpdate();
        M2DSliceVectorLayer& vectors = *update;
        if (parameters.NumContours < 2)
        {
            // The plain square is split into two open L-shaped blocks: left side and top, then
            // right side and bottom. Together they run clockwise and end where they began.
            M2DSliceVectorBlock* first = vectors.AddNewBlock();
            AddVector(*first, area.minX, area.minY, area.minX, area.maxY);
            AddVector(*first, area.minX, area.maxY, area.maxX, area.maxY);
            M2DSliceVectorBlock* second = vectors.AddNewBlock();
            AddVector(*second, area.maxX, area.maxY, area.maxX, area.minY);
            AddVector(*second, area.maxX, area.minY, area.minX, area.minY);
        }
        else
        {
            for (M2DSliceVectorBlock const& outline : outlines)
            {
                M2DSliceVectorBlock* block = vectors.AddNewBlock();
                // Only the vectors are assigned, not the whole block, so the list links that
                // AddNewBlock set up stay intact. The type info therefore has to be copied on its
                // own.
                static_cast<std::vector<M2DSliceVector>&>(*block) = outline;
                block->SetTypeInfo(outline.GetTypeInfo());
            }
        }
    }

    DataInstance tower;
    tower.m_isAuxiliaryStructure = true;
    tower.m_toolpath = toolpath;
    // The toolpath covers every height of the combined parts, but the slices get a single layer at
    // the first height. Its border is rebuilt from the first toolpath layer.
    tower.m_slices.reset(new M2DSliceStack());
    M2DSlice* base = tower.m_slices->AddSlicePosition(long(combined.GetSliceZPosition(0)));
    M2DSlice const* firstToolpath = toolpath->GetSlice(0);
    M2DSliceContourLayer contours;
    M2DSliceUtilities::ConvertVectorsToContours(firstToolpath->GetVectors(), contours);
    {
        auto update = base->GetBorderUpdate();
        update->Add(contours, true);
    }
    // Added last, so the loops over the instances above see only what was there before this call.
    m_instances.push_back(std::move(tower));
}

} // namespace FDMProcessing
