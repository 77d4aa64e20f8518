// The Arcam slice source: part contours, support contours, support vectors and part points in targets
// 4i to 4i+3, over a fake source of typed content and over the mesh slicer of a box.
#include "am/buildparams/arcam/ArcamSliceable.h"

#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceSplit.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicer/MSliceableStlBase.h"
#include "triangles/data/mesh/MStlBase.h"

#include <polyclipping/clipper.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>
#include <stdexcept>

namespace
{

using ArcamBuildParameters::ArcamSliceable;

// Changes one flag on a copy of the type info and writes it back, so the other type fields
// survive. This flag alone decides on which side of the split an item of TypedSource ends up.
void MarkSupport(M2DSliceVectorTypeInfoHolder& item)
{
    M2DSliceVectorTypeInfo t = item.GetTypeInfo();
    t.SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
    item.SetTypeInfo(t);
}

// Per target: a part square of side 1000·(i+1), a support square of side 500, one support vector
// block of 2 vectors, one part vector block, a part point block of 3 points and a support point block.
class TypedSource : public ISliceable
{
public:
    explicit TypedSource(unsigned long targets = 1) : m_targets(targets) {}
    // The recorders are mutable because the slicing hooks that fill them are const.
    mutable std::vector<std::size_t> begun;
    mutable std::vector<std::vector<M2DSliceZArea> const*> zAreasSeen; ///< the z areas each begin was given
    mutable std::vector<M2DSliceZAreaTypeInfo> kindsSeen;   ///< the z-area kind each begin was given
    bool result = true;                                     ///< what slicing answers
    mutable std::vector<std::vector<M2DSliceStack*>> ended; ///< the stacks of each end

protected:
    unsigned long _GetNumPreferredTargets() const override { return m_targets; }
    void _OnGetExtremes(std::int64_t& a, std::int64_t& b, std::int64_t& c, std::int64_t& d, std::int64_t& e,
                        std::int64_t& f) const override
    {
        a = c = e = 0;
        b = d = f = 10000;
    }
    // Notes how many stacks each begin received and leaves one "begin" in the errors, so a test
    // can count the calls from the caller's side too.
    void _OnCreateSliceStackBegin(ContextSliceStack& context) const override
    {
        begun.push_back(context.targets.size());
        zAreasSeen.push_back(context.zAreas);
        kindsSeen.push_back(context.zAreaTypeInfo);
        context.errors.push_back("begin");
    }
    void _OnCreateSliceStackEnd(ContextSliceStack& context) const override { ended.push_back(context.targets); }
    bool _OnSliceContext(ContextSlice& context) const override
    {
        // One entry per call and not per target, which lets a test see how often the wrapped
        // source was really sliced.
        context.errors.push_back("sliced");
        for (std::size_t i = 0; i < context.targets.size(); ++i)
        {
            M2DSlice& s = *context.targets[i];
            // The side grows with the target, so mixed-up groups show in the area: 1000 gives 1e6
            // for the first target, 2000 gives 4e6 for the second. The support square has the same
            // size in each.
            std::int64_t const side = 1000 * std::int64_t(i + 1);
            {
                // Each layer is filled in its own block, so one update handle is gone before the
                // next is taken.
                auto border = s.GetBorderUpdate();
                // The support square starts at x = 50000, well clear of the part squares, so the
                // two contours never touch.
                for (auto [x, length, support] : {std::tuple<std::int64_t, std::int64_t, bool>{0, side, false}, std::tuple<std::int64_t, std::int64_t, bool>{50000, 500, true}})
                {
                    M2DSliceContour* q = border->AddNewContour();
                    // The corners run counter-clockwise, which Clipper counts as positive area.
                    // The closed flag stands in for repeating the first point.
                    q->AppendPoint(x, 0);
                    q->AppendPoint(x + length, 0);
                    q->AppendPoint(x + length, length);
                    q->AppendPoint(x, length);
                    q->SetClosed(true);
                    q->SetOuter(true);
                    if (support)
                        MarkSupport(*q);
                }
            }
            {
                auto vectors = s.GetVectorsUpdate();
                M2DSliceVectorBlock* support = vectors->AddNewBlock();
                support->emplace_back(0, 0, 100, 0);
                support->emplace_back(0, 10, 100, 10);
                MarkSupport(*support);
                // The one part vector must reach none of the four targets; it shows only in the
                // unseparated slice, where the total is 2 + 1 = 3.
                vectors->AddNewBlock()->emplace_back(0, 0, 5, 5);
            }
            {
                auto points = s.GetPointsUpdate();
                M2DSlicePointBlock* part = points->AddNewBlock();
                for (int k = 0; k < 3; ++k)
                    part->push_back(M2DSlicePoint{k, k});
                // Likewise a support point, which belongs to no target: a point count of 4 instead
                // of 3 would mean it had leaked through.
                M2DSlicePointBlock* support = points->AddNewBlock();
                support->push_back(M2DSlicePoint{9, 9});
                MarkSupport(*support);
            }
        }
        // The answer is given after the slices are filled, so a source set to fail still leaves
        // content behind.
        return result;
    }

private:
    unsigned long m_targets;
};

// Sums Clipper's signed areas, so a contour running the other way, such as a hole, is subtracted.
// The points are walked by their count and not up to a null link.
double ClipperArea(M2DSliceContourLayer const& layer)
{
    double area = 0;
    for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        ClipperLib::Path path;
        M2DSliceContourPoint const* p = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            path.emplace_back(p->x, p->y);
        area += ClipperLib::Area(path);
    }
    return area;
}

