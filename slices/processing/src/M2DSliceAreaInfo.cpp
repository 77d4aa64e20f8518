/*
 * Keeps an input slice and one contour layer per kind, using a shared empty slice in place of a
 * null input.
 */
#include "slices/processing/M2DSliceAreaInfo.h"

#include <boost/make_shared.hpp>

#include <stdexcept>

boost::shared_ptr<M2DSlice const> GetEmptySlice()
{
    static boost::shared_ptr<M2DSlice const> const empty(new M2DSlice());
    return empty;
}

void M2DSliceAreaInfo::Init()
{
    m_input = GetEmptySlice();
    for (int k = 0; k < NumContourLayers; ++k)
        m_areas[EContourLayer(k)] = boost::make_shared<M2DSliceContourLayer>();
}

void M2DSliceAreaInfo::_Clear()
{
    m_input = GetEmptySlice();
    // Layers are emptied in place, not replaced, so everyone who shares one sees it emptied; null
    // entries stay null and make GetContourLayer throw.
    for (auto& [kind, layer] : m_areas)
        if (layer)
            layer->Clear();
}

M2DSliceContourLayer const& M2DSliceAreaInfo::GetContourLayer(EContourLayer kind) const
{
    auto const it = m_areas.find(kind);
    // An entry made by _AccessContourLayer and never filled holds no layer either.
    if (it == m_areas.end() || !it->second)
        throw std::out_of_range("map::at:  key not found");
    return *it->second;
}
