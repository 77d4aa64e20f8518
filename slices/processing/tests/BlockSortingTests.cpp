// Sorting criteria of vector blocks (default matching and flag keys) and the region sorters (support
// first, ties, blocks reached twice, rotated extents, parts kept together) as tables of small cases.

#include "slices/processing/M2DSliceOperatorSortRegions.h"
#include "slices/processing/VectorBlockSortingCriteria.h"

#include <gtest/gtest.h>

#include <deque>
#include <numbers>
#include <string>

namespace
{
using Info = M2DSliceVectorTypeInfo;

// Rows fill these members by position, so their sequence is part of every row: {H, false, false,
// false, -1, -1, 5} is a hatch block with scan priority 5. A trailing member left out keeps its
// default, and {} stands for a plain border block.
struct TypeFields
{
    e2DSliceVectorType type = e2DSliceVectorTypeBorder;
    bool support = false, up = false, down = false;
    // -1 stands for an index that is not set at all. 0 is a real value, which the rows with core
    // index 0 or scan pass 0 depend on.
    std::int64_t core = -1, pass = -1, priority = -1;
    bool substrate = false;
};

// Turns a row's description into real type info and touches just the flags and indices the row
// asks for. An index of -1 is not written, so the sorting criteria see it as absent and not as the
// number -1.
Info Make(TypeFields const& s)
{
    Info t(s.type);
    if (s.support)
        t.SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
    if (s.up)
        t.SetFlag(e2DSliceVectorTypeFlagIsUpFacing, true);
    if (s.down)
        t.SetFlag(e2DSliceVectorTypeFlagIsDownFacing, true);
    // The test is >= 0, since a block with core index 0 and a block without a core index sort
    // differently. With > 0 the row "core index 0 on both matches" would lose its meaning.
    if (s.core >= 0)
        t.SetIndex(e2DSliceVectorTypeIndexCore3D, s.core);
    if (s.pass >= 0)
        t.SetIndex(e2DSliceVectorTypeIndexScanPass, s.pass);
    if (s.priority >= 0)
        t.SetIndex(e2DSliceVectorTypeIndexScanPriority, s.priority);
    if (s.substrate)
        t.SetFlag(e2DSliceVectorTypeFlagIsOnSubstrate, true);
    return t;
}

// One case for either criterion: the wanted order, the blocks to sort and the sequence they must
// come out in.
struct CriteriaRow
{
    bool flags; // the flags criterion, else the default one
    // Precedence runs from front to back. An empty list is a case of its own: the default
    // criterion then keeps the input, while the flags criterion falls back to scan priority.
    std::vector<TypeFields> order;
    std::vector<TypeFields> blocks; // named A, B, C ... in input order
    // Input letters in output order, so "BAC" means that the second block comes first, then the
    // first, then the third.
    std::string expected;
    char const* what;
};

class SortingCriteria : public ::testing::TestWithParam<CriteriaRow>
{
};

auto const H = e2DSliceVectorTypeHatching;
} // namespace

// Builds the blocks and the order from the row, sorts pointers to the blocks and spells the result
// as letters. Comparing strings makes a failure readable, where a list of addresses would say
// nothing.
TEST_P(SortingCriteria, Orders)
{
    CriteriaRow const& r = GetParam();
    // The deque gets its full size here and does not grow afterwards, so the addresses taken in
    // the loop stay valid. Those addresses are what identifies a block after sorting.
    std::deque<M2DSliceVectorBlock> storage(r.blocks.size());
    std::vector<M2DSliceVectorBlock const*> blocks;
    for (std::size_t i = 0; i < r.blocks.size(); ++i)
    {
        storage[i].SetTypeInfo(Make(r.blocks[i]));
        blocks.push_back(&storage[i]);
    }
    std::vector<Info> order;
    for (TypeFields const& s : r.order)
        order.push_back(Make(s));
    VectorBlockSortingCriteriaDefault d;
    VectorBlockSortingCriteriaFlags f;
    // Both criteria are built, and the row picks one through the common interface. The cast gives
    // the conditional its type: two unrelated derived classes would have no common one, while d
    // converts to the interface reference by itself.
    IVectorBlockSortingCriteria& c = r.flags ? static_cast<IVectorBlockSortingCriteria&>(f) : d;
    for (int round = 0; round < 2; ++round) // the flags criterion reuses its table the second time
    {
        // Sorts a fresh copy in each round. Sorting the previous result again would hide a second
        // round that goes wrong but leaves an already sorted list alone.
        std::vector<M2DSliceVectorBlock const*> sorted = blocks;
        c.Sort(order, sorted);
        std::string got;
        // Looks each sorted pointer up in the storage to get its letter back. A lost block makes
        // the string shorter and a repeated one makes it longer, so the comparison checks the set
        // of blocks as well as their order.
        for (auto const* b : sorted)
            for (std::size_t i = 0; i < storage.size(); ++i)
                if (&storage[i] == b)
                    got += char('A' + i);
        EXPECT_EQ(got, r.expected) << r.what << " round " << round;
    }
}

