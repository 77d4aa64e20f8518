/*
 * These tests drive the type filters, the query and remove functions, Split and OrientBorder over
 * small slices built in memory. A filter decides from an item's type info whether the item
 * matches, or which output it belongs to; the queries collect the matching items and Split spreads
 * them over a list of slices. Much of the checking is on the containers afterwards: what is left
 * in the source, in which order items arrive, and whether content already in an output survives.
 * The orientation test compares OrientBorder with a second implementation, with Clipper and with
 * the nesting depth known from how its rings were made.
 */
#include "SliceTestSupport.h"

#include "slices/slicedata/M2DSliceConversions.h"
#include "slices/slicedata/M2DSliceQueryUtilities.h"
#include "slices/slicedata/M2DSliceSplit.h"

#include "slices/boolean/AUBoolean.h"

#include <gtest/gtest.h>

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <random>

using namespace M2DSliceUtilities;

namespace
{
M2DSliceVectorTypeInfo Info(e2DSliceVectorType type)
{
    return M2DSliceVectorTypeInfo(type);
}

// A contour of the given type info in the layer.
M2DSliceContour* AddTyped(M2DSliceContourLayer& layer, M2DSliceVectorTypeInfo const& info,
                          Points const& points = {{0, 0}, {0, 10}, {10, 0}})
{
    // The contour is already part of the layer when it gets its type info, so the returned pointer
    // serves as an identity to compare with, not as something the caller has to free.
    M2DSliceContour* c = AddContour(layer, points);
    c->SetTypeInfo(info);
    return c;
}
} // namespace

TEST(TypeFilters, GenericFilterInBothModes)
{
    M2DSliceVectorTypeInfo plain(e2DSliceVectorTypeBorder);
    M2DSliceVectorTypeInfo support(e2DSliceVectorTypeHatching);
    // This info differs from the plain one both in type (hatching) and in flag, so the checks
    // below can reject it through either.
    support.SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
    M2DSliceVectorTypeInfo model5(e2DSliceVectorTypeBorder);
    model5.SetIndex(e2DSliceVectorTypeIndexModel, 5);
    M2DSliceVectorTypeInfo model2(e2DSliceVectorTypeBorder);
    model2.SetIndex(e2DSliceVectorTypeIndexModel, 2);
    M2DSliceVectorTypeInfo custom;
    custom.SetType("SomeCustomType");

    // Mode false with only IsSupport enabled: exactly the support items.
    VectorTypeFilterObjectGeneric onlySupport(false);
    onlySupport.EnableFlag(e2DSliceVectorTypeFlagIsSupport);
    EXPECT_TRUE(onlySupport.Matches(support));
    EXPECT_FALSE(onlySupport.Matches(plain));
    EXPECT_FALSE(onlySupport.Matches(custom)); // a custom type passes as the mode says

    // Mode true: everything unless excluded; a type disabled, an index value disabled.
    VectorTypeFilterObjectGeneric all(true);
    EXPECT_TRUE(all.Matches(custom));
    all.DisableType(e2DSliceVectorTypeHatching);
    // The support flag was not touched here; the item is rejected for its hatching type alone.
    EXPECT_FALSE(all.Matches(support));
    all.EnableIndex(e2DSliceVectorTypeIndexModel, 5);
    all.DisableIndex(e2DSliceVectorTypeIndexModel, 2);
    EXPECT_TRUE(all.Matches(model5)); // the setting for 5 is kept
    EXPECT_FALSE(all.Matches(model2));
    all.EnableIndex(e2DSliceVectorTypeIndexModel, -3); // ignored
    // A cleared flag bit in mode true admits only the items with the flag.
    all.Reset(true);
    EXPECT_TRUE(all.Matches(model2)); // the index settings went too
    all.DisableFlag(e2DSliceVectorTypeFlagIsSupport);
    // The support info is a hatching, which was disabled above, so this also shows that Reset
    // dropped the type exclusion.
    EXPECT_TRUE(all.Matches(support));
    EXPECT_FALSE(all.Matches(plain));

    // Mode false, one index value included; values beyond the bits change nothing.
    VectorTypeFilterObjectGeneric someModels(false);
    someModels.EnableIndex(e2DSliceVectorTypeIndexModel, 2);
    EXPECT_TRUE(someModels.Matches(model2));
    EXPECT_FALSE(someModels.Matches(model5));

    // The first type, "General", is a type like the others.
    VectorTypeFilterObjectGeneric general(false);
    general.EnableType(e2DSliceVectorTypeGeneral);
    M2DSliceVectorTypeInfo generalInfo(e2DSliceVectorTypeGeneral);
    EXPECT_TRUE(general.Matches(generalInfo));
    EXPECT_FALSE(general.Matches(plain));
}

