/*
 * Keeps slices by index together with a set of properties. A slice is looked up with a range
 * check, and the total extent is formed afresh on each call as the union of the slices' extents.
 */
#include "slices/slicedata/M2DSliceBasicContainer.h"

#include "am/common/properties/PersistentProperties.h"

#include <stdexcept>
#include <string>

M2DSliceBasicContainer::M2DSliceBasicContainer() : m_properties(new PersistentProperties()) {}
M2DSliceBasicContainer::~M2DSliceBasicContainer() = default;

M2DSlice* M2DSliceBasicContainer::GetSlice(unsigned long i)
{
    if (i >= m_slices.size())
        throw std::out_of_range("slice index " + std::to_string(i) + " out of range (" +
                                std::to_string(m_slices.size()) + ")");
    return m_slices[i];
}

M2DSlice const* M2DSliceBasicContainer::GetSlice(unsigned long i) const
{
    return const_cast<M2DSliceBasicContainer*>(this)->GetSlice(i);
}

M2DSliceXYArea M2DSliceBasicContainer::_OnGetXYArea() const
{
    M2DSliceXYArea area;
    for (M2DSlice const* s : m_slices)
        area.Add(s->GetXYArea());
    return area;
}

// Passes on only the z value of the slice's z area; an index out of range throws in GetSlice.
M2DSliceZArea M2DSliceBasicContainer::_OnGetSliceZArea(unsigned long i) const
{
    return M2DSliceZArea(GetSlice(i)->GetZArea().z);
}

PersistentProperties const* M2DSliceBasicContainer::_OnGetProperties() const { return m_properties.get(); }
PersistentProperties* M2DSliceBasicContainer::_OnGetProperties() { return m_properties.get(); }
