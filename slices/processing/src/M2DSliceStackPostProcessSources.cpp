/*
 * Provides slice sources that derive their slices on request from another source, or serve them
 * from a list. They pick out the contours of one core, intersect the borders of a group of layers,
 * or look up slices by the heights of a reference source. The grouped source remembers its last
 * result under a mutex, while the aligned source builds its height table once in the constructor
 * and does not follow later changes in the data source. Two helpers compare sources by count,
 * first height and thickness.
 */
#include "slices/processing/M2DSliceStackPostProcessSources.h"

#include "slices/processing/M2DSliceBoolean.h"

#include <limits>

bool VectorTypeFilterCore3D::Matches(M2DSliceVectorTypeInfo const& info) const
{
    return info.GetIndex(e2DSliceVectorTypeIndexCore3D) == m_core;
}

// --- core set from areas ---

M2DSliceSourceQueryCoreFromAreas::M2DSliceSourceQueryCoreFromAreas(ISource2DSlices const* source, std::int64_t core)
    : M2DSliceSourceWrapping(source), m_core(core), m_thickness(source->GetSliceThickness())
{
}

// The thickness is read through m_source because `source` has already been moved into the base
// class.
M2DSliceSourceQueryCoreFromAreas::M2DSliceSourceQueryCoreFromAreas(boost::shared_ptr<ISource2DSlices const> source,
                                                                   std::int64_t core)
    : M2DSliceSourceWrapping(std::move(source)), m_core(core), m_thickness(m_source->GetSliceThickness())
{
}

M2DSliceZArea M2DSliceSourceQueryCoreFromAreas::_OnGetSliceZArea(unsigned long i) const
{
    return M2DSliceZArea(m_source->GetSliceZPosition(i));
}

void M2DSliceSourceQueryCoreFromAreas::_OnGetSlice(M2DSlice& slice, unsigned long i) const
{
    slice.Clear();
    slice.GetZArea() = _OnGetSliceZArea(i);
    boost::shared_ptr<M2DSlice const> const in = m_source->GetSlice(i);
    // Without an input slice the result keeps its height and has no contours.
    if (!in)
        return;
    std::vector<M2DSliceContour const*> found;
    // `found` holds plain pointers into the input slice, so `in` must stay alive until the loop
    // below has copied the contours.
    M2DSliceUtilities::QueryContours(in->GetBorder(), found, VectorTypeFilterCore3D(m_core));
    auto border = slice.GetBorderUpdate();
    for (M2DSliceContour const* c : found)
        *border->AddNewContour() = *c;
}

// --- grouped slices ---

M2DSliceSourceGroupedSlices::M2DSliceSourceGroupedSlices(ISource2DSlices const* source, std::uint64_t groupSize)
    : M2DSliceSourceWrapping(source), m_groupSize(groupSize), m_thickness(source->GetSliceThickness()),
      m_cachedGroup(std::numeric_limits<std::int64_t>::min())
{
}

M2DSliceSourceGroupedSlices::M2DSliceSourceGroupedSlices(boost::shared_ptr<ISource2DSlices const> source,
                                                         std::uint64_t groupSize)
    : M2DSliceSourceWrapping(std::move(source)), m_groupSize(groupSize), m_thickness(m_source->GetSliceThickness()),
      m_cachedGroup(std::numeric_limits<std::int64_t>::min())
{
}

// Groups are fixed to multiples of groupSize layers counted from z = 0, not from the first slice.
// With thickness 50, groups of 4 and a first slice at 100, slice 3 at z = 250 has c = 5, b = 2 and
// r = 1, so its group starts at index 2, z = 200. Slice 0 gives -2: its group begins below the
// source.
std::int64_t M2DSliceSourceGroupedSlices::GetGroupStart(unsigned long i) const
{
    // Without a usable thickness or a real group size every slice forms its own group.
    if (m_thickness <= 0 || m_groupSize <= 1)
        return static_cast<std::int64_t>(i);
    std::int64_t const t = m_thickness;
    std::int64_t const n = static_cast<std::int64_t>(m_groupSize);
    std::int64_t const c = m_source->GetSliceZPosition(i) / t;
    std::int64_t const b = m_source->GetSliceZPosition(0) / t;
    std::int64_t const r = ((c % n) + n) % n; // floor remainder, also below z = 0
    return c - b - r;
}

M2DSliceZArea M2DSliceSourceGroupedSlices::_OnGetSliceZArea(unsigned long i) const
{
    return M2DSliceZArea(m_source->GetSliceZPosition(i));
}