TEST(QueryAndRemove, QueriesClearTheirOutputAndKeepLayerOrder)
{
    M2DSliceContourLayer layer;
    M2DSliceContour* a = AddTyped(layer, Info(e2DSliceVectorTypeBorder));
    AddTyped(layer, Info(e2DSliceVectorTypeHatching));
    M2DSliceContour* c = AddTyped(layer, Info(e2DSliceVectorTypeBorder));
    VectorTypeFilterObjectGeneric borders(false);
    borders.EnableType(e2DSliceVectorTypeBorder);
    // The list starts with a stale entry: a query that appended without clearing would leave the
    // null pointer in front of a and c.
    std::vector<M2DSliceContour*> found{nullptr};
    QueryContours(layer, found, borders);
    EXPECT_EQ(found, (std::vector<M2DSliceContour*>{a, c}));
    // The stale entry belongs to another layer and the queried layer is empty, so the list must be
    // cleared even when there is nothing to find.
    std::vector<M2DSliceContour const*> none{a};
    QueryContours(M2DSliceContourLayer(), none, borders);
    EXPECT_TRUE(none.empty());

    M2DSliceVectorLayer vectors;
    vectors.AddNewBlock()->SetTypeInfo(Info(e2DSliceVectorTypeHatching));
    M2DSliceVectorBlock* borderBlock = vectors.AddNewBlock();
    borderBlock->SetTypeInfo(Info(e2DSliceVectorTypeBorder));
    std::vector<M2DSliceVectorBlock const*> blocks{nullptr, nullptr};
    // The cast makes the layer const, to go with an output list of pointers to const blocks; the
    // same query on the changeable layer follows below.
    QueryVectorBlocks(static_cast<M2DSliceVectorLayer const&>(vectors), blocks, borders);
    EXPECT_EQ(blocks, (std::vector<M2DSliceVectorBlock const*>{borderBlock}));
    std::vector<M2DSliceVectorBlock*> changeable{nullptr};
    QueryVectorBlocks(vectors, changeable, borders);
    EXPECT_EQ(changeable, (std::vector<M2DSliceVectorBlock*>{borderBlock}));
    M2DSlicePointLayer points;
    std::vector<M2DSlicePointBlock*> pointBlocks{nullptr};
    QueryPointBlocks(points, pointBlocks, borders);
    EXPECT_TRUE(pointBlocks.empty());
}

