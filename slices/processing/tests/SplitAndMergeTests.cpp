// Contour splitting by predicates and vector-block merging.
#include "slices/processing/M2DSliceSplitAndMerge.h"

#include "SliceProcessingTestSupport.h"

#include <gtest/gtest.h>

#include <set>

using namespace M2DSliceUtilities;
using slicetest::Poly;

namespace
{
// Splits at the listed coordinates; counts the pieces it is told about.
class SplitAt : public ISplitContourPredicate
{
public:
    explicit SplitAt(std::set<std::pair<std::int64_t, std::int64_t>> points) : m_points(std::move(points)) {}
    bool IsSplitPoint(M2DSliceContourPoint const& p) override { return m_points.count({p.x, p.y}) != 0; }
    void OnNewContour(M2DSliceContourPoint const&, M2DSliceContour&) override { ++pieces; }
    int pieces = 0;

private:
    std::set<std::pair<std::int64_t, std::int64_t>> m_points;
};

std::vector<std::pair<Poly, bool>> Split(Poly const& points, bool closed,
                                         std::set<std::pair<std::int64_t, std::int64_t>> at)
{
    M2DSliceContourLayer layer;
    slicetest::AddContour(layer, points, closed);
    auto predicate = boost::shared_ptr<SplitAt>(new SplitAt(std::move(at)));
    SplitContours(layer, predicate);
    std::vector<std::pair<Poly, bool>> out;
    for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        out.emplace_back(slicetest::Points(*c), c->IsClosed());
    EXPECT_EQ(predicate->pieces, int(out.size()));
    return out;
}
} // namespace

TEST(SplitContours, ClosedSquare)
{
    Poly const square{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    using R = std::vector<std::pair<Poly, bool>>;
    EXPECT_EQ(Split(square, true, {{10, 10}}), (R{{{{10, 10}, {10, 0}, {0, 0}, {0, 10}}, true}}));
    EXPECT_EQ(Split(square, true, {{0, 0}, {10, 10}}),
              (R{{{{0, 0}, {0, 10}, {10, 10}}, false}, {{{10, 10}, {10, 0}, {0, 0}}, false}}));
    EXPECT_EQ(Split(square, true, {}), (R{{square, true}}));
}

TEST(SplitContours, OpenPolylineSharesTheSplitPoint)
{
    using R = std::vector<std::pair<Poly, bool>>;
    EXPECT_EQ(Split({{0, 0}, {5, 0}, {10, 0}, {15, 0}}, false, {{5, 0}}),
              (R{{{{0, 0}, {5, 0}}, false}, {{{5, 0}, {10, 0}, {15, 0}}, false}}));
    EXPECT_EQ(Split({{0, 0}, {5, 0}}, false, {{0, 0}, {5, 0}}), (R{{{{0, 0}, {5, 0}}, false}}));
}

namespace
{
M2DSliceVectorBlock* AddBlock(M2DSliceVectorLayer& layer, e2DSliceVectorType type, std::int64_t border,
                              std::int64_t pattern, int vectors)
{
    M2DSliceVectorBlock* b = layer.AddNewBlock();
    b->GetTypeInfo().SetType(type);
    b->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexBorder, border);
    b->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexPattern, pattern);
    for (int i = 0; i < vectors; ++i)
        b->push_back(M2DSliceVector(i, 0, i, 10));
    return b;
}
} // namespace

TEST(MergeVectorBlocks, RunsOfEqualTypeMergeAndClearThePattern)
{
    M2DSliceVectorLayer layer;
    for (int i = 0; i < 3; ++i)
        AddBlock(layer, e2DSliceVectorTypeHatching, 0, i, 2);
    AddBlock(layer, e2DSliceVectorTypeBorder, 0, 7, 1);
    AddBlock(layer, e2DSliceVectorTypeHatching, 0, 8, 1);
    MergeVectorBlocks(layer, VectorBlockMergeDefault());
    ASSERT_EQ(layer.GetNumBlocks(), 3u);
    M2DSliceVectorBlock const* b = layer.GetFirstBlock();
    EXPECT_EQ(b->size(), 6u);
    for (; b != nullptr; b = b->next)
        EXPECT_EQ(b->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexPattern), -1);
}

TEST(MergeVectorBlocks, RegionIgnoresTheBorderIndex)
{
    for (bool region : {false, true})
    {
        M2DSliceVectorLayer layer;
        AddBlock(layer, e2DSliceVectorTypeBorder, 0, 0, 1);
        AddBlock(layer, e2DSliceVectorTypeBorder, 1, 0, 1);
        if (region)
            MergeVectorBlocks(layer, VectorBlockMergeRegion());
        else
            MergeVectorBlocks(layer, VectorBlockMergeDefault());
        EXPECT_EQ(layer.GetNumBlocks(), region ? 1u : 2u);
    }
}