// The result is the area common to all members of the group. It needs every member, so a group
// reaching below the first or above the last slice comes out empty.
void M2DSliceSourceGroupedSlices::_OnGetSlice(M2DSlice& slice, unsigned long i) const
{
    slice.Clear();
    slice.GetZArea() = _OnGetSliceZArea(i);
    std::int64_t const g = GetGroupStart(i);
    std::int64_t const count = static_cast<std::int64_t>(m_source->GetNumSlices());
    // Matches GetGroupStart, which gives each slice its own group in these cases.
    std::uint64_t const n = (m_thickness <= 0 || m_groupSize == 0) ? 1 : m_groupSize;
    auto border = slice.GetBorderUpdate();
    for (std::uint64_t m = 0; m < n; ++m)
    {
        std::int64_t const k = g + static_cast<std::int64_t>(m);
        boost::shared_ptr<M2DSlice const> member;
        if (k >= 0 && k < count)
            member = m_source->GetSlice(static_cast<unsigned long>(k));
        if (!member || member->GetBorder().GetFirstContour() == nullptr)
        {
            border->Clear(); // an empty member empties the shared area
            return;
        }
        // The first member is the starting area; intersecting it with the still empty border would
        // leave nothing.
        if (m == 0)
            border->Add(member->GetBorder());
        else
            M2DSliceUtilities::BooleanIntersect(*border, member->GetBorder(), *border);
    }
}

boost::shared_ptr<M2DSlice const> M2DSliceSourceGroupedSlices::_OnGetSlice(unsigned long i) const
{
    std::int64_t const g = GetGroupStart(i);
    // Held while the slice is computed, so a second thread asking for the same group waits and
    // then gets the finished result.
    std::lock_guard<std::mutex> lock(m_cacheLock);
    if (m_cached && g == m_cachedGroup)
        return m_cached;
    boost::shared_ptr<M2DSlice> slice(new M2DSlice());
    if (i < m_source->GetNumSlices())
        _OnGetSlice(*slice, i);
    // Replacing the cached slice does not disturb earlier callers, whose shared pointers keep
    // theirs alive.
    m_cached = slice;
    m_cachedGroup = g;
    return m_cached;
}

// --- aligned with another source ---

M2DSliceSourceAlignedWithOther::M2DSliceSourceAlignedWithOther(ISource2DSlices const* data,
                                                               ISource2DSlices const* reference)
    : M2DSliceSourceWrapping(data), m_reference(reference)
{
    _BuildMap();
}

M2DSliceSourceAlignedWithOther::M2DSliceSourceAlignedWithOther(boost::shared_ptr<ISource2DSlices const> data,
                                                               ISource2DSlices const* reference)
    : M2DSliceSourceWrapping(std::move(data)), m_reference(reference)
{
    _BuildMap();
}

void M2DSliceSourceAlignedWithOther::_BuildMap()
{
    unsigned long const n = m_source->GetNumSlices();
    // If two slices have the same height, the later one is kept.
    for (unsigned long i = 0; i < n; ++i)
        m_heights[m_source->GetSliceZPosition(i)] = i;
}

M2DSliceZArea M2DSliceSourceAlignedWithOther::_OnGetSliceZArea(unsigned long i) const
{
    return M2DSliceZArea(m_reference->GetSliceZPosition(i));
}

void M2DSliceSourceAlignedWithOther::_OnGetSlice(M2DSlice& slice, unsigned long i) const
{
    std::int64_t const z = m_reference->GetSliceZPosition(i);
    slice.Clear();
    slice.GetZArea() = M2DSliceZArea(z);
    // Heights must match exactly, with no tolerance and no nearest slice; a height unknown to the
    // data source gives an empty slice at z.
    auto const it = m_heights.find(z);
    if (it != m_heights.end())
        m_source->GetSlice(slice, it->second);
}

boost::shared_ptr<M2DSlice const> M2DSliceSourceAlignedWithOther::_OnGetSlice(unsigned long i) const
{
    std::int64_t const z = m_reference->GetSliceZPosition(i);
    auto const it = m_heights.find(z);
    if (it != m_heights.end())
        return m_source->GetSlice(it->second);
    return boost::shared_ptr<M2DSlice const>(new M2DSlice(z));
}

// --- list of slices ---

long Source2DSlicesVectorOfSlices::_OnGetSliceThickness() const
{
    // A spacing needs two slices; with fewer the thickness is 0.
    if (m_slices.size() < 2)
        return 0;
    // Taken from the first two slices alone: heights 100 and 150 give 50, whatever follows.
    return static_cast<long>(m_slices[1]->GetZArea().z - m_slices[0]->GetZArea().z);
}

void Source2DSlicesVectorOfSlices::_OnGetSlice(M2DSlice& slice, unsigned long i) const
{
    slice.Clear();
    slice = *m_slices.at(i);
}

namespace M2DSliceUtilities
{
// Compares count, first height and thickness. The heights in between are not compared, so the
// answer relies on evenly spaced slices.
bool SourcesAreAligned(ISource2DSlices const& a, ISource2DSlices const& b)
{
    if (a.GetNumSlices() != b.GetNumSlices())
        return false;
    if (a.GetNumSlices() > 0 && a.GetSliceZPosition(0) != b.GetSliceZPosition(0))
        return false;
    return a.GetSliceThickness() == b.GetSliceThickness();
}

// The same thickness is enough here; the first height and the number of slices may differ.
bool SourcesCanBeAligned(ISource2DSlices const& a, ISource2DSlices const& b)
{
    return a.GetSliceThickness() == b.GetSliceThickness();
}
} // namespace M2DSliceUtilities
