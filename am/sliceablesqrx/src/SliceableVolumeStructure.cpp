/*
 * Slices a component filled with repeated copies of a structure's unit shape. Without positioning,
 * the unit is sliced once per call and its outline is stamped over the asked x/y range. With
 * positioning, the constructor has a pre-processing operator list the cells, and one shared
 * sliceable is moved from cell to cell. CalculateSlice picks the way by whether the cell list
 * exists.
 */
#include "am/sliceablesqrx/SliceableVolumeStructure.h"

#include "am/assemblies/AssemblyComponent.h"
#include "am/assemblies/AssemblyPreprocess.h"
#include "am/assemblies/ShapePreprocessed.h"
#include "am/assemblies/VolumeStructures.h"
#include "common/shared/MUnit.h"
#include "math/mathcore/MMTransformMatrix.h"
#include "math/mathcore/MMTransformStack.h"
#include "slices/processing/M2DSliceBoolean.h"
#include "slices/processing/M2DSliceOffset.h"
#include "slices/processing/M2DSliceOperatorMerge.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceWholeTransform.h"

#include <cmath>

namespace TrevAM
{

namespace
{
std::int64_t GapFixDefault()
{
    // A thousandth of GetIE(), rounded: a value of 10000 gives a gap of 10.
    return static_cast<std::int32_t>(std::round(static_cast<double>(MUnit::GetIE()) * 0.001));
}

// Evaluated once, in the constructor. Positioning set on the structure later does not switch an
// existing sliceable from tiles to cells.
bool HasPositioning(VolumeStructure const& structure)
{
    VolumeStructure::Positioning const& p = structure.m_positioning;
    return p.Angles.x != 0.0 || p.Angles.y != 0.0 || p.Angles.z != 0.0 || p.Offset.x != 0 || p.Offset.y != 0 ||
           p.Offset.z != 0 || p.CellDistance.x != 0 || p.CellDistance.y != 0 || p.CellDistance.z != 0;
}

// The lower corner of the component's own mesh; zeros without a mesh.
void ComponentLowerCorner(AssemblyComponent const* component, std::int64_t& x, std::int64_t& y, std::int64_t& z)
{
    std::int64_t b[6] = {0, 0, 0, 0, 0, 0};
    if (component != nullptr)
        component->GetShape().GetExtremes(b[0], b[1], b[2], b[3], b[4], b[5]);
    // Extremes come as minimum and maximum per axis, so the minima sit at 0, 2 and 4.
    x = b[0], y = b[2], z = b[4];
}

// The remainder of value / period in 0 .. period - 1, also for negative values.
std::int64_t WrapInto(std::int64_t value, std::int64_t period)
{
    // The % operator keeps the sign of the value: -10000 % 20000 is -10000, and adding the period
    // gives 10000.
    std::int64_t const r = value % period;
    return r < 0 ? r + period : r;
}

// out = out + copy, geometry of equal type poured together.
void MergeInto(M2DSlice& out, M2DSlice& copy)
{
    M2DSliceOperatorMerge merge;
    merge.transfer = true;
    merge.secondFlag = true;
    merge.mergeByType = true;
    merge.input1 = &out;
    merge.input2 = &copy;
    merge.output = &out;
    merge.Operate();
}

// First tile position (relative to the origin) and the number of tiles covering [from, to).
void TileRange(std::int64_t from, std::int64_t to, std::int64_t unit, std::int64_t& first, std::int64_t& count)
{
    // Floor rounds down where integer division would round towards zero. From -5000 with a unit of
    // 20000 the first tile starts at -20000; a start at 0 would leave the range uncovered.
    auto const start = static_cast<std::int64_t>(std::floor(static_cast<double>(from) / static_cast<double>(unit)));
    first = start * unit;
    // Rounded up, so that a partly covered tile counts: 10000 to 50000 with a unit of 20000 starts
    // at 0 and gives 69999 / 20000 = 3 tiles.
    count = to > first ? (to - first + unit - 1) / unit : 0;
}
} // namespace

std::atomic<std::int64_t> SliceableVolumeStructure::m_gap_fix{GapFixDefault()};

SliceableVolumeStructure::SliceableVolumeStructure(VolumeStructure const* structure,
                                                   AssemblyComponent const* component, MMTransform const* transform)
    : SliceableShape(&structure->m_unitShape, nullptr, ITrevAMSliceable::Options()), m_structure(structure),
      m_component(component), m_transform(transform)
{
    // The base class was given no transform, so the unit is sliced in its own coordinates and
    // placed afterwards. The structure must not be null; the component may be.
    if (HasPositioning(*structure))
        _CalculateAllCells();
}

SliceableVolumeStructure::~SliceableVolumeStructure() = default;

void SliceableVolumeStructure::SetGapFix(std::int64_t gap)
{
    m_gap_fix = gap;
}

std::int64_t SliceableVolumeStructure::GetGapFix()
{
    return m_gap_fix;
}

void SliceableVolumeStructure::_CalculateAllCells()
{
    if (m_cellInstances != nullptr)
        return;
    auto* unitShape = const_cast<Shape*>(&m_structure->m_unitShape);
    m_cellInstances = std::make_unique<ShapeInstances>(unitShape);
    m_cellInstances->Clear();
    if (std::shared_ptr<IOperationAssemblyComponentPreprocess> op = CreateOperator())
    {
        ShapePreprocessedProperties properties;
        properties.StructuresApplied = true;
        properties.range.from = -2147483648LL;
        properties.range.to = 2147483647;
        op->m_component = m_component;
        op->m_targetInstances = m_cellInstances.get();
        op->m_properties = &properties;
        op->m_options.structurePreview = false;
        op->Operate();
        // The properties live on this stack frame, while a factory may hand out the same operator
        // again, so the pointer must not stay behind.
        op->m_properties = nullptr;
    }
    auto const& cells = m_cellInstances->GetShapeInstances();
    if (cells.empty())
        return;
    MMTransformMatrix matrix;
    if (m_transform != nullptr && ConvertToTransformMatrix(*m_transform, matrix))
        for (auto const& cell : cells)
            cell->TransForm(&matrix, false);
    // The first cell's position becomes the transform of the one shared sliceable. The other cells
    // are reached by shifting alone, so this holds for cells that differ from the first only in
    // their translation.
    m_cellTransform = std::make_unique<MMTransformMatrix>(cells.front()->GetPosition());
    Shape const* cellShape = cells.front()->GetShape() != nullptr ? cells.front()->GetShape() : unitShape;
    m_cellSliceable = std::make_unique<SliceableShape>(cellShape, m_cellTransform.get(), ITrevAMSliceable::Options());
}

bool SliceableVolumeStructure::CalculateSlice(M2DSlice& out, M2DSliceZArea zArea, std::int64_t xMin,
                                              std::int64_t xMax, std::int64_t yMin, std::int64_t yMax) const
{
    // The cell list already fixes where the geometry lies, so the x/y range is ignored on this
    // way.
    if (m_cellInstances != nullptr)
        return _CalculateCells(out, zArea);
    return _CalculateTiled(out, zArea, xMin, xMax, yMin, yMax);
}

bool SliceableVolumeStructure::_CalculateTiled(M2DSlice& out, M2DSliceZArea const& zArea, std::int64_t xMin,
                                               std::int64_t xMax, std::int64_t yMin, std::int64_t yMax) const
{
    std::int64_t u[6] = {0, 0, 0, 0, 0, 0};
    if (!m_structure->m_unitShape.GetExtremes(u[0], u[1], u[2], u[3], u[4], u[5]))
        return false;
    std::int64_t const period = u[5] - u[4];
    if (period <= 0)
        return false;
    auto const unitX = static_cast<std::int64_t>(m_structure->GetUnitSize(0));
    auto const unitY = static_cast<std::int64_t>(m_structure->GetUnitSize(1));
    // An inverted range is no error: no tile is placed and the call still succeeds.
    bool const tiled = xMin <= xMax && yMin <= yMax;
    if (tiled && (unitX < 1 || unitY < 1))
        return false;

    std::int64_t ox = 0, oy = 0, oz = 0;
    ComponentLowerCorner(m_component, ox, oy, oz);
    VolumeStructure::Positioning const& p = m_structure->m_positioning;
    ox += p.Offset.x, oy += p.Offset.y, oz += p.Offset.z;

    std::int64_t firstX = 0, countX = 0, firstY = 0, countY = 0;
    if (tiled)
    {
        TileRange(xMin - ox, xMax - ox, unitX, firstX, countX);
        TileRange(yMin - oy, yMax - oy, unitY, firstY, countY);
        // Dividing the limit avoids the product countX * countY, which could overflow. The
        // refusals all come before the output is touched.
        if (countX > 0 && countY > MaxTilesPerSlice / countX)
            return false;
    }

    M2DSliceZArea local = zArea;
    local.Type = 1;
    local.TypeEffective = 1;
    // Maps the height into the unit's own z range. With a unit from 0 to 20000 and the origin at
    // 0, a height of 25000 is sliced at 5000 and one of -10000 at 10000.
    local.SetZ(u[4] + WrapInto(zArea.z - oz, period));
    M2DSlice unit(local);
    ContextSlice unitContext;
    unitContext.zArea = local;
    unitContext.target = &unit;
    SliceableShape::_OnSliceContext(unitContext);

    for (std::int64_t i = 0; i < countX; ++i)
        for (std::int64_t j = 0; j < countY; ++j)
        {
            M2DSlice copy(unit);
            // Subtracting the unit's lower corner puts that corner on the tile position, also for
            // a unit whose mesh does not start at zero.
            M2DSliceUtilities::Translate(copy, firstX + i * unitX - u[0], firstY + j * unitY - u[2]);
            MergeInto(out, copy);
        }
    if (out.GetBorder().GetNumContours() > 0)
        M2DSliceUtilities::BooleanUnify(*out.GetBorderUpdate(), 0, nullptr);
    // The tiles were placed relative to the origin and are moved there together. This moves
    // everything in the output, so the output has to be empty on entry.
    M2DSliceUtilities::Translate(out, ox, oy);
    return true;
}

bool SliceableVolumeStructure::_CalculateCells(M2DSlice& out, M2DSliceZArea const& zArea) const
{
    auto const& cells = m_cellInstances->GetShapeInstances();
    if (!cells.empty() && m_cellSliceable != nullptr)
    {
        MMPoint3d<double> t0;
        cells.front()->GetPosition().GetTranslation(t0);
        for (auto const& cell : cells)
        {
            MMPoint3d<double> t;
            cell->GetPosition().GetTranslation(t);
            M2DSliceZArea local = zArea;
            local.Type = 1;
            local.TypeEffective = 1;
            // Instead of raising the cell, the cut is lowered: for a cell 20000 above the first,
            // height 50000 is sliced at 30000 through the first cell's sliceable.
            local.SetZ(zArea.z - static_cast<std::int64_t>(t.z - t0.z));
            M2DSlice slice(local);
            ContextSlice context;
            context.zArea = local;
            context.target = &slice;
            m_cellSliceable->SliceContext(context);
            M2DSliceUtilities::Translate(slice, static_cast<std::int64_t>(t.x - t0.x),
                                         static_cast<std::int64_t>(t.y - t0.y));
            MergeInto(out, slice);
        }
    }
    // Only outlines of solid units are joined. A gap of 10 reaches Offset2D as -10, and a gap of 0
    // leaves plain unifying.
    if (m_structure->m_unitShape.GetIsSupposedSolid())
    {
        std::int64_t const gap = m_gap_fix;
        if (gap == 0)
            M2DSliceUtilities::BooleanUnify(*out.GetBorderUpdate(), 0, nullptr);
        else
            M2DSliceUtilities::Offset2D(*out.GetBorderUpdate(), static_cast<long>(-gap));
    }
    return true;
}

// Reduces a matrix, or a stack of them nested to any depth, to one matrix. An empty stack gives
// the identity. After a false result the matrix may hold a partial product and must not be used.
bool ConvertToTransformMatrix(MMTransform const& transform, MMTransformMatrix& matrix)
{
    if (auto const* plain = dynamic_cast<MMTransformMatrix const*>(&transform))
    {
        matrix = *plain;
        return true;
    }
    auto const* stack = dynamic_cast<MMTransformStack const*>(&transform);
    if (stack == nullptr)
        return false;
    matrix.MakeIdentity();
    for (std::size_t i = 0; i < stack->GetSize(); ++i)
    {
        MMTransformMatrix element;
        if (!ConvertToTransformMatrix((*stack)[static_cast<int>(i)], element))
            return false;
        matrix.PostMultiply(element);
    }
    return true;
}

} // namespace TrevAM
