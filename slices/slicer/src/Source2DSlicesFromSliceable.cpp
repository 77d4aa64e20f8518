/*
 * Serves the slices of one sliceable by index. The constructor turns the sliceable's z extremes
 * into a fixed list of z areas, and an index then picks an entry of that list for both the area
 * query and the cut. Nothing cut is kept here. The xy area is read from the sliceable anew at each
 * call, while the z areas stay as they were at construction.
 */
#include "slices/slicer/Source2DSlicesFromSliceable.h"

#include "am/common/properties/PersistentProperties.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicer/ISliceable.h"

#include <stdexcept>
#include <string>

Source2DSlicesFromSliceable::Source2DSlicesFromSliceable(ISliceable const* sliceable,
                                                         M2DSliceZAreaTypeInfo const& zAreaTypeInfo)
    : m_sliceable(sliceable), m_zAreaTypeInfo(zAreaTypeInfo), m_properties(std::make_unique<PersistentProperties>())
{
    if (m_sliceable == nullptr)
        throw std::invalid_argument("A slice source needs a sliceable");
    _CreateSliceAreas();
}

Source2DSlicesFromSliceable::Source2DSlicesFromSliceable(std::shared_ptr<ISliceable const> sliceable,
                                                         M2DSliceZAreaTypeInfo const& zAreaTypeInfo)
    : Source2DSlicesFromSliceable(sliceable.get(), zAreaTypeInfo)
{
    // The delegated constructor has already thrown if the pointer was null; from here on the
    // shared pointer keeps the object behind m_sliceable alive.
    m_owner = std::move(sliceable);
}

Source2DSlicesFromSliceable::~Source2DSlicesFromSliceable() = default;

void Source2DSlicesFromSliceable::_CreateSliceAreas()
{
    std::int64_t xMin, xMax, yMin, yMax, zMin, zMax;
    m_sliceable->GetExtremes(xMin, xMax, yMin, yMax, zMin, zMax);
    std::vector<M2DSliceZArea> areas;
    Create2DSliceZAreaList(areas, zMin, zMax, m_zAreaTypeInfo);
    m_zAreas = std::move(areas);
}

M2DSliceXYArea Source2DSlicesFromSliceable::_OnGetXYArea() const
{
    std::int64_t xMin, xMax, yMin, yMax, zMin, zMax;
    m_sliceable->GetExtremes(xMin, xMax, yMin, yMax, zMin, zMax);
    M2DSliceXYArea area;
    area.minX = xMin;
    area.maxX = xMax;
    area.minY = yMin;
    area.maxY = yMax;
    return area;
}

void Source2DSlicesFromSliceable::_OnStartGettingSlices() const
{
    // A local stack that ends with this call, so what the sliceable writes to it is dropped.
    M2DSliceStack stack;
    ISliceable::ContextSliceStack context;
    context.zAreaTypeInfo = m_zAreaTypeInfo;
    context.zAreas = &m_zAreas;
    context.targets.push_back(&stack);
    m_sliceable->CreateSliceStackBegin(context);
}

void Source2DSlicesFromSliceable::_Check(unsigned long i) const
{
    // An empty list refuses index 0 too; with 5 areas, 4 is the last index accepted.
    if (i >= m_zAreas.size())
        throw std::out_of_range("Slice " + std::to_string(i) + " requested of a source of " +
                                std::to_string(m_zAreas.size()) + " slices");
}

M2DSliceZArea Source2DSlicesFromSliceable::_OnGetSliceZArea(unsigned long i) const
{
    _Check(i);
    return m_zAreas[i];
}

void Source2DSlicesFromSliceable::_OnGetSlice(M2DSlice& slice, unsigned long i) const
{
    _Check(i);
    ISliceable::ContextSlice context;
    context.target = &slice;
    context.targets.push_back(&slice);
    context.zArea = m_zAreas[i];
    m_sliceable->SliceContext(context);
    // Set after the cut, so the list's area replaces whatever the cut left in the slice.
    slice.GetZArea() = m_zAreas[i];
}
