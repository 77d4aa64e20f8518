#include "slices/slicedata/M2DSliceSourceVector.h"

#include "am/common/properties/PersistentProperties.h"

#include <map>
#include <stdexcept>
#include <string>

M2DSliceSourceVector::M2DSliceSourceVector() : m_properties(std::make_unique<PersistentProperties>()) {}
M2DSliceSourceVector::~M2DSliceSourceVector() = default;

void M2DSliceSourceVector::SetVector(std::vector<ISource2DSlices const*> const& sources)
{
    m_sources = sources;
    m_built = false;
}

void M2DSliceSourceVector::AddSource(ISource2DSlices const* source)
{
    m_sources.push_back(source);
    m_built = false;
}

M2DSliceSourceVector::Options& M2DSliceSourceVector::GetOptions()
{
    m_built = false; // the caller may change them
    return m_options;
}

void M2DSliceSourceVector::SetOptions(Options const& options)
{
    m_options = options;
    m_built = false;
}

void M2DSliceSourceVector::_Init() const
{
    if (m_built)
        return;
    unsigned long const n = static_cast<unsigned long>(m_sources.size());
    std::map<long, std::vector<Slice>> byZ;
    std::vector<long> steps;
    for (unsigned long s = 0; s < n; ++s)
    {
        ISource2DSlices const& source = *m_sources[s];
        source.StartGettingSlices();
        unsigned long const count = source.GetNumSlices();
        for (unsigned long j = 0; j < count; ++j)
            byZ[source.GetSliceZPosition(j)].push_back(Slice{s, j});
        steps.push_back(count >= 2 ? source.GetSliceZPosition(1) - source.GetSliceZPosition(0) : -1);
    }
    if (m_options.fillMissingLayers && !steps.empty() && !byZ.empty())
    {
        bool same = true;
        for (long step : steps)
            same = same && step == steps.front();
        long const step = steps.front();
        if (same && step > 0)
        {
            long const last = byZ.rbegin()->first;
            for (long z = byZ.begin()->first; z <= last; z += step)
                byZ[z].push_back(Slice{n, 0});
        }
    }
    m_zAreas.clear();
    m_lists.clear();
    for (auto& [z, list] : byZ)
    {
        m_zAreas.emplace_back(z);
        if (m_options.oneEntryPerSource)
            while (list.size() < n)
                list.push_back(Slice{n, 0});
        m_lists.push_back(std::move(list));
    }
    m_built = true;
}

void M2DSliceSourceVector::_Check(unsigned long i) const
{
    _Init();
    if (i >= m_zAreas.size())
        throw std::out_of_range("merged slice " + std::to_string(i) + " past the " + std::to_string(m_zAreas.size()) +
                                " merged slices");
}

std::vector<M2DSliceSourceVector::Slice> const& M2DSliceSourceVector::GetSliceList(unsigned long i) const
{
    _Check(i);
    return m_lists[i];
}

long M2DSliceSourceVector::_OnGetSliceThickness() const
{
    _Init();
    return m_zAreas.size() < 2 ? -1 : m_zAreas[1].z - m_zAreas[0].z;
}

unsigned long M2DSliceSourceVector::_OnGetNumSlices() const
{
    _Init();
    return static_cast<unsigned long>(m_zAreas.size());
}

M2DSliceZArea M2DSliceSourceVector::_OnGetSliceZArea(unsigned long i) const
{
    _Check(i);
    return m_zAreas[i];
}

M2DSliceXYArea M2DSliceSourceVector::_OnGetXYArea() const
{
    M2DSliceXYArea area;
    for (auto const* source : m_sources)
        area.Add(source->GetXYArea());
    return area;
}

void M2DSliceSourceVector::_OnGetSlice(M2DSlice& slice, unsigned long i) const
{
    _Check(i);
    slice.Clear();
    slice.GetZArea() = m_zAreas[i];
    for (Slice const& entry : m_lists[i])
        if (entry.source < m_sources.size())
            slice.Add(*m_sources[entry.source]->GetSlice(entry.index));
}

boost::shared_ptr<M2DSlice const> M2DSliceSourceVector::_OnGetSlice(unsigned long i) const
{
    boost::shared_ptr<M2DSlice> slice(new M2DSlice());
    _OnGetSlice(*slice, i);
    return slice;
}

void M2DSliceSourceVector::_OnGetSlices(std::vector<boost::shared_ptr<M2DSlice const>>& slices, unsigned long i) const
{
    _Check(i);
    slices.clear();
    for (Slice const& entry : m_lists[i])
    {
        if (entry.source < m_sources.size())
            slices.push_back(m_sources[entry.source]->GetSlice(entry.index));
        else
            slices.push_back(boost::shared_ptr<M2DSlice const>(new M2DSlice(m_zAreas[i])));
    }
}

void M2DSliceSourceVector::_OnGetSliceItems(M2DSliceConstDataItems& items, unsigned long i) const
{
    _Check(i);
    for (Slice const& entry : m_lists[i])
    {
        M2DSliceConstDataItems part;
        if (entry.source < m_sources.size())
            m_sources[entry.source]->GetSliceItems(part, entry.index);
        else
            part.m_slices.push_back(boost::shared_ptr<M2DSlice const>(new M2DSlice(m_zAreas[i])));
        items.m_slices.insert(items.m_slices.end(), part.m_slices.begin(), part.m_slices.end());
        items.m_items.insert(items.m_items.end(), part.m_items.begin(), part.m_items.end());
    }
}