// In the row expecting "ADBC" the order is hatch, then support border. A and D are hatches without
// support and take the first entry; B and C are support blocks and take the second, although C is
// a hatch. In the row expecting "CBA" the order holds a border without core, a hatch and a border
// with core 0: C takes position one, B position two, and A, whose core index is 3, position three.
INSTANTIATE_TEST_SUITE_P(
    Rows, SortingCriteria,
    ::testing::Values(
        CriteriaRow{false, {}, {{H}, {}}, "AB", "default: empty order keeps the list"},
        CriteriaRow{false,
                    {{e2DSliceVectorTypeBorder, false, false, false, 1}, {H}},
                    {{H}, {e2DSliceVectorTypeBorder, false, false, false, 1, -1, 5}},
                    "AB",
                    "default: equal core indices other than 0 do not match"},
        CriteriaRow{false,
                    {{e2DSliceVectorTypeBorder, false, false, false, 3}, {H}},
                    {{H}, {e2DSliceVectorTypeBorder, false, false, false, 2}},
                    "AB",
                    "default: blocks with core indices are not plain"},
        CriteriaRow{false,
                    {{H}, {e2DSliceVectorTypeBorder, true}},
                    {{H}, {e2DSliceVectorTypeBorder, true}, {H, true}, {H}},
                    "ADBC",
                    "default: support blocks of any type go with the support entry"},
        CriteriaRow{false,
                    {{H}},
                    {{e2DSliceVectorTypeBorder}, {H}, {e2DSliceVectorTypeGeneral}},
                    "BAC",
                    "default: unmatched blocks keep their order at the end"},
        CriteriaRow{false,
                    {{e2DSliceVectorTypeBorder, false, false, false, 0}, {H}},
                    {{H},
                     {e2DSliceVectorTypeBorder, false, false, false, 0},
                     {e2DSliceVectorTypeBorder, false, true, false, 0}},
                    "BCA",
                    "default: core index 0 on both matches"},
        CriteriaRow{false,
                    {{H, false, true}, {H}},
                    {{H}, {H, false, true, false, 2}},
                    "BA",
                    "default: both up-facing"},
        CriteriaRow{false,
                    {{H, false, false, false, -1, 0}},
                    {{H}, {H, false, false, false, -1, 3}},
                    "BA",
                    "default: entry of scan pass 0 takes any scan pass"},
        CriteriaRow{false,
                    {{H, false, false, true}, {H}},
                    {{H}, {H, false, false, true, 5}},
                    "BA",
                    "default: both down-facing"},
        CriteriaRow{false,
                    {{H, false, false, false, -1, -1, -1, true}, {H}},
                    {{H}, {H, false, false, false, 5, -1, -1, true}},
                    "BA",
                    "default: both on the substrate"},
        CriteriaRow{false,
                    {{H, true, true}, {e2DSliceVectorTypeBorder}},
                    {{e2DSliceVectorTypeBorder}, {H, false, true}},
                    "AB",
                    "default: a support entry takes no block without support, whatever else they share"},
        CriteriaRow{true,
                    {},
                    {{H, false, false, false, -1, -1, 1}, {H, false, false, false, -1, -1, 5}, {H}},
                    "BAC",
                    "flags: empty order sorts by descending scan priority"},
        CriteriaRow{true,
                    {{H}, {e2DSliceVectorTypeBorder}},
                    {{e2DSliceVectorTypeBorder}, {H}, {e2DSliceVectorTypeBorder}, {H}},
                    "BDAC",
                    "flags: equal keys keep their input order"},
        CriteriaRow{true,
                    {{e2DSliceVectorTypeBorder}, {H}},
                    {{H, false, false, false, 2}, {e2DSliceVectorTypeBorder, false, false, false, 1}},
                    "BA",
                    "flags: without core in the order, core indices share a key"},
        CriteriaRow{true,
                    {{e2DSliceVectorTypeBorder, false, false, false, 0},
                     {H},
                     {e2DSliceVectorTypeBorder, false, false, false, 4}},
                    {{H}, {e2DSliceVectorTypeBorder, false, false, false, 7}},
                    "BA",
                    "flags: equal keys of the order take the first position"},
        CriteriaRow{true,
                    {{e2DSliceVectorTypeBorder}, {H}, {e2DSliceVectorTypeBorder, false, false, false, 0}},
                    {{e2DSliceVectorTypeBorder, false, false, false, 3}, {H}, {e2DSliceVectorTypeBorder}},
                    "CBA",
                    "flags: with core in the order, blocks with and without a core index differ"},
        CriteriaRow{true,
                    {{H, false, true}, {H}},
                    {{H}, {H, false, true}, {H, false, false, true}},
                    "BAC",
                    "flags: up-facing is a key flag, down-facing is not used by the order"}));

