// Contour splitting by predicates and vector-block merging.
#include "slices/processing/M2DSliceSplitAndMerge.h"

#include "SliceProcessingTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

using namespace M2DSliceUtilities;
using slicetest::Poly;

namespace
{
// Splits at the listed coordinates; counts the pieces it is told about.
class SplitAt : public ISplitContourPredicate
{
public:
    explicit SplitAt(std::set<std::pair<std::int64_t, std::int64_t>> points) : m_points(std::move(points)) {}
    // Compares coordinates only, so each point of a contour that lies on a listed coordinate
    // counts as a split point.
    bool IsSplitPoint(M2DSliceContourPoint const& p) override { return m_points.count({p.x, p.y}) != 0; }
    // Also told of a contour that is not cut: Split expects the count to equal the number of
    // contours left in the layer, which is 1 for an empty set.
    void OnNewContour(M2DSliceContourPoint const&, M2DSliceContour&) override { ++pieces; }
    int pieces = 0;

private:
    std::set<std::pair<std::int64_t, std::int64_t>> m_points;
};

// Runs the in-place form of SplitContours on one contour and returns the points of each resulting
// contour with its closed flag, in layer order. The flag is needed because a closed contour and an
// open piece could list the same points.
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
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has one to
    // return.
    EXPECT_EQ(predicate->pieces, int(out.size()));
    return out;
}
} // namespace

TEST(SplitContours, ClosedSquare)
{
    Poly const square{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    using R = std::vector<std::pair<Poly, bool>>;
    // A single split point does not open the contour, it only becomes its first point.
    EXPECT_EQ(Split(square, true, {{10, 10}}), (R{{{{10, 10}, {10, 0}, {0, 0}, {0, 10}}, true}}));
    // Two split points cut it into two open pieces; each cut point ends one piece and starts the
    // other, so all four edges remain, two in each.
    EXPECT_EQ(Split(square, true, {{0, 0}, {10, 10}}),
              (R{{{{0, 0}, {0, 10}, {10, 10}}, false}, {{{10, 10}, {10, 0}, {0, 0}}, false}}));
    EXPECT_EQ(Split(square, true, {}), (R{{square, true}}));
}

TEST(SplitContours, PiecesKeepTheContoursTypeAndAnUnsplitOneItsOuterFlag)
{
    for (bool outer : {false, true})
        for (auto at : {std::set<std::pair<std::int64_t, std::int64_t>>{}, {{0, 0}, {10, 10}}})
        {
            M2DSliceContourLayer layer;
            slicetest::AddContour(layer, {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, true);
            layer.GetFirstContour()->SetTypeInfo(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorderUp));
            // The square runs clockwise, so outer == false contradicts its direction: the flag has
            // to be carried over from the input contour, and one derived from the points would
            // fail here.
            layer.GetFirstContour()->SetOuter(outer);
            M2DSliceContourLayer out;
            SplitContours(layer, out, boost::shared_ptr<SplitAt>(new SplitAt(at)));
            ASSERT_EQ(out.GetNumContours(), at.empty() ? 1u : 2u);
            for (M2DSliceContour const* c = out.GetFirstContour(); c != nullptr; c = c->GetNextContour())
                EXPECT_TRUE(c->GetTypeInfo() == M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorderUp)) << at.size();
            if (at.empty())
            {
                EXPECT_EQ(out.GetFirstContour()->IsOuter(), outer);
            }
        }
}

TEST(SplitContours, OpenPolylineSharesTheSplitPoint)
{
    using R = std::vector<std::pair<Poly, bool>>;
    EXPECT_EQ(Split({{0, 0}, {5, 0}, {10, 0}, {15, 0}}, false, {{5, 0}}),
              (R{{{{0, 0}, {5, 0}}, false}, {{{5, 0}, {10, 0}, {15, 0}}, false}}));
    // Both ends of an open contour are split points here, yet there is nothing to cut: one piece
    // comes back, with no one-point piece before or after it.
    EXPECT_EQ(Split({{0, 0}, {5, 0}}, false, {{0, 0}, {5, 0}}), (R{{{{0, 0}, {5, 0}}, false}}));
}

