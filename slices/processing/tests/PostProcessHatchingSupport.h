#pragma once
// Fixtures of the hatching-step tests: parameter records with small distances, area infos filled by hand,
// slices of core contours per layer and readers of the vector blocks a step wrote.

#include "SliceProcessingTestSupport.h"

#include "slices/processing/M2DSliceStackPostProcessHatching.h"
#include "slices/slicedata/M2DSliceTypeEditing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace hatchtest
{
using namespace M2DSliceStackPostProcess;
using slicetest::Poly;

// A parameter record with the distances of the tests: 1000 between lines, no short-line filter.
inline std::shared_ptr<Parameters> MakeParameters()
{
    auto p = std::make_shared<Parameters>();
    p->Hatching.DistanceX = 1000;
    p->Hatching.DistanceY = 1000;
    p->Hatching.FilterDistance = 0;
    p->Hatching.Star.Alternated = false;
    p->Hatching.OptimizedSorting = false;
    p->Hatching.EnabledMeanderAlternation = false;
    p->SkinFills.Enabled = false;
    return p;
}

inline boost::shared_ptr<M2DSliceContourLayer> Layer(std::vector<Poly> const& polys)
{
    auto l = boost::shared_ptr<M2DSliceContourLayer>(new M2DSliceContourLayer());
    slicetest::AddPolys(*l, polys);
    for (M2DSliceContour* c = l->GetFirstContour(); c != nullptr; c = c->GetNextContour())
        c->SetOuter(slicetest::MaterialArea(*c) > 0);
    return l;
}

// An area info whose every kind holds a copy of the given layers (empty where none is given).
inline std::unique_ptr<M2DSliceAreaInfo> MakeInfo(std::map<M2DSliceAreaInfo::EContourLayer, std::vector<Poly>> const& kinds)
{
    auto info = std::make_unique<M2DSliceAreaInfo>();
    info->Init();
    for (auto const& [kind, polys] : kinds)
        info->_AccessContourLayer(kind) = Layer(polys);
    return info;
}

// The core slices of a test: per core, a slice per layer (missing: none).
struct CoreSlices
{
    std::vector<std::map<std::uint64_t, boost::shared_ptr<M2DSlice const>>> slices;

    void Set(std::size_t core, std::uint64_t layer, std::vector<Poly> const& polys)
    {
        if (slices.size() <= core)
            slices.resize(core + 1);
        auto s = boost::shared_ptr<M2DSlice>(new M2DSlice(static_cast<std::int64_t>(layer)));
        auto l = Layer(polys);
        s->GetBorderUpdate()->Add(*l, true);
        slices[core][layer] = s;
    }
    std::function<boost::shared_ptr<M2DSlice const>(std::size_t, std::uint64_t)> Function() const
    {
        return [this](std::size_t core, std::uint64_t layer) -> boost::shared_ptr<M2DSlice const> {
            if (core >= slices.size())
                return {};
            auto it = slices[core].find(layer);
            return it == slices[core].end() ? boost::shared_ptr<M2DSlice const>() : it->second;
        };
    }
};

struct Block
{
    std::int32_t type;
    M2DSliceVectorTypeInfo info;
    std::vector<M2DSliceVector> vectors;
};

inline std::vector<Block> Blocks(M2DSlice const& slice)
{
    std::vector<Block> out;
    for (M2DSliceVectorBlock const* b = slice.GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
        out.push_back({b->GetTypeInfo().GetTypeID(), b->GetTypeInfo(), std::vector<M2DSliceVector>(b->begin(), b->end())});
    return out;
}

inline std::size_t CountVectors(M2DSlice const& slice, std::int32_t type)
{
    std::size_t n = 0;
    for (Block const& b : Blocks(slice))
        if (b.type == type)
            n += b.vectors.size();
    return n;
}

// The length of every vector of the type, in order.
inline std::vector<double> LineLengths(M2DSlice const& slice, std::int32_t type)
{
    std::vector<double> out;
    for (Block const& b : Blocks(slice))
        if (b.type == type)
            for (auto const& v : b.vectors)
                out.push_back(std::hypot(double(v.x2 - v.x1), double(v.y2 - v.y1)));
    return out;
}

// A run with a filter length kept exactly the lines of the unfiltered run that are at least that long, on
// a fixture with shorter ones.
inline void ExpectOnlyShortLinesDropped(std::vector<double> const& all, std::vector<double> const& kept, double minimum)
{
    std::size_t const longEnough =
        static_cast<std::size_t>(std::count_if(all.begin(), all.end(), [&](double l) { return l >= minimum; }));
    ASSERT_LT(longEnough, all.size()) << "the fixture has short lines";
    EXPECT_EQ(kept.size(), longEnough);
    for (double l : kept)
        EXPECT_GE(l, minimum);
}

inline double VectorLength(M2DSlice const& slice, std::int32_t type)
{
    double s = 0;
    for (Block const& b : Blocks(slice))
        if (b.type == type)
            for (auto const& v : b.vectors)
                s += std::hypot(double(v.x2 - v.x1), double(v.y2 - v.y1));
    return s;
}

} // namespace hatchtest