// ---- region sorters ----
namespace
{
// Owns the slices of a test and tags their blocks with the model and area that the region sorters
// group by. Tests compare block addresses, so the slices must stay in place for the whole test.
struct RegionFixture : ::testing::Test
{
    // A deque keeps references to its elements valid when it grows at the end. A vector could move
    // the slices and leave the references returned by NewSlice dangling.
    std::deque<M2DSlice> slices;
    M2DSlice& NewSlice()
    {
        slices.emplace_back(std::int64_t(0));
        return slices.back();
    }
    // A block of one vector from x0 to x1 at y, tagged with model, area and support.
    M2DSliceVectorBlock const* Add(M2DSlice& s, std::int64_t model, std::int64_t area, bool support,
                                   std::int64_t x0, std::int64_t x1, std::int64_t y = 0,
                                   e2DSliceVectorType type = e2DSliceVectorTypeHatching)
    {
        // The block belongs to the slice's vectors, and its pointer is used long after this update
        // object has gone out of scope.
        auto u = s.GetVectorsUpdate();
        M2DSliceVectorBlock* b = u->AddNewBlock();
        b->GetTypeInfo().SetType(type);
        b->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexModel, model);
        b->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexArea, area);
        if (support)
            b->GetTypeInfo().SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
        b->push_back(M2DSliceVector(x0, y, x1, y));
        return b;
    }
    // Lists the slices in the order they were created, including those without blocks. The
    // pointers lead into the fixture's deque.
    std::vector<M2DSlice const*> All() const
    {
        std::vector<M2DSlice const*> out;
        for (M2DSlice const& s : slices)
            out.push_back(&s);
        return out;
    }
};
} // namespace

TEST_F(RegionFixture, EmptyInputGivesAnEmptyResult)
{
    // The null entry shows that Sort replaces the output: a sorter that appended, or returned
    // early on empty input, would leave it behind.
    std::vector<M2DSliceVectorBlock const*> out{nullptr};
    M2DSliceOperatorSortRegions r;
    r.Sort({}, out);
    EXPECT_TRUE(out.empty());
    M2DSliceOperatorSortPlatform p;
    // Here the input is not empty, but its one slice holds no blocks, which must give an empty
    // result too.
    NewSlice();
    p.Sort(All(), out);
    EXPECT_TRUE(out.empty());
}

TEST_F(RegionFixture, SupportRegionsComeFirstOrLast)
{
    M2DSlice& s = NewSlice();
    // The part starts at x 0 and the support at x 50, so sorting by extent alone would put the
    // part first. Support leading in the first result therefore comes from the support rule, and
    // passing false reverses that rule.
    auto const* part = Add(s, 1, 0, false, 0, 10);
    auto const* support = Add(s, 1, 0, true, 50, 60);
    std::vector<M2DSliceVectorBlock const*> out;
    M2DSliceOperatorSortRegions r;
    r.Sort(All(), out);
    EXPECT_EQ(out, (std::vector<M2DSliceVectorBlock const*>{support, part}));
    r.SetSortingOrder({}, false);
    r.Sort(All(), out);
    EXPECT_EQ(out, (std::vector<M2DSliceVectorBlock const*>{part, support}));
}