namespace
{
// Appends a block of `vectors` parallel vectors, each 10 long; 0 gives an empty block. Blocks made
// with the same type and indices have equal type info until a test changes it through the returned
// pointer, which refers to the block in the layer.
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
    // Same type as the first three, but the border block lies between, so it stays on its own:
    // merging joins only neighbours.
    AddBlock(layer, e2DSliceVectorTypeHatching, 0, 8, 1);
    MergeVectorBlocks(layer, VectorBlockMergeDefault());
    ASSERT_EQ(layer.GetNumBlocks(), 3u);
    M2DSliceVectorBlock const* b = layer.GetFirstBlock();
    EXPECT_EQ(b->size(), 6u);
    // The border block (pattern 7) and the last hatching block (pattern 8) took nothing in, and
    // their pattern index is reset to -1 all the same.
    for (; b != nullptr; b = b->next)
        EXPECT_EQ(b->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexPattern), -1);
}

// The predicate hears of every block before its run is sought, and of every block merged into it.
TEST(MergeVectorBlocks, ThePredicateHearsOfEveryBlockAndEveryMerge)
{
    struct Recording : IVectorBlockMergePredicate
    {
        bool AllowedToMerge(M2DSliceVectorBlock const& target, M2DSliceVectorBlock const& candidate) const override
        {
            return target.GetTypeInfo().GetTypeID() == candidate.GetTypeInfo().GetTypeID();
        }
        void OnMerge(M2DSliceVectorBlock& target, M2DSliceVectorBlock const* merged) const override
        {
            // merged is null when a block is announced as a target. In the call for a merge the
            // target already holds the new vectors while the merged block still has its own: 2 and
            // 3 give "5+3".
            heard.push_back(std::to_string(target.size()) + (merged ? "+" + std::to_string(merged->size()) : ""));
        }
        mutable std::vector<std::string> heard;
    };
    M2DSliceVectorLayer layer;
    AddBlock(layer, e2DSliceVectorTypeHatching, 0, 0, 2);
    AddBlock(layer, e2DSliceVectorTypeHatching, 0, 0, 3);
    AddBlock(layer, e2DSliceVectorTypeBorder, 0, 0, 1);
    Recording recording;
    MergeVectorBlocks(layer, recording);
    // target sizes when told: 2 alone, 5 after taking the 3 in, then the border alone
    EXPECT_EQ(recording.heard, (std::vector<std::string>{"2", "5+3", "1"}));
}