TEST(QueryAndRemove, RemovedItemsAreDestroyedOrMovedAndStrangersLeftAlone)
{
    M2DSliceVectorLayer layer;
    M2DSliceVectorBlock* a = layer.AddNewBlock();
    M2DSliceVectorBlock* b = layer.AddNewBlock();
    M2DSliceVectorBlock* c = layer.AddNewBlock();
    M2DSliceVectorLayer other;
    M2DSliceVectorBlock* stranger = other.AddNewBlock();
    // The list order (c, then a) is the reverse of the layer order, so the target shows which of
    // the two a move follows: c arrives first and a last.
    std::vector<M2DSliceVectorBlock*> list{c, stranger, a};
    M2DSliceVectorLayer target;
    RemoveVectorBlocks(layer, list, &target);
    EXPECT_EQ(layer.GetNumBlocks(), 1u);
    EXPECT_EQ(layer.GetFirstBlock(), b);
    EXPECT_EQ(target.GetFirstBlock(), c);
    EXPECT_EQ(target.GetLastBlock(), a);
    // After a move the list keeps its pointers, since the blocks live on in the target layer.
    EXPECT_EQ(list, (std::vector<M2DSliceVectorBlock*>{c, stranger, a}));
    EXPECT_EQ(other.GetFirstBlock(), stranger); // not in the layer: neither moved nor destroyed

    // The block b is listed twice. Its first entry destroys it and is set to null; by the second
    // entry b is no longer in the layer, so that entry is treated like the stranger and keeps its
    // old value.
    std::vector<M2DSliceVectorBlock*> destroy{b, stranger, b};
    RemoveVectorBlocks(layer, destroy, nullptr);
    EXPECT_EQ(layer.GetNumBlocks(), 0u);
    // The last entry is compared as an address only. The block behind it is gone and must not be
    // dereferenced.
    EXPECT_EQ(destroy, (std::vector<M2DSliceVectorBlock*>{nullptr, stranger, b}));
    EXPECT_EQ(other.GetNumBlocks(), 1u);

    M2DSliceContourLayer contours;
    M2DSliceContour* x = AddContour(contours, {{0, 0}, {1, 1}});
    std::vector<M2DSliceContour*> gone{x};
    RemoveContours(contours, gone, nullptr);
    EXPECT_EQ(contours.GetNumContours(), 0u);
    EXPECT_EQ(gone[0], nullptr);
    M2DSlicePointLayer pointLayer;
    M2DSlicePointBlock* p = pointLayer.AddNewBlock();
    M2DSlicePointLayer pointTarget;
    std::vector<M2DSlicePointBlock*> moved{p};
    RemovePointBlocks(pointLayer, moved, &pointTarget);
    EXPECT_EQ(pointTarget.GetFirstBlock(), p);
}

TEST(QueryAndRemove, LengthFilterDeletesContoursShorterThanTheirLimit)
{
    M2DSliceContourLayer layer;
    AddContour(layer, {{0, 0}, {0, 100}, {100, 100}, {100, 0}});              // closed outer, length 400
    AddContour(layer, {{0, 0}, {0, 99}, {99, 99}, {99, 0}});                  // 396
    AddContour(layer, {{0, 0}, {0, 50}, {50, 50}, {50, 0}})->SetOuter(false); // hole, 200
    AddContour(layer, {{0, 0}, {30, 40}}, false);                             // open, 50
    AddContour(layer, {{0, 0}, {30, 40}, {60, 80}}, false);                   // open, 100
    // The closing edge counts for a closed contour: four sides of 100 give 400, not 300.
    EXPECT_DOUBLE_EQ(_GetLength(*layer.GetFirstContour()), 400.0);
    EXPECT_DOUBLE_EQ(_GetLength(M2DSliceContour()), 0.0);
    ContourFilterObjectLengthBased filter(0, 0, 0);
    // The limits are for closed outer contours, holes and open contours, in that order. Of the
    // outer ones 396 falls below 400, the hole's 200 falls below 201, and of the open ones 50
    // falls below 100. The contours of exactly 400 and 100 stay, because a length equal to its
    // limit is not shorter.
    filter.SetTreshold(400, 201, 100);
    FilterContourLayer(layer, filter);
    std::vector<double> lengths;
    for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        lengths.push_back(_GetLength(*c));
    // Comparing doubles exactly works here because the sides are whole numbers: axis-parallel
    // ones, or steps of (30, 40) with length 50.
    EXPECT_EQ(lengths, (std::vector<double>{400.0, 100.0}));
}

namespace
{
// A slice with one item of each kind per (type info) given.
void Fill(M2DSlice& slice, std::vector<M2DSliceVectorTypeInfo> const& infos)
{
    auto border = slice.GetBorderUpdate();
    auto areas = slice.GetAreasUpdate();
    auto vectors = slice.GetVectorsUpdate();
    auto points = slice.GetPointsUpdate();
    for (M2DSliceVectorTypeInfo const& info : infos)
    {
        // Every info goes into all four layers, so a split that treats the layers alike gives four
        // equal counts per output. An uneven row in a failure points at the layer that was handled
        // differently.
        AddTyped(*border, info);
        AddTyped(*areas, info);
        M2DSliceVectorBlock* v = vectors->AddNewBlock();
        v->SetTypeInfo(info);
        v->emplace_back(0, 0, 1, 1);
        M2DSlicePointBlock* p = points->AddNewBlock();
        p->SetTypeInfo(info);
        p->resize(1, M2DSlicePoint{3, 4});
    }
}

// Items of each kind per output: contours, area contours, vector blocks, point blocks.
std::vector<std::vector<std::uint64_t>> Counts(std::vector<M2DSlice> const& slices)
{
    // One row per slice, in output order, so a comparison with the expected table also checks the
    // number of outputs.
    std::vector<std::vector<std::uint64_t>> out;
    for (M2DSlice const& s : slices)
        out.push_back({s.GetBorder().GetNumContours(), s.GetAreas().GetNumContours(),
                       s.GetVectors().GetNumBlocks(), s.GetPoints().GetNumBlocks()});
    return out;
}

M2DSliceVectorTypeInfo WithIndex(e2DSliceVectorTypeIndex index, std::int64_t value)
{
    // Only the given index is set, so a filter on another index sees this item as having none.
    M2DSliceVectorTypeInfo info(e2DSliceVectorTypeBorder);
    info.SetIndex(index, value);
    return info;
}
} // namespace

