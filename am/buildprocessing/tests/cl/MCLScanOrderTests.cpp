/*
 * Checks how vector blocks are ordered for scanning, when two blocks may be merged, and what the
 * border helper functions do to contour layers. The ordering tests are driven by a table: the type
 * infos of a row become the blocks of one layer, the layer is sorted with the comparison, and the
 * resulting order is read back as a string of letters. The letter travels in the x coordinate of
 * the block's single vector, so an expected order can be written as plain text. The other tests
 * call the comparison, the merge rule and the helpers directly on small hand-made blocks and
 * contours.
 */
#include "am/buildprocessing/cl/MCLBorderHelpers.h"
#include "am/buildprocessing/cl/MCLScanOrder.h"
#include "am/buildprocessing/cl/MCLVectorTypes.h"

#include "cl/MCLTestSupport.h"

#include "math/mathcore/MMTransformMatrix.h"
#include "slices/boolean/M2dBoolean.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace M2DSliceUtilities;
using CLTest::AddContour;
using CLTest::OfModel;
using CLTest::Points;
using CLTest::PointsOf;

namespace
{

// Sets the listed indices and switches the listed flags on, on top of a type and a part number.
// What is not listed stays as OfModel leaves it, and the row "core, then skin, then neither" needs
// that for its hatch without a core index.
M2DSliceVectorTypeInfo Info(e2DSliceVectorType type, long model, std::initializer_list<std::pair<e2DSliceVectorTypeIndex, long>> indices = {},
                            std::initializer_list<e2DSliceVectorTypeFlag> flags = {})
{
    M2DSliceVectorTypeInfo info = OfModel(M2DSliceVectorTypeInfo(type), model);
    for (auto const& [index, value] : indices)
        info.SetIndex(index, value);
    for (auto flag : flags)
        info.SetFlag(flag, true);
    return info;
}

// Blocks named by their position in `infos`, sorted with the comparison; the names in scan order.
std::string SortedNames(std::vector<M2DSliceVectorTypeInfo> const& infos, int mode = 0)
{
    MCLPostProcessParameters::VectorOrder order;
    // Just the first sorting entry is set; the others keep their defaults. The comparison receives
    // the address of this local, so it has to stay in scope until the sort is done.
    order.m_sorting.m_order[0] = mode;
    M2DSliceVectorLayer layer;
    for (std::size_t i = 0; i < infos.size(); ++i)
    {
        M2DSliceVectorBlock* b = layer.AddNewBlock();
        b->SetTypeInfo(infos[i]);
        // The vector's x carries the block's starting position through the sort, which moves
        // blocks but must leave their vectors alone. The third block gets x 2 and so reads as 'c'.
        b->emplace_back(long(i), 0, long(i), 1);
    }
    SortVectorBlocks(layer, boost::shared_ptr<IVectorBlockCompare>(new VectorBlockCompareConceptLaser(&order)));
    std::string names;
    // Reads the first vector of each block, so a block without vectors would break this walk. The
    // letters run out after 26 blocks.
    for (M2DSliceVectorBlock const* b = layer.GetFirstBlock(); b != nullptr; b = b->next)
        names += char('a' + (*b)[0].x1);
    return names;
}

// One row of the ordering table, filled by position: failure text, blocks, mode, expected order.
struct OrderRow
{
    char const* what;
    std::vector<M2DSliceVectorTypeInfo> blocks; // named a, b, c ... in this order
    // Goes into the first sorting entry. In the rows, 0 compares the part first and 1 the category
    // first; the rows with 2 hold blocks of a single part and show the rank of the types and the
    // final tie-break.
    int mode;
    // The starting letters in scan order: "ba" means that the second block of the row is scanned
    // first.
    char const* sorted;
};

class ConceptLaserScanOrder : public ::testing::TestWithParam<OrderRow>
{
};

TEST_P(ConceptLaserScanOrder, Sorts)
{
    EXPECT_EQ(SortedNames(GetParam().blocks, GetParam().mode), GetParam().sorted) << GetParam().what;
}

// Apart from the row expecting "ab", the blocks are listed in the reverse of the expected order,
// so a sort that left them alone would fail. In the offsets row, "fedcba" stands for outside
// offset 0, outside offset 1, the border, then inside offsets 2, 1 and 0.
INSTANTIATE_TEST_SUITE_P(
    Table, ConceptLaserScanOrder,
    ::testing::Values(
        OrderRow{"part first: part 2's border after part 1's hatches",
                 {Info(e2DSliceVectorTypeBorder, 2), Info(e2DSliceVectorTypeHatching, 1)},
                 0,
                 "ba"},
        OrderRow{"category first: every outer contour before any inner contour",
                 {Info(e2DSliceVectorTypeBorder, 1, {}, {e2DSliceVectorTypeFlagIsInnerContour}),
                  Info(e2DSliceVectorTypeBorder, 2)},
                 1,
                 "ba"},
        OrderRow{"within a part: outer, inner, hatches, support",
                 {Info(e2DSliceVectorTypeHatching, 0, {}, {e2DSliceVectorTypeFlagIsSupport}),
                  Info(e2DSliceVectorTypeHatching, 0),
                  Info(e2DSliceVectorTypeBorder, 0, {}, {e2DSliceVectorTypeFlagIsInnerContour}),
                  Info(e2DSliceVectorTypeBorder, 0)},
                 0,
                 "dcba"},
        OrderRow{"inside offsets from the innermost, outside offsets from the border",
                 {Info(e2DSliceVectorTypeBorderAdditional, 0, {{e2DSliceVectorTypeIndexBorder, 0}}),
                  Info(e2DSliceVectorTypeBorderAdditional, 0, {{e2DSliceVectorTypeIndexBorder, 1}}),
                  Info(e2DSliceVectorTypeBorderAdditional, 0, {{e2DSliceVectorTypeIndexBorder, 2}}),
                  Info(e2DSliceVectorTypeBorder, 0),
                  Info(e2DSliceVectorTypeBorderAdditionalOutside, 0, {{e2DSliceVectorTypeIndexBorder, 1}}),
                  Info(e2DSliceVectorTypeBorderAdditionalOutside, 0, {{e2DSliceVectorTypeIndexBorder, 0}})},
                 0,
                 "fedcba"},
        OrderRow{"hatch borders before hatches",
                 {Info(e2DSliceVectorTypeHatching, 0), Info(e2DSliceVectorTypeHatchingBorder, 0)},
                 0,
                 "ba"},
        OrderRow{"an up-skin hatch border is a hatch: after the outer contour when categories go first",
                 {Info(e2DSliceVectorTypeHatchingUpBorder, 0), Info(e2DSliceVectorTypeBorder, 0)},
                 1,
                 "ba"},
        OrderRow{"an up-skin hatch border ranks before a border",
                 {Info(e2DSliceVectorTypeHatchingUpBorder, 0), Info(e2DSliceVectorTypeBorder, 0)},
                 2,
                 "ab"},
        OrderRow{"a custom type ranks as a border",
                 {[] {
                      // The custom name needs a call on a named object, which a braced list cannot
                      // hold, so a lambda builds the info and is called on the spot.
                      M2DSliceVectorTypeInfo custom = Info(e2DSliceVectorTypeGeneral, 0);
                      custom.SetType("Custom");
                      return custom;
                  }(),
                  Info(e2DSliceVectorTypeBorder, 0)},
                 2,
                 "ba"},
        OrderRow{"the lower pattern first",
                 {Info(e2DSliceVectorTypeHatching, 0, {{e2DSliceVectorTypeIndexPattern, 1}}),
                  Info(e2DSliceVectorTypeHatching, 0, {{e2DSliceVectorTypeIndexPattern, 0}})},
                 0,
                 "ba"},
        OrderRow{"core, then skin, then neither",
                 {Info(e2DSliceVectorTypeHatching, 0),
                  Info(e2DSliceVectorTypeHatching, 0, {{e2DSliceVectorTypeIndexCore2D, 0}}),
                  Info(e2DSliceVectorTypeHatching, 0, {{e2DSliceVectorTypeIndexCore2D, 1}})},
                 0,
                 "cba"},
        // The block sort numbers the scan priority from the end of the layer, and the lower one goes first.
        OrderRow{"blocks alike otherwise go by the scan priority the sort gives them",
                 {Info(e2DSliceVectorTypeHatching, 0), Info(e2DSliceVectorTypeHatching, 0),
                  Info(e2DSliceVectorTypeHatching, 0)},
                 2,
                 "cba"}));

// Compares items directly because the sort used by the table takes vector blocks alone and could
// not show where points go. The table's suite is registered under the prefix Table, so this plain
// test can share its name.
TEST(ConceptLaserScanOrder, ItemsTieOnlyWhenNothingTellsThemApartAndPointsComeAfterSupport)
{
    MCLPostProcessParameters::VectorOrder order;
    VectorBlockCompareConceptLaser compare(&order);
    M2DSliceVectorBlock hatch, support, same;
    hatch.SetTypeInfo(Info(e2DSliceVectorTypeHatching, 0));
    same.SetTypeInfo(Info(e2DSliceVectorTypeHatching, 0));
    support.SetTypeInfo(Info(e2DSliceVectorTypeHatching, 0, {}, {e2DSliceVectorTypeFlagIsSupport}));
    M2DSlicePointBlock points;
    points.SetTypeInfo(Info(e2DSliceVectorTypeHatching, 0));
    M2DSliceConstDataItem h, s, p, t;
    h.SetVectorBlock(&hatch);
    s.SetVectorBlock(&support);
    p.SetPointBlock(&points);
    t.SetVectorBlock(&same);
    EXPECT_EQ(compare.Compare(h, s), -1);
    // The points carry the type of a plain hatch and still come after support, so the kind of
    // geometry outweighs the type here.
    EXPECT_EQ(compare.Compare(s, p), -1);
    // Swapping the arguments must swap the sign, or a sort using this comparison would have no
    // consistent order.
    EXPECT_EQ(compare.Compare(p, s), 1);
    // Neither block has been through the block sort, so no scan priority separates them and a real
    // tie is left.
    EXPECT_EQ(compare.Compare(h, t), 0);
    EXPECT_EQ(compare.Compare(&hatch, &support), -1);
}

// Two blocks merge when part and type agree. Blocks a and b differ in scan area and pattern and
// still merge, while another type or another part prevents it.
TEST(ConceptLaserMerge, SamePartAndTypeMergeWhateverTheirQuadrant)
{
    VectorBlockMergeCL merge;
    M2DSliceVectorBlock a, b, border, other;
    a.SetTypeInfo(Info(e2DSliceVectorTypeHatching, 0, {{e2DSliceVectorTypeIndexScanArea, 0}}));
    b.SetTypeInfo(Info(e2DSliceVectorTypeHatching, 0, {{e2DSliceVectorTypeIndexScanArea, 1}, {e2DSliceVectorTypeIndexPattern, 2}}));
    border.SetTypeInfo(Info(e2DSliceVectorTypeBorder, 0));
    other.SetTypeInfo(Info(e2DSliceVectorTypeHatching, 1));
    EXPECT_TRUE(merge.AllowedToMerge(a, b));
    EXPECT_FALSE(merge.AllowedToMerge(a, border));
    EXPECT_FALSE(merge.AllowedToMerge(a, other));
    // custom types go by their names
    M2DSliceVectorBlock first, second, again;
    M2DSliceVectorTypeInfo custom = Info(e2DSliceVectorTypeGeneral, 0);
    custom.SetType("Contour A");
    first.SetTypeInfo(custom);
    // The same info object is reused: two blocks take it while it is named "Contour A", the third
    // after the renaming below, so the name is the sole difference.
    again.SetTypeInfo(custom);
    custom.SetType("Contour B");
    second.SetTypeInfo(custom);
    EXPECT_TRUE(merge.AllowedToMerge(first, again));
    EXPECT_FALSE(merge.AllowedToMerge(first, second));
}

// The first contour has a point exactly on its bottom edge and drops from five points to four. The
// second has that point 10 units off the edge and keeps five, and the triangle has nothing to
// lose.
TEST(ConceptLaserBorderHelpers, ReduceRemovesOnlyPointsOnTheLineBetweenTheirNeighbours)
{
    M2DSliceContourLayer layer;
    AddContour(layer, {{0, 0}, {50000, 0}, {100000, 0}, {100000, 100000}, {0, 100000}}, M2DSliceVectorTypeInfo());
    AddContour(layer, {{0, 0}, {50000, 10}, {100000, 0}, {100000, 100000}, {0, 100000}}, M2DSliceVectorTypeInfo());
    AddContour(layer, {{0, 0}, {100000, 0}, {0, 100000}}, M2DSliceVectorTypeInfo());
    _ReduceBorder(layer);
    M2DSliceContour const* c = layer.GetFirstContour();
    EXPECT_EQ(PointsOf(*c), (Points{{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}}));
    EXPECT_EQ(c->GetNextContour()->GetNumPoints(), 5u); // 0.001 mm off the line stays
    EXPECT_EQ(layer.GetLastContour()->GetNumPoints(), 3u);
}

TEST(ConceptLaserBorderHelpers, AddReversedLengthAndLengthFilter)
{
    M2DSliceContourLayer from, to;
    AddContour(from, {{0, 0}, {30000, 0}, {0, 40000}}, Info(e2DSliceVectorTypeBorder, 3));
    // Reversing turns the point order round and also makes the outer contour an inner one; the
    // part number comes along unchanged.
    _Add(from, to, true);
    ASSERT_EQ(to.GetNumContours(), 1u);
    EXPECT_EQ(PointsOf(*to.GetFirstContour()), (Points{{0, 40000}, {30000, 0}, {0, 0}}));
    EXPECT_FALSE(to.GetFirstContour()->IsOuter());
    EXPECT_EQ(to.GetFirstContour()->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexModel), 3);
    // The closing edge counts too: 30000 + 50000 + 40000 = 120000, a 3-4-5 triangle.
    EXPECT_DOUBLE_EQ(_GetLengthOfContour(*from.GetFirstContour()), 120000.0);
    _FilterOnLength(from, 0);
    EXPECT_EQ(from.GetNumContours(), 1u);
    // A contour exactly as long as the limit stays; just shorter ones are removed.
    _FilterOnLength(from, 120000.0);
    EXPECT_EQ(from.GetNumContours(), 1u);
    _FilterOnLength(from, 1e18);
    EXPECT_EQ(from.GetNumContours(), 0u);
}