TEST_F(RegionFixture, EqualExtentsPutTheLaterRegionFirstAndBlocksReachedTwiceOnce)
{
    M2DSlice& s = NewSlice();
    // a and b both start at x 5, so their different right ends, 10 and 20, must not decide. The
    // tie goes to the region added later, which gives b before a, and c leads with its start at
    // -5.
    auto const* a = Add(s, 1, 0, false, 5, 10);
    auto const* b = Add(s, 2, 0, false, 5, 20);
    auto const* c = Add(s, 3, 0, false, -5, 0);
    slices.push_back(M2DSlice(std::int64_t(0))); // a second slice with no blocks
    // Listing one slice twice reaches each of its three blocks twice. The region sorter puts out
    // three blocks, the platform sorter six.
    std::vector<M2DSlice const*> twice{&slices[0], &slices[0]};
    std::vector<M2DSliceVectorBlock const*> out;
    M2DSliceOperatorSortRegions r;
    r.Sort(twice, out);
    EXPECT_EQ(out, (std::vector<M2DSliceVectorBlock const*>{c, b, a}));
    M2DSliceOperatorSortPlatform p;
    p.Sort(twice, out);
    EXPECT_EQ(out.size(), 6u);
}

TEST_F(RegionFixture, ThePlatformOperatorOrdersAllBlocksByTheCriterion)
{
    M2DSlice& s = NewSlice();
    // The hatch is added first and lies further left. The border can lead only because the
    // criterion is applied across both parts, regardless of position.
    auto const* hatch = Add(s, 1, 0, false, 0, 10);
    auto const* border = Add(s, 2, 0, false, 50, 60, 0, e2DSliceVectorTypeBorder);
    std::vector<M2DSliceVectorBlock const*> out;
    M2DSliceOperatorSortPlatform p;
    p.SetSortingOrder({Info(e2DSliceVectorTypeBorder), Info(e2DSliceVectorTypeHatching)});
    p.Sort(All(), out);
    EXPECT_EQ(out, (std::vector<M2DSliceVectorBlock const*>{border, hatch}));
}

// Each area of a part is a region of its own, ordered by its extent, and the criterion orders the blocks
// inside each region without mixing regions.
TEST_F(RegionFixture, AreasOfOnePartAreRegionsWhoseBlocksTheCriterionOrders)
{
    M2DSlice& s = NewSlice();
    // Area 0 is added first but starts at x 50, area 1 at x 0, so the left region leads. Inside
    // each region the hatch starts 2 units before the border, so the border comes first by the
    // criterion and not by position.
    auto const* rightHatch = Add(s, 1, 0, false, 50, 60);
    auto const* rightBorder = Add(s, 1, 0, false, 52, 58, 0, e2DSliceVectorTypeBorder);
    auto const* leftHatch = Add(s, 1, 1, false, 0, 10);
    auto const* leftBorder = Add(s, 1, 1, false, 2, 8, 0, e2DSliceVectorTypeBorder);
    std::vector<M2DSliceVectorBlock const*> out;
    M2DSliceOperatorSortRegions r;
    r.SetSortingOrder({Info(e2DSliceVectorTypeBorder), Info(e2DSliceVectorTypeHatching)}, true);
    r.Sort(All(), out);
    EXPECT_EQ(out, (std::vector<M2DSliceVectorBlock const*>{leftBorder, leftHatch, rightBorder, rightHatch}));
}

TEST_F(RegionFixture, TheSortingAngleTurnsTheExtents)
{
    M2DSlice& s = NewSlice();
    auto const* low = Add(s, 1, 0, false, 100, 200, 0);  // further right, lower
    auto const* high = Add(s, 2, 0, false, 0, 50, 1000); // left, higher
    std::int64_t x = 0;
    M2DSliceOperatorSortBase::_GetMinimumXValue(*high, 0.0, x);
    EXPECT_EQ(x, 0);
    std::vector<M2DSliceVectorBlock const*> out;
    M2DSliceOperatorSortRegions r;
    // No angle is set yet, so the smallest x decides: 0 for high against 100 for low. Low's
    // smaller y plays no part until the angle is changed.
    r.Sort(All(), out);
    EXPECT_EQ(out.front(), high);
    // sorting along -y (a quarter turn): the lower block comes first
    r.SetSortingAngle(-std::numbers::pi / 2);
    r.Sort(All(), out);
    EXPECT_EQ(out.front(), low);
}