TEST(Split, BySupportFlagCopiesOrMoves)
{
    // The support item has the same type as the third item below, so only the flag can separate
    // the two.
    M2DSliceVectorTypeInfo support(e2DSliceVectorTypeBorder);
    support.SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
    M2DSlice source;
    Fill(source, {support, Info(e2DSliceVectorTypeHatching), Info(e2DSliceVectorTypeBorder)});
    // The list starts with five slices although the filter has two outcomes; the split has to cut
    // it down to two. Support items go to output 0 and the others to output 1.
    std::vector<M2DSlice> outputs(5);
    ASSERT_TRUE(Split(source, outputs, VectorTypeFilterBySupportFlag(), false));
    EXPECT_EQ(Counts(outputs), (std::vector<std::vector<std::uint64_t>>{{1, 1, 1, 1}, {2, 2, 2, 2}}));
    EXPECT_EQ(source.GetBorder().GetNumContours(), 3u); // copied: the source is unchanged
    EXPECT_EQ(PointsOf(*outputs[0].GetBorder().GetFirstContour()),
              PointsOf(*source.GetBorder().GetFirstContour()));
    EXPECT_EQ(outputs[1].GetVectors().GetFirstBlock()->front(), M2DSliceVector(0, 0, 1, 1));
    EXPECT_EQ((*outputs[1].GetPoints().GetFirstBlock())[0].x, 3);

    // The outputs still hold the copies from the first split and are added to, not replaced: 1 + 1
    // = 2 in output 0 and 2 + 2 = 4 in output 1.
    ASSERT_TRUE(Split(source, outputs, VectorTypeFilterBySupportFlag(), true));
    EXPECT_EQ(Counts(outputs), (std::vector<std::vector<std::uint64_t>>{{2, 2, 2, 2}, {4, 4, 4, 4}}));
    EXPECT_TRUE(source.IsEmpty());
    // The last contour is the one just moved in, so this checks that a moved item keeps its type
    // info.
    EXPECT_TRUE(
        outputs[0].GetBorder().GetLastContour()->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsSupport));
}

TEST(Split, ByComponentAndModelIndex)
{
    M2DSlice source;
    Fill(source, {WithIndex(e2DSliceVectorTypeIndexAssemblyItem, 0),
                  WithIndex(e2DSliceVectorTypeIndexAssemblyItem, 3), Info(e2DSliceVectorTypeBorder),
                  WithIndex(e2DSliceVectorTypeIndexAssemblyItem, -7)});
    VectorTypeFilterRangeByComponentIndex components(source);
    // The number of outputs is the highest index plus one, here 3 + 1 = 4, not the number of
    // different values.
    EXPECT_EQ(components.GetNumTypes(), 4u); // negative values do not count
    std::vector<M2DSlice> outputs;
    ASSERT_TRUE(Split(source, outputs, components, false));
    // Output 0 takes the item with index 0, the one without an index and the one with -7, which
    // makes three. Outputs 1 and 2 exist only so that index 3 lands at position 3.
    EXPECT_EQ(Counts(outputs), (std::vector<std::vector<std::uint64_t>>{
                                   {3, 3, 3, 3}, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}}));

    // Items without a model index (-1) go to output 0.
    M2DSlice models;
    Fill(models, {WithIndex(e2DSliceVectorTypeIndexModel, 1), Info(e2DSliceVectorTypeBorder)});
    VectorTypeFilterRangeByModelIndex byModel(models);
    EXPECT_EQ(byModel.GetNumTypes(), 2u);
    // Slices already there keep their content; the surplus ones go.
    ASSERT_TRUE(Split(models, outputs, byModel, true));
    // The list came in with four slices holding 3, 0, 0 and 1 items of each kind. Two remain:
    // output 0 has 3 + 1 = 4 and output 1 has 0 + 1 = 1, while the item in the old output 3 goes
    // with its slice.
    EXPECT_EQ(Counts(outputs), (std::vector<std::vector<std::uint64_t>>{{4, 4, 4, 4}, {1, 1, 1, 1}}));
    EXPECT_TRUE(models.IsEmpty());
}