TEST(MergeVectorBlocks, ARunWithoutVectorsLeavesItsBlocks)
{
    M2DSliceVectorLayer layer;
    AddBlock(layer, e2DSliceVectorTypeHatching, 0, 0, 2);
    // The type info matches, so only the missing vectors keep this block from being merged away.
    AddBlock(layer, e2DSliceVectorTypeHatching, 0, 0, 0);
    MergeVectorBlocks(layer, VectorBlockMergeDefault());
    EXPECT_EQ(layer.GetNumBlocks(), 2u);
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

// Two border blocks that differ in one item of their type info: which predicate still merges them.
TEST(MergeVectorBlocks, PredicatesCompareTheirItemsOfTheTypeInfo)
{
    struct Row
    {
        char const* what;
        std::function<void(M2DSliceVectorTypeInfo&)> change;
        bool defaultMerges, regionMerges;
    };
    // i is captured by value because the setter is called after index has returned. The 3 differs
    // from the 0 that AddBlock writes for border and pattern.
    auto index = [](e2DSliceVectorTypeIndex i) {
        return [i](M2DSliceVectorTypeInfo& t) { t.SetIndex(i, 3); };
    };
    auto flag = [](e2DSliceVectorTypeFlag f) {
        return [f](M2DSliceVectorTypeInfo& t) { t.SetFlag(f, true); };
    };
    // Border is the one row where the two predicates disagree; in the others both merge or both
    // refuse.
    Row const rows[] = {
        {"type", [](M2DSliceVectorTypeInfo& t) { t.SetType(e2DSliceVectorTypeBorderUp); }, false, false},
        {"area", index(e2DSliceVectorTypeIndexArea), false, false},
        {"border", index(e2DSliceVectorTypeIndexBorder), false, true},
        {"core 2D", index(e2DSliceVectorTypeIndexCore2D), false, false},
        {"core 3D", index(e2DSliceVectorTypeIndexCore3D), false, false},
        {"scan pass", index(e2DSliceVectorTypeIndexScanPass), false, false},
        {"pattern", index(e2DSliceVectorTypeIndexPattern), true, true},
        {"model", index(e2DSliceVectorTypeIndexModel), true, true},
        {"blocked path", flag(e2DSliceVectorTypeFlagIsBlockedPath), false, false},
        {"down facing", flag(e2DSliceVectorTypeFlagIsDownFacing), false, false},
        {"up facing", flag(e2DSliceVectorTypeFlagIsUpFacing), false, false},
        {"recoating", flag(e2DSliceVectorTypeFlagIsRecoating), false, false},
        {"support", flag(e2DSliceVectorTypeFlagIsSupport), true, true},
    };
    for (Row const& row : rows)
        for (bool region : {false, true})
        {
            // Merging changes the layer, so each of the 13 * 2 combinations starts with a fresh
            // pair of blocks, the second one changed by the row.
            M2DSliceVectorLayer layer;
            AddBlock(layer, e2DSliceVectorTypeBorder, 0, 0, 1);
            row.change(AddBlock(layer, e2DSliceVectorTypeBorder, 0, 0, 1)->GetTypeInfo());
            if (region)
                MergeVectorBlocks(layer, VectorBlockMergeRegion());
            else
                MergeVectorBlocks(layer, VectorBlockMergeDefault());
            EXPECT_EQ(layer.GetNumBlocks(), (region ? row.regionMerges : row.defaultMerges) ? 1u : 2u)
                << row.what << (region ? ", region" : ", default");
        }
}

// A closed contour starts at the first split point found walking backwards from its first point; a layer
// split into another loses what that held and keeps the input's type info.
TEST(SplitContours, ClosedContourStartsAtTheLastSplitPointBeforeItsFirst)
{
    using R = std::vector<std::pair<Poly, bool>>;
    Poly const square{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    // (0, 0) is no split point; one step back from it lies (10, 0), which is, so the first piece
    // starts there and runs over (0, 0) to (0, 10).
    EXPECT_EQ(Split(square, true, {{0, 10}, {10, 0}}),
              (R{{{{10, 0}, {0, 0}, {0, 10}}, false}, {{{0, 10}, {10, 10}, {10, 0}}, false}}));

    M2DSliceContourLayer in;
    in.GetDefaultTypeInfo().SetType(e2DSliceVectorTypeHatchingBorder);
    slicetest::AddContour(in, square, true);
    M2DSliceContourLayer out;
    // This contour must be gone afterwards: out is expected to hold just the 2 pieces, not 3
    // contours.
    slicetest::AddContour(out, {{50, 50}, {60, 60}}, false);
    ASSERT_TRUE(SplitContours(in, out, boost::shared_ptr<SplitAt>(new SplitAt({{0, 0}, {10, 10}}))));
    ASSERT_EQ(out.GetNumContours(), 2u);
    EXPECT_EQ(slicetest::Points(*out.GetFirstContour()), (Poly{{0, 0}, {0, 10}, {10, 10}}));
    // out was not given this type here, so it must have come from in.
    EXPECT_EQ(out.GetFirstContour()->GetTypeInfo().GetTypeID(), e2DSliceVectorTypeHatchingBorder);
    EXPECT_EQ(in.GetNumContours(), 1u);
}