TEST_F(RegionFixture, SortInRegionsKeepsPartsRegionsOrPlatformTogether)
{
    // The five blocks are added so that the hatches already stand in order of x. Only the part
    // sorter has to pull p1b, at x 40, ahead of p2a, at x 20.
    M2DSlice& s = NewSlice();
    // part 1 at x 0 and 40, part 2 at x 20 and 60; each region holds a border block and a hatch block
    auto const* p1a = Add(s, 1, 0, false, 0, 5);
    // Starts at x 1, just behind the hatch at x 0, so its first place in the results is due to the
    // sorting order.
    auto const* p1aBorder = Add(s, 1, 0, false, 1, 5, 0, e2DSliceVectorTypeBorder);
    auto const* p2a = Add(s, 2, 0, false, 20, 25);
    auto const* p1b = Add(s, 1, 1, false, 40, 45);
    auto const* p2b = Add(s, 2, 1, false, 60, 65);
    std::vector<Info> const order{Info(e2DSliceVectorTypeBorder), Info(e2DSliceVectorTypeHatching)};
    std::vector<M2DSliceVectorBlock const*> out;

    // Keeps the areas of a part together: part 1 is finished at x 0 and x 40 before part 2 begins
    // at x 20.
    M2DSLiceOperatorVectorBlockSortInRegionsPart part;
    part.SetSortingOrder(order);
    part.Sort(All(), out);
    EXPECT_EQ(out, (std::vector<M2DSliceVectorBlock const*>{p1aBorder, p1a, p1b, p2a, p2b}));

    // Treats each area by itself, so the parts alternate along x: 0, 20, 40, 60.
    M2DSLiceOperatorVectorBlockSortInRegionsRegion region;
    region.SetSortingOrder(order);
    region.Sort(All(), out);
    EXPECT_EQ(out, (std::vector<M2DSliceVectorBlock const*>{p1aBorder, p1a, p2a, p1b, p2b}));

    M2DSLiceOperatorVectorBlockSortInRegionsPlatform platform;
    platform.SetSortingOrder(order);
    // Handing over an empty pointer after the order was set must not undo it: the border block
    // still leads.
    platform.SetSortingCriteria(boost::shared_ptr<IVectorBlockSortingCriteria>()); // ignored
    platform.Sort(All(), out);
    EXPECT_EQ(out, (std::vector<M2DSliceVectorBlock const*>{p1aBorder, p1a, p2a, p1b, p2b}));
}

TEST_F(RegionFixture, ContourInsideVectorBlockFindsTheEnclosingOutline)
{
    M2DSlice& s = NewSlice();
    auto const* hatch = Add(s, 1, 0, false, 50, 60, 50);
    auto u = s.GetVectorsUpdate();
    // Adds a closed outline of four vectors laid head to tail: up the left side, along the top,
    // down the right side and back along the bottom. It goes through u, so u has to outlive the
    // calls.
    auto square = [&](std::int64_t x0, std::int64_t x1) {
        M2DSliceVectorBlock* b = u->AddNewBlock();
        b->push_back(M2DSliceVector(x0, 0, x0, 100));
        b->push_back(M2DSliceVector(x0, 100, x1, 100));
        b->push_back(M2DSliceVector(x1, 100, x1, 0));
        b->push_back(M2DSliceVector(x1, 0, x0, 0));
        return b;
    };
    M2DSliceVectorBlock const* far = square(200, 300);
    M2DSliceVectorBlock const* around = square(0, 100);
    // The hatch lies at x 50 to 60 and y 50. The outline from 0 to 100 encloses it, the one from
    // 200 to 300 does not. The enclosing outline stands second in the list, so a search that
    // settled for the first entry would not pass.
    EXPECT_EQ(M2DSliceOperatorSortRegions::_GetContourInsideVectorBlock(*hatch, {far, around}), 1u);
    EXPECT_EQ(M2DSliceOperatorSortRegions::_GetContourInsideVectorBlock(*hatch, {far}), 0u);
}