// The index ranges count over the layers they read: the component range over all four, the model range
// leaves the point blocks out.
TEST(Split, IndexRangesCountTheLayersTheyRead)
{
    // Both indices are 2, so a range that reads the layer has 3 types, and one that does not read
    // it stays at its minimum of 1.
    M2DSliceVectorTypeInfo info(e2DSliceVectorTypeBorder);
    info.SetIndex(e2DSliceVectorTypeIndexAssemblyItem, 2);
    info.SetIndex(e2DSliceVectorTypeIndexModel, 2);
    struct Row
    {
        char const* layer;
        // A plain function pointer is enough because the lambdas in the table capture nothing; a
        // capturing lambda would not convert to it.
        void (*add)(M2DSlice&, M2DSliceVectorTypeInfo const&);
        unsigned long components, models;
    };
    Row const rows[] = {
        {"border", [](M2DSlice& s, M2DSliceVectorTypeInfo const& i) { AddTyped(*s.GetBorderUpdate(), i); }, 3,
         3},
        {"areas", [](M2DSlice& s, M2DSliceVectorTypeInfo const& i) { AddTyped(*s.GetAreasUpdate(), i); }, 3,
         3},
        {"vectors",
         [](M2DSlice& s, M2DSliceVectorTypeInfo const& i) {
             M2DSliceVectorBlock* b = s.GetVectorsUpdate()->AddNewBlock();
             b->SetTypeInfo(i);
             b->emplace_back(0, 0, 1, 1);
         },
         3, 3},
        {"points",
         [](M2DSlice& s, M2DSliceVectorTypeInfo const& i) {
             M2DSlicePointBlock* b = s.GetPointsUpdate()->AddNewBlock();
             b->SetTypeInfo(i);
             b->resize(1, M2DSlicePoint{3, 4});
         },
         3, 1},
    };
    for (Row const& row : rows)
    {
        // Each row gets a new slice with a single filled layer, so the count can come from that
        // layer only.
        M2DSlice slice;
        row.add(slice, info);
        EXPECT_EQ(VectorTypeFilterRangeByComponentIndex(slice).GetNumTypes(), row.components) << row.layer;
        EXPECT_EQ(VectorTypeFilterRangeByModelIndex(slice).GetNumTypes(), row.models) << row.layer;
    }
}

TEST(Split, AnOutputCountBeyondTheCapIsAnError)
{
    M2DSlice source;
    // The index asks for 2^40 + 1 outputs. The 1 has to be widened before the shift, since
    // shifting a 32-bit int by 40 is undefined.
    Fill(source, {WithIndex(e2DSliceVectorTypeIndexModel, std::int64_t(1) << 40)});
    VectorTypeFilterRangeByModelIndex huge(source);
    std::vector<M2DSlice> outputs(2);
    // The split is asked to move, the mode in which a late refusal could lose items. The checks
    // after it show that the refusal leaves both the outputs and the source as they were.
    EXPECT_FALSE(Split(source, outputs, huge, true));
    EXPECT_EQ(outputs.size(), 2u);
    EXPECT_EQ(source.GetBorder().GetNumContours(), 1u); // nothing lost
}