// Every point is moved once by the matrix, and back by its inverse.
TEST(ConceptLaserBorderHelpers, TransformMovesEveryPointOnce)
{
    M2DSliceContourLayer layer;
    AddContour(layer, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, M2DSliceVectorTypeInfo());
    MMTransformMatrix matrix;
    matrix.AddTranslation(MMPoint3d<double>(10, 20, 0));
    // The second transform below goes back by the inverse, so the test stops here if there is
    // none.
    ASSERT_TRUE(matrix.ComputeInverse());
    _TransformBorder(layer, matrix, false);
    // Had the walk round the ring moved its first point twice, that point would read 20, 40.
    EXPECT_EQ(PointsOf(*layer.GetFirstContour()), (Points{{10, 20}, {110, 20}, {110, 120}, {10, 120}}));
    _TransformBorder(layer, matrix, true);
    EXPECT_EQ(PointsOf(*layer.GetFirstContour()), (Points{{0, 0}, {100, 0}, {100, 100}, {0, 100}}));
}

TEST(ConceptLaserBorderHelpers, AddToBooleanSkipsZeroLengthEdgesAndEmptyLayers)
{
    M2dBoolean engine;
    M2DSliceContourLayer empty;
    EXPECT_FALSE(_AddToBoolean(empty, engine));
    M2DSliceContourLayer layer;
    AddContour(layer, {{0, 0}, {0, 0}, {100, 0}, {100, 100}}, M2DSliceVectorTypeInfo());
    EXPECT_TRUE(_AddToBoolean(layer, engine));
    // Four points make a ring of four edges; the one from 0, 0 to 0, 0 has no length and is left
    // out, so three lines remain.
    EXPECT_EQ(engine.GetLines().GetCount(), 3u);
}

} // namespace