struct Counts
{
    std::uint64_t contours, vectors, points;
    double area;
};

Counts CountsOf(M2DSlice const& s)
{
    return {s.GetBorder().GetNumContours(), s.GetVectors().GetNumVectorsTotal(), s.GetPoints().GetNumPointsTotal(),
            ClipperArea(s.GetBorder())};
}

// Slices `source` into one slice per its preferred targets and splits each by hand: the expected
// content of the four targets of each group.
std::vector<Counts> ExpectedBySplit(ISliceable const& source, M2DSliceZArea const& zArea)
{
    // Slices the source directly, with one slice per target it prefers, so the expectation does
    // not pass through ArcamSliceable at all.
    std::vector<M2DSlice> slices(source.GetNumPreferredTargets(), M2DSlice(zArea));
    ISliceable::ContextSlice context;
    context.zArea = zArea;
    for (M2DSlice& s : slices)
        context.targets.push_back(&s);
    source.SliceContext(context);
    std::vector<Counts> expected;
    for (M2DSlice& s : slices)
    {
        std::vector<M2DSlice> split;
        M2DSliceUtilities::Split(s, split, M2DSliceUtilities::VectorTypeFilterBySupportFlag(), false);
        // Pads the result with empty slices if the split yields fewer than two, so both indexes
        // below can be read. Index 0 holds the support and index 1 the part.
        split.resize(2);
        Counts const support = CountsOf(split[0]), part = CountsOf(split[1]);
        // The four entries follow the target order 4i to 4i+3. Part vectors and support points are
        // counted in the split but entered nowhere, since no target takes them.
        expected.push_back({part.contours, 0, 0, part.area});
        expected.push_back({support.contours, 0, 0, support.area});
        expected.push_back({0, support.vectors, 0, 0});
        expected.push_back({0, 0, part.points, 0});
    }
    return expected;
}

// Slices the wrapper `source` and compares each target with what splitting the wrapped `inner` by
// hand gives at the same height.
void ExpectTargets(ISliceable const& source, ISliceable const& inner, M2DSliceZArea const& zArea)
{
    std::vector<M2DSlice> targets(source.GetNumPreferredTargets(), M2DSlice(zArea));
    ISliceable::ContextSlice context;
    context.zArea = zArea;
    // An error from before the call must stay in front: slicing may append to the list but not
    // replace it.
    context.errors = {"earlier"};
    for (M2DSlice& s : targets)
        context.targets.push_back(&s);
    EXPECT_TRUE(source.SliceContext(context));
    EXPECT_EQ(context.errors.front(), "earlier");
    std::vector<Counts> const expected = ExpectedBySplit(inner, zArea);
    ASSERT_EQ(expected.size(), targets.size());
    for (std::size_t t = 0; t < targets.size(); ++t)
    {
        Counts const got = CountsOf(targets[t]);
        EXPECT_EQ(got.contours, expected[t].contours) << "target " << t;
        EXPECT_EQ(got.vectors, expected[t].vectors) << "target " << t;
        EXPECT_EQ(got.points, expected[t].points) << "target " << t;
        EXPECT_DOUBLE_EQ(got.area, expected[t].area) << "target " << t;
    }
}