TEST(OrientBorder, OuterFlagsAgreeWithClipperOrientationAndNesting)
{
    // The fixed seed repeats the same layers on every run, so the round number in a failure
    // message is enough to find the case again. The values are taken with % because the
    // generator's sequence is fixed by the standard, while that of the library's distributions is
    // not.
    std::mt19937 random(314);
    for (int round = 0; round < 30; ++round)
    {
        // Nested rings of random size and direction, some side by side: star-shaped polygons around
        // centres, each ring well inside the one around it.
        M2DSliceContourLayer layer;
        int const groups = 1 + int(random() % 3);
        for (int g = 0; g < groups; ++g)
        {
            // The centres lie 100000 apart and no radius exceeds 40000, so rings of different
            // groups stay at least 20000 apart and never nest in each other.
            double const cx = 100000.0 * g, cy = 0.0;
            int const depth = 1 + int(random() % 4);
            for (int level = 0; level < depth; ++level)
            {
                // The levels get radii of 40000, 18000, about 9333 and 4000. The vertices lie at
                // 0.8 of the radius or farther out, and with five corners an edge can come as near
                // to the centre as 0.8 * cos(36°), about 0.647 of it. For level 0 that is some
                // 25900, still clear of the 18000 of level 1. A change to the radii, the factor or
                // the least number of corners must keep this gap, or the rings could cross.
                double const radius = 40000.0 / (level + 1) - 2000.0 * level;
                int const n = 5 + int(random() % 8);
                bool const clockwise = random() % 2 == 0;
                Points points;
                for (int i = 0; i < n; ++i)
                {
                    // With y up, a falling angle runs clockwise.
                    double const a = (clockwise ? -1.0 : 1.0) * 2.0 * 3.141592653589793 * i / n;
                    double const r = radius * (0.8 + 0.2 * double(random() % 100) / 100.0);
                    points.emplace_back(std::int64_t(cx + r * std::cos(a)),
                                        std::int64_t(cy + r * std::sin(a)));
                }
                M2DSliceContour* c = AddContour(layer, points);
                c->SetOuter(random() % 2 == 0); // wrong half of the time
                // The last digit holds the nesting level, to be compared with the measured depth
                // at the end: level 3 of group 2 is stored as 23, and 23 % 10 = 3. This holds as
                // long as there are at most ten levels.
                c->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexModel, g * 10 + level);
            }
        }
        MLongBorder border; // the same layer through the polygon library's own border form
        // The conversion has to come before OrientBorder, so that both implementations start from
        // the same unoriented contours and wrong flags.
        M2DSliceConversions::Convert(layer, border);
        AU::OrientBorder2D(border);
        OrientBorder(layer);
        M2DSliceContourLayer viaBorder;
        M2DSliceConversions::Convert(border, viaBorder);
        EXPECT_EQ(ContoursOf(viaBorder), ContoursOf(layer)) << round;
        // The walk stops at the end of the shorter layer; the comparison of the contours before it
        // covers the rest.
        for (M2DSliceContour const *a = layer.GetFirstContour(), *b = viaBorder.GetFirstContour(); a && b;
             a = a->GetNextContour(), b = b->GetNextContour())
            EXPECT_EQ(a->IsOuter(), b->IsOuter()) << round;
        ClipperLib::Paths paths;
        // The paths are read after OrientBorder, in layer order, so that paths[i] has the final
        // direction of contour i.
        for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        {
            ClipperLib::Path path;
            for (auto const& [x, y] : PointsOf(*c))
                path.emplace_back(x, y);
            paths.push_back(path);
        }
        std::size_t i = 0;
        for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour(), ++i)
        {
            // Outer contours run clockwise with y up: Clipper calls them negatively oriented.
            EXPECT_EQ(c->IsOuter(), !ClipperLib::Orientation(paths[i])) << round << "/" << i;
            // Outer exactly at even nesting depth.
            int depth = 0;
            // PointInPolygon returns 1 for inside, 0 for outside and -1 for on the boundary. One
            // vertex is enough to place a whole ring because the rings neither cross nor touch,
            // and the ring itself is left out since its vertex lies on its own boundary.
            for (std::size_t j = 0; j < paths.size(); ++j)
                if (j != i && ClipperLib::PointInPolygon(paths[i][0], paths[j]) == 1)
                    ++depth;
            EXPECT_EQ(c->IsOuter(), depth % 2 == 0) << round << "/" << i;
            EXPECT_EQ(c->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexModel) % 10, depth); // type infos kept
        }
    }
}