M2DSliceZArea ZAt(std::int64_t z)
{
    M2DSliceZArea zArea;
    M2DSliceZAreaTypeInfo info;
    info.Thickness = 100;
    zArea.SetTypeInfo(info);
    zArea.SetZ(z);
    return zArea;
}

TEST(ArcamSliceable, TypedContentLandsInItsOwnTarget)
{
    // With two inner targets the wrapper offers eight: 0 to 3 come from the first inner slice and
    // 4 to 7 from the second, so target 4 holds the part square of side 2000.
    for (unsigned long inner : {1ul, 2ul})
    {
        auto source = std::make_shared<TypedSource>(inner);
        ArcamSliceable arcam(source);
        EXPECT_EQ(arcam.GetNumPreferredTargets(), 4 * inner);
        ExpectTargets(arcam, *source, ZAt(500));
    }
    // Points of support and vectors of the part reach no target; the counts by hand.
    auto source = std::make_shared<TypedSource>();
    ArcamSliceable arcam(source);
    M2DSlice t[4];
    ISliceable::ContextSlice context;
    context.targets = {&t[0], &t[1], &t[2], &t[3]};
    ASSERT_TRUE(arcam.SliceContext(context));
    EXPECT_EQ(CountsOf(t[0]).contours, 1u);
    EXPECT_EQ(CountsOf(t[1]).contours, 1u);
    EXPECT_EQ(CountsOf(t[2]).vectors, 2u);
    EXPECT_EQ(CountsOf(t[3]).points, 3u);
    EXPECT_DOUBLE_EQ(CountsOf(t[0]).area, 1e6);
    EXPECT_DOUBLE_EQ(CountsOf(t[1]).area, 250000.0);
    // A single entry proves that the source is sliced once for all four targets and not once for
    // each.
    EXPECT_EQ(context.errors, std::vector<std::string>{"sliced"});
    // A failing source's answer is passed on; its content is still split into the targets.
    source->result = false;
    M2DSlice u[4];
    ISliceable::ContextSlice failing;
    failing.targets = {&u[0], &u[1], &u[2], &u[3]};
    EXPECT_FALSE(arcam.SliceContext(failing));
    EXPECT_EQ(CountsOf(u[2]).vectors, 2u);
}

TEST(ArcamSliceable, WrongTargetCountsChangeNothing)
{
    auto source = std::make_shared<TypedSource>();
    ArcamSliceable arcam(source);
    // The source prefers one target, so only four separated targets fit. Eight is refused too:
    // being a multiple of four is not enough.
    for (std::size_t n : {2u, 3u, 8u})
    {
        std::vector<M2DSlice> targets(n);
        ISliceable::ContextSlice context;
        for (M2DSlice& s : targets)
            context.targets.push_back(&s);
        EXPECT_FALSE(arcam.SliceContext(context)) << n;
        for (M2DSlice const& s : targets)
            EXPECT_TRUE(s.IsEmpty()) << n;
        // The source writes "sliced" whenever it is called, so an empty list means a wrong count
        // is refused before it is reached.
        EXPECT_TRUE(context.errors.empty());
    }
    // One target: unseparated.
    M2DSlice one;
    ISliceable::ContextSlice context;
    // A lone target gets everything the source produces: the part and the support contour, and all
    // three vectors.
    context.target = &one;
    EXPECT_TRUE(arcam.SliceContext(context));
    EXPECT_EQ(one.GetBorder().GetNumContours(), 2u);
    EXPECT_EQ(one.GetVectors().GetNumVectorsTotal(), 3u);

    EXPECT_THROW(ArcamSliceable(nullptr), std::invalid_argument);
    // Four times this count would wrap around to the maximum minus 3, which looks like a valid
    // number, so the overflow has to be caught before multiplying.
    EXPECT_THROW(ArcamSliceable(std::make_shared<TypedSource>(std::numeric_limits<unsigned long>::max() / 2)),
                 std::overflow_error);
    // The largest count whose four positions still fit is taken.
    unsigned long const largest = std::numeric_limits<unsigned long>::max() / 4;
    EXPECT_EQ(ArcamSliceable(std::make_shared<TypedSource>(largest)).GetNumPreferredTargets(), 4 * largest);
    EXPECT_THROW(ArcamSliceable(std::make_shared<TypedSource>(largest + 1)), std::overflow_error);
}

TEST(ArcamSliceable, StackBeginPerPositionAndEndOnce)
{
    auto source = std::make_shared<TypedSource>(2);
    ArcamSliceable arcam(source);
    struct Case
    {
        std::size_t stacks;
        std::vector<std::size_t> begun;
        std::size_t errors;
    };
    // Two inner targets make eight stacks the right number. Stacks are dealt out by position: of
    // three, positions 0, 1 and 2 get one each and position 3 gets none. With twelve, each
    // position still gets only two. A wrong number adds one error to the four "begin" entries, but
    // all four begins still happen.
    Case const cases[] = {{8, {2, 2, 2, 2}, 4}, {3, {1, 1, 1, 0}, 5}, {0, {0, 0, 0, 0}, 5}, {12, {2, 2, 2, 2}, 5}};
    for (Case const& c : cases)
    {
        // One source serves all the cases, so its records are emptied before each.
        source->begun.clear();
        source->zAreasSeen.clear();
        source->kindsSeen.clear();
        std::vector<M2DSliceStack> stacks(c.stacks);
        std::vector<M2DSliceZArea> const areas(3);
        ISliceable::ContextSliceStack context;
        context.zAreas = &areas;
        context.zAreaTypeInfo.Type = 1;
        context.zAreaTypeInfo.Thickness = 300;
        for (M2DSliceStack& s : stacks)
            context.targets.push_back(&s);
        arcam.CreateSliceStackBegin(context);
        EXPECT_EQ(source->begun, c.begun) << c.stacks;
        // Compares addresses: each begin must be given the caller's own vector, not a copy with
        // equal content.
        EXPECT_EQ(source->zAreasSeen, std::vector<std::vector<M2DSliceZArea> const*>(4, &areas))
            << "every position's stack gets the caller's z areas";
        EXPECT_EQ(source->kindsSeen, std::vector<M2DSliceZAreaTypeInfo>(4, context.zAreaTypeInfo))
            << "and their kind";
        EXPECT_EQ(context.errors.size(), c.errors) << c.stacks; // four "begin" plus a count error
        // The end reaches the wrapped source once, with every stack of the caller in its order.
        source->ended.clear();
        arcam.CreateSliceStackEnd(context);
        ASSERT_EQ(source->ended.size(), 1u) << c.stacks;
        // The end is not divided by position and not cut to the right number: with twelve stacks,
        // all twelve are passed on.
        EXPECT_EQ(source->ended[0], context.targets) << c.stacks;
    }
}

TEST(ArcamSliceable, MeshBoxIsAllPart)
{
    MStlBase mesh;
    long const x0 = 0, y0 = 0, z0 = 0, x1 = 20000, y1 = 10000, z1 = 10000;
    // Corners 0 to 3 go round the bottom and 4 to 7 lie above them in the same order. Every two
    // triangles below form one face, wound so that the normals point outwards.
    long const v[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                          {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    int const f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (auto const& t : f)
        mesh.AddTriangle(v[t[0]][0], v[t[0]][1], v[t[0]][2], v[t[1]][0], v[t[1]][1], v[t[1]][2], v[t[2]][0],
                         v[t[2]][1], v[t[2]][2], static_cast<MStlSurface*>(nullptr));
    // The sliceable is given the mesh by address. The mesh is declared first and so is destroyed
    // last, after everything that slices it.
    auto sliceable = std::make_shared<MSliceableStlBase>(&mesh, nullptr);
    ArcamSliceable arcam(sliceable);
    ASSERT_EQ(arcam.GetNumPreferredTargets(), 4u);
    // Half the box height, away from the horizontal faces, where the cross-section is a plain
    // rectangle.
    ExpectTargets(arcam, *sliceable, ZAt(5000));
    M2DSlice t[4];
    ISliceable::ContextSlice context;
    context.zArea = ZAt(5000);
    context.targets = {&t[0], &t[1], &t[2], &t[3]};
    ASSERT_TRUE(arcam.SliceContext(context));
    // The section is 20000 by 10000, so 2e8, with a tolerance of 200. The sign is dropped because
    // the direction of the contour does not matter here.
    EXPECT_NEAR(std::abs(CountsOf(t[0]).area), 2e8, 2e8 * 1e-6);
    // Nothing in the mesh is marked as support, so both support targets stay empty.
    EXPECT_EQ(CountsOf(t[1]).contours, 0u);
    EXPECT_EQ(CountsOf(t[2]).vectors, 0u);
}

} // namespace
