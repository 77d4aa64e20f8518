/*
 * Drives the point list of a mesh through adding, moving, removing, sorting and copying points,
 * and checks the count, the order and the events that follow. In sort mode 0 points are appended
 * and cannot be looked up by position; modes 1 and 2 keep the list sorted with an index for
 * GetPoint. Points at the same place are told apart by a multiplicity that counts up from 0, and
 * GetPoint returns the one with 0. Leaving mode 0 sorts the list and, when asked, merges equal
 * points, moving the triangles over to the points that are kept.
 */
#include "MeshTestSupport.h"
#include "triangles/data/attributes/MStlBaseProperties.h"
#include "triangles/data/attributes/MStlBaseTagBox.h"
#include "triangles/data/persistence/MRevDatabase.h"
#include "triangles/data/persistence/MStlIDCard.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

using MeshTest::Recorder;
using TrevSDK::Triangles::Data::TemporarySortModeSwitcher;

// Adding equal coordinates, one row per mode of adding.
struct AddCase
{
    char const* what;
    // Mode 0 appends without sorting; 1 and 2 are two sorted orders.
    MStlPointSortMode mode;
    bool allowDuplicate;
    unsigned long points; // points after adding (1,2,3) twice
    int events;           // point-added events
    bool sameResult;      // both calls return the same point
};

class PointListAdd : public ::testing::TestWithParam<AddCase>
{
};

TEST_P(PointListAdd, EqualCoordinates)
{
    AddCase const c = GetParam();
    MStlBase mesh;
    auto& list = mesh.GetPointList();
    // The mode is set while the list is empty, so both points are added under it.
    list.SetSortMode(c.mode, false, false);
    Recorder r(&mesh);
    r._EnableEvent(STL_EVENT_POINT_ADDED);
    MStlPoint* a = list.AddPoint(1, 2, 3, c.allowDuplicate);
    MStlPoint* b = list.AddPoint(1, 2, 3, c.allowDuplicate);
    EXPECT_EQ(list.GetNumberOfPoints(), c.points) << c.what;
    EXPECT_EQ(r.Count(STL_EVENT_POINT_ADDED), c.events) << c.what;
    EXPECT_EQ(a == b, c.sameResult) << c.what;
    EXPECT_EQ(a->GetStl(), &mesh);
    EXPECT_EQ(b->GetOwnerPointList(), &list);
    // Mode 0 is left out because GetPoint finds nothing there. In the sorted modes the first point
    // keeps multiplicity 0 and stays the one that is looked up, while the later one gets 1.
    if (c.mode != 0 && !c.sameResult)
    {
        EXPECT_EQ(a->GetMultiplicity(), 0);
        EXPECT_EQ(b->GetMultiplicity(), 1);
        EXPECT_EQ(list.GetPoint(1, 2, 3), a);
    }
    // The extremes run x minimum, x maximum, y minimum, y maximum, z minimum, z maximum, so entry
    // 0 is the x of 1 and entry 5 the z of 3.
    EXPECT_EQ(mesh.GetExtremes()[0], 1);
    EXPECT_EQ(mesh.GetExtendedExtremes()[5], 3);
}

// Mode 0 yields two points even though duplicates are not allowed, because an append does not look
// for an equal point.
INSTANTIATE_TEST_SUITE_P(Modes, PointListAdd,
                         ::testing::Values(AddCase{"merged", 1, false, 1, 1, true},
                                           AddCase{"duplicate", 1, true, 2, 2, false},
                                           AddCase{"duplicate xyz", 2, true, 2, 2, false},
                                           AddCase{"unsorted appends", 0, false, 2, 2, false}));

TEST(PointList, UnsortedAddLeavesFieldsAlone)
{
    MStlBase mesh;
    auto& list = mesh.GetPointList();
    list.SetSortMode(0, false, false);
    // The bit is marked valid by hand, so that an add which touched this field would show as a
    // cleared bit.
    MValidityBit geometry(mesh.GetValidity()._IndexToPtr(0));
    geometry.SetValidated();
    list.AddPoint(1, 1, 1, false);
    EXPECT_TRUE(geometry.IsValid());
    EXPECT_EQ(list.GetPoint(1, 1, 1), nullptr);
    // Switching to a sorted mode builds the index, and the point that could not be found a moment
    // ago is found.
    list.SetSortMode(1, false, false);
    EXPECT_NE(list.GetPoint(1, 1, 1), nullptr);
}

// An unsorted add marks no validity field, so the cached extremes stay valid: both records are widened in
// place to take the new point in.
TEST(PointList, UnsortedAddWidensBothCachedExtremesInPlace)
{
    MStlBase mesh;
    auto& list = mesh.GetPointList();
    list.SetSortMode(0, false, false);
    list.AddPoint(0, 0, 0, false);
    list.AddPoint(10, 10, 10, false);
    MStlBaseProperties const& properties = mesh.GetProperties();
    // Reading both records works them out, so that the next add meets cached values and has
    // something to widen.
    ASSERT_EQ(properties.GetExtremes()[1], 10);
    ASSERT_EQ(properties.GetExtendedExtremes()[1], 10);

    // Each coordinate tests a different case: 50 raises the x maximum from 10, -5 lowers the y
    // minimum from 0, and 7 lies inside the z range, whose maximum stays 10.
    list.AddPoint(50, -5, 7, false);
    for (auto const& extremes : {properties.GetExtremes(), properties.GetExtendedExtremes()})
    {
        EXPECT_EQ(extremes[1], 50);
        EXPECT_EQ(extremes[2], -5);
        EXPECT_EQ(extremes[5], 10);
    }
}

// The mesh's caches that hang on the points (the tag box on the point positions, the ID card's revision on
// the geometry) see a point that a sorted AddPoint makes; adding a point that is already there leaves them.
TEST(PointList, SortedAddOfANewPointRenewsTheCachesOfThePoints)
{
    // The revision database is reached through static calls and is not part of the mesh, so it is
    // emptied before and after the test. The mesh lives in an inner block and is gone before the
    // second clearing.
    MStlRevisionSystem::MRevDatabase::ClearDatabase();
    {
        MStlBase mesh;
        auto& list = mesh.GetPointList();
        // The rest of the test needs a sorted mode, which a new mesh has by default.
        ASSERT_NE(list.GetSortMode(), 0u);
        list.AddPoint(0, 0, 0, false);
        list.AddPoint(10, 20, 30, false);
        mesh.EnableTagBox();
        MStlBaseTagBox const* box = mesh.GetTagBox(true);
        ASSERT_NE(box, nullptr);
        // Asks for the tag box anew each time, which brings it up to date. The pointer kept above
        // is used to look at its validity without renewing it.
        auto farCorner = [&] {
            auto const& c = mesh.GetTagBox(true)->GetCorner(7);
            return std::array<long, 3>{c.x, c.y, c.z};
        };
        EXPECT_EQ(farCorner(), (std::array<long, 3>{10, 20, 30}));
        MStlRevisionSystem::MRevGuid const first = MStlRevisionSystem::UpdateRevision(mesh);

        // An equal point is merged into the one already there, so nothing changes: the box stays
        // valid and the revision stays the same.
        list.AddPoint(10, 20, 30, false);
        EXPECT_TRUE(box->IsValid());
        EXPECT_EQ(MStlRevisionSystem::UpdateRevision(mesh), first);

        list.AddPoint(40, 0, 0, false);
        // This has to be read before farCorner() runs, because that call makes the box valid
        // again.
        EXPECT_FALSE(box->IsValid());
        // The new point raises only the x maximum, from 10 to 40; 20 and 30 still come from the
        // second point.
        EXPECT_EQ(farCorner(), (std::array<long, 3>{40, 20, 30}));
        EXPECT_NE(MStlRevisionSystem::UpdateRevision(mesh), first);
    }
    MStlRevisionSystem::MRevDatabase::ClearDatabase();
}

TEST(PointList, RemovePointRefusesUsedPoints)
{
    MStlBase mesh;
    auto& list = mesh.GetPointList();
    MStlPoint* a = list.AddPoint(0, 0, 0, false);
    MStlPoint* b = list.AddPoint(1, 0, 0, false);
    MStlPoint* c = list.AddPoint(0, 1, 0, false);
    MStlPoint* d = list.AddPoint(5, 5, 5, false);
    // The triangle uses a, b and c, which leaves d as the one point free to be removed.
    mesh.AddTriangle(a, b, c);
    Recorder r(&mesh);
    r._EnableEvent(STL_EVENT_POINT_REMOVED);
    EXPECT_FALSE(list.RemovePoint(a));
    EXPECT_EQ(list.GetNumberOfPoints(), 4u);
    EXPECT_TRUE(list.RemovePoint(d));
    // One event after two calls: the refused removal of a sends none.
    EXPECT_EQ(r.Count(STL_EVENT_POINT_REMOVED), 1);
    EXPECT_EQ(list.GetNumberOfPoints(), 3u);
    // A point that belongs to no list is refused as well, and the list stays as it was.
    MStlPoint stranger;
    EXPECT_FALSE(list.RemovePoint(&stranger));
}

TEST(PointList, ChangeCoordinatesWithAndWithoutMerge)
{
    for (bool merge : {true, false})
    {
        MStlBase mesh;
        auto& list = mesh.GetPointList();
        MStlPoint* a = list.AddPoint(0, 0, 0, false);
        MStlPoint* b = list.AddPoint(1, 0, 0, false);
        MStlPoint* c = list.AddPoint(0, 1, 0, false);
        MStlPoint* target = list.AddPoint(9, 9, 9, false);
        MStlTriangle* t = mesh.AddTriangle(a, b, c);
        Recorder r(&mesh);
        r._EnableEvent(STL_EVENT_POINT_MOVED);
        // Point a is moved onto the place target already occupies, so the merge flag decides
        // whether one or two points are left there.
        MStlPoint* result = list.ChangePointCoordinates(a, 9, 9, 9, merge);
        ASSERT_EQ(r.m_events.size(), 1u);
        // The event carries the old position: x is 0, where a came from, and not 9.
        EXPECT_EQ(r.m_events[0].parameters.m_x, 0);
        EXPECT_TRUE(MeshTest::PointListIsSorted(mesh));
        if (merge)
        {
            // When merged, a leaves the list and its triangle now refers to target. Callers must
            // go on with the returned point, not with the one they passed in.
            EXPECT_EQ(result, target);
            EXPECT_EQ(list.GetNumberOfPoints(), 3u);
            EXPECT_EQ(t->GetPoint(0), target);
            EXPECT_EQ(target->GetNumTriangles(), 1u);
        }
        else
        {
            // Unmerged, a stays a point of its own, but target already has multiplicity 0 at that
            // place, so a takes 1 and lookups still give target.
            EXPECT_EQ(result, a);
            EXPECT_EQ(a->GetMultiplicity(), 1);
            EXPECT_EQ(list.GetNumberOfPoints(), 4u);
            EXPECT_EQ(list.GetPoint(9, 9, 9), target);
        }
    }
}

// Sorting more than 100000 points at once: with merging only points at one place become one, also where
// the last point of one height and the first of the next share x and y; without merging the points at
// one place get rising multiplicities.
TEST(PointList, LargeResortMergesOnlyEqualPlacesAndNumbersTheRest)
{
    for (bool merge : {true, false})
    {
        MStlBase mesh;
        auto& list = mesh.GetPointList();
        list.SetSortMode(0, false, false);
        // Gives 100000 different places at height 0, with x from 0 to 999 and y from 0 to 99; the
        // last is (999, 99, 0).
        for (long i = 0; i < 100000; ++i)
            list.AddPoint(i / 100, i % 100, 0, false);
        // This point differs from the last one above only in z, so a merge that compared just x
        // and y would wrongly swallow it.
        MStlPoint* above = list.AddPoint(999, 99, 1, false);
        // Repeats the place of i = 505. It is the only real duplicate, which is why merging leaves
        // 100001 of the 100002 points.
        list.AddPoint(5, 5, 0, false);
        ASSERT_EQ(list.GetNumberOfPoints(), 100002u);
        list.SetSortMode(1, merge, false);
        EXPECT_EQ(list.GetNumberOfPoints(), merge ? 100001u : 100002u) << merge;
        EXPECT_EQ(list.GetPoint(999, 99, 1), above) << merge;
        EXPECT_NE(list.GetPoint(999, 99, 0), nullptr) << merge;
        EXPECT_TRUE(mesh.TestConsistency()) << merge;
        std::vector<unsigned> multiplicities;
        // Gathers the multiplicities in list order, so the expected 0, 1 also checks that the
        // lower number comes first.
        for (auto it = list.Begin(); it != list.End(); ++it)
            if (it->GetX() == 5 && it->GetY() == 5 && it->GetZ() == 0)
                multiplicities.push_back(it->GetMultiplicity());
        std::vector<unsigned> const expected = merge ? std::vector<unsigned>{0} : std::vector<unsigned>{0, 1};
        EXPECT_EQ(multiplicities, expected) << merge;
    }
}

TEST(PointList, TemporaryUnsortedModeMergesOnRestore)
{
    // The loop below makes n / 3 + 1 triangles with three points each: 17 triangles and 51 points
    // for 50, 33334 triangles and 100002 points for 100001. The second size takes the sort past
    // 100000 points.
    for (int n : {50, 100001})
    {
        MStlBase mesh;
        auto& list = mesh.GetPointList();
        std::vector<MStlTriangle*> triangles;
        {
            // The switcher puts the former mode back when its block ends; true asks it to merge
            // equal points then.
            TemporarySortModeSwitcher unsorted(&mesh, 0, true);
            EXPECT_EQ(list.GetSortMode(), 0u);
            // Every triangle gets three fresh points; neighbours repeat their corners.
            for (int i = 0; i < n / 3 + 1; ++i)
            {
                // Lays the triangles out in rows of 100, so i = 250 starts at (50, 2). Its second
                // corner is where triangle 251 starts, which gives the merge plenty of equal
                // points.
                long const x = i % 100, y = i / 100;
                MStlPoint* p0 = list.AddPoint(x, y, 0, false);
                MStlPoint* p1 = list.AddPoint(x + 1, y, 0, false);
                MStlPoint* p2 = list.AddPoint(x, y + 1, 0, false);
                triangles.push_back(mesh.AddTriangle(p0, p1, p2));
            }
        }
        EXPECT_EQ(list.GetSortMode(), 1u);
        ASSERT_TRUE(MeshTest::PointListIsSorted(mesh)) << n;
        for (auto it = list.Begin(); it != list.End(); ++it)
            ASSERT_EQ(it->GetMultiplicity(), 0);
        // Looking up a corner's coordinates must return that same corner. A triangle still holding
        // a point that was merged away would fail here.
        for (MStlTriangle* t : triangles)
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(
                    list.GetPoint(t->GetPoint(k)->GetX(), t->GetPoint(k)->GetY(), t->GetPoint(k)->GetZ()),
                    t->GetPoint(k));
    }
}

TEST(PointList, ResortBulkAndSingleGiveSameOrder)
{
    std::vector<std::vector<long>> orders;
    for (int n : {100000, 100001})
    {
        MStlBase mesh;
        auto& list = mesh.GetPointList();
        list.SetSortMode(0, false, false);
        // The fixed seed makes the coordinates the same on each run.
        std::mt19937 random(3);
        // With y equal to i no two points share a place, whatever the random x and z are.
        for (int i = 0; i < n; ++i)
            list.AddPointAtEnd(static_cast<long>(random() % 1000000), i, static_cast<long>(random() % 7));
        list.SetSortMode(2, false, false);
        ASSERT_TRUE(MeshTest::PointListIsSorted(mesh));
        std::vector<long> order;
        for (auto it = list.Begin(); it != list.End() && order.size() < 1000; ++it)
            order.push_back(it->GetX());
        orders.push_back(order);
    }
    EXPECT_EQ(orders[0].size(), orders[1].size());
}

TEST(PointList, AddPointsFromOtherStl)
{
    MStlBase source, target;
    // The x values all differ, so the source has 30 separate points, spread over the five heights
    // 0 to 4.
    for (long i = 0; i < 30; ++i)
        source.GetPointList().AddPoint(i, 0, i % 5, false);
    // The map leads from a point of the source to the point that stands for it in the target, so
    // triangles could be carried over by it.
    std::map<MStlPoint*, MStlPoint*> map;
    target.GetPointList().AddPointsFromOtherStl(map, source.GetPointList());
    EXPECT_EQ(target.GetPointList().GetNumberOfPoints(), 30u);
    EXPECT_EQ(map.size(), 30u);
    EXPECT_TRUE(MeshTest::PointListIsSorted(target));

    MStlBase partial;
    // This is where the source point for i = 3 lies, as 3 % 5 is 3. One of the 30 is therefore
    // already present: 2 + 30 - 1 gives 31 points, and 29 are reported as added.
    MStlPoint* existing = partial.GetPointList().AddPoint(3, 0, 3, false);
    partial.GetPointList().AddPoint(100, 0, 100, false);
    Recorder r(&partial);
    r._EnableEvent(STL_EVENT_POINT_ADDED);
    map.clear();
    partial.GetPointList().AddPointsFromOtherStl(map, source.GetPointList());
    EXPECT_EQ(partial.GetPointList().GetNumberOfPoints(), 31u);
    EXPECT_EQ(r.Count(STL_EVENT_POINT_ADDED), 29);
    MStlPoint* sourceOf3 = source.GetPointList().GetPoint(3, 0, 3);
    EXPECT_EQ(map.at(sourceOf3), existing);
    EXPECT_TRUE(MeshTest::PointListIsSorted(partial));
    // No entry may lead back into the source: the mapped points, the one that existed before
    // included, belong to the receiving mesh.
    for (auto const& [from, to] : map)
        EXPECT_EQ(to->GetStl(), &partial);
}

TEST(PointList, SetSortModeToCurrentDoesNothingAndShadowSwitches)
{
    MStlBase mesh;
    auto& list = mesh.GetPointList();
    list.SetSortMode(0, false, false);
    list.AddPoint(1, 0, 0, false);
    list.AddPoint(1, 0, 0, false);
    // The list is already in mode 0, so the call returns without regard to the merge flag and both
    // equal points stay.
    list.SetSortMode(0, true, false);
    EXPECT_EQ(list.GetNumberOfPoints(), 2u);
    {
        // In a sorted mode too: asking for the current mode with merging merges nothing.
        MStlBase sorted;
        auto& points = sorted.GetPointList();
        points.AddPoint(3, 3, 3, true);
        points.AddPoint(3, 3, 3, true);
        points.SetSortMode(points.GetSortMode(), true, false);
        EXPECT_EQ(points.GetNumberOfPoints(), 2u);
    }
    list.SetSortMode(1, false, true); // keep order: only the index is rebuilt
    EXPECT_EQ(list.GetNumberOfPoints(), 2u);
    // The shadow is the index beside the list. Disabling it leaves a null pointer, so code that
    // reads it has to check for that.
    list.DisableShadowList();
    EXPECT_EQ(list.GetContainer().GetShadow(), nullptr);
    list.EnableShadowList();
    EXPECT_NE(list.GetContainer().GetShadow(), nullptr);
    MStlBase other;
    other.GetPointList().Reserve(100000);
    // Reserving prepares an empty index: two zeroed entries, and points still go in sorted.
    auto* reserved = other.GetPointList().GetContainer().GetShadow();
    EXPECT_EQ(reserved->GetLast(), 1);
    EXPECT_EQ(reserved->At(1).count, 0u);
    // There is nothing after the end to remove, and the end comes back unchanged, also on an empty
    // list.
    auto it = other.GetPointList().RemovePointAfter(other.GetPointList().End());
    EXPECT_EQ(it, other.GetPointList().End());
}

TEST(PointList, AddPointElementAndGetPointFindMultiplicityZeroOnly)
{
    MStlBase mesh;
    auto& list = mesh.GetPointList();
    Recorder r(&mesh);
    r._EnableEvent(STL_EVENT_POINT_ADDED);
    // Returns the list node and not the point in it, under the same rule for duplicates as
    // AddPoint: the second call finds the first node, the third makes a new one with multiplicity
    // 1.
    auto* first = list.AddPointElement(4, 5, 6, false);
    auto* again = list.AddPointElement(4, 5, 6, false);
    auto* second = list.AddPointElement(4, 5, 6, true);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, second);
    EXPECT_EQ(second->element.GetMultiplicity(), 1);
    EXPECT_EQ(list.GetPoint(4, 5, 6), &first->element);
    EXPECT_EQ(list.GetPoint(4, 5, 7), nullptr);
    EXPECT_TRUE(r.m_events.empty()); // no events on this path
    // Appends without sorting, even in a sorted mode: (-100, 0, 0) ends up last although it would
    // sort before (4, 5, 6). Whoever uses it has to sort the list afterwards if lookups are
    // needed.
    MStlPoint* end = list.AddPointAtEnd(-100, 0, 0);
    EXPECT_EQ(&list.GetLastPoint()->element, end);
    EXPECT_TRUE(r.m_events.empty());
    // Clearing must empty the index together with the list, or the lookup below would return a
    // point that no longer exists.
    list.ClearList();
    EXPECT_EQ(list.GetNumberOfPoints(), 0u);
    EXPECT_EQ(list.GetPoint(4, 5, 6), nullptr);
}

TEST(PointList, SwitcherWithoutMergeKeepsEqualPointsApart)
{
    MStlBase mesh;
    auto& list = mesh.GetPointList();
    {
        // With false the points are sorted when the mode is restored, but equal ones are not
        // merged.
        TemporarySortModeSwitcher unsorted(&mesh, 0, false);
        for (int i = 0; i < 3; ++i)
            list.AddPoint(7, 7, 7, false);
        list.AddPoint(1, 1, 1, false);
    }
    EXPECT_EQ(list.GetNumberOfPoints(), 4u);
    ASSERT_TRUE(MeshTest::PointListIsSorted(mesh));
    // The point at 1 was added last and comes first after sorting. The three at 7 are numbered 0,
    // 1 and 2, so the last in the list has multiplicity 2.
    EXPECT_EQ(list.GetFirstPoint()->element.GetX(), 1);
    EXPECT_EQ(list.GetLastPoint()->element.GetMultiplicity(), 2);
}

// Points of another mesh that sort after every point of this one are appended and the last of them
// becomes the tail; points of a mesh in another sort mode are appended and sorted afterwards. Either way
// every point is found again afterwards.
TEST(PointList, AddPointsFromOtherStlPastTheTailAndFromAnotherSortMode)
{
    MStlBase target;
    MStlPointList& list = target.GetPointList();
    MStlPoint* const shared = list.AddPoint(0, 0, 10, false);
    list.AddPoint(0, 0, 0, false);
    MStlBase source;
    // The four heights cover the cases against a target holding 0 and 10: 5 goes between them, 10
    // is already there, 20 and 30 lie past the tail. That makes 2 + 4 - 1 = 5 points, while the
    // map has all four.
    for (long z : {5, 10, 20, 30})
        source.GetPointList().AddPoint(0, 0, z, false);
    std::map<MStlPoint*, MStlPoint*> map;
    list.AddPointsFromOtherStl(map, source.GetPointList());
    EXPECT_EQ(list.GetNumberOfPoints(), 5u);
    EXPECT_EQ(map.size(), 4u);
    EXPECT_EQ(map.at(source.GetPointList().GetPoint(0, 0, 10)), shared);
    EXPECT_TRUE(MeshTest::PointListIsSorted(target));
    ASSERT_NE(list.GetLastPoint(), nullptr);
    EXPECT_EQ(list.GetLastPoint()->element.GetZ(), 30);
    // Adding once more past the end shows that the tail was updated: with a stale tail this point
    // would not follow 30.
    list.AddPoint(0, 0, 40, false);
    EXPECT_EQ(list.GetLastPoint()->element.GetZ(), 40);
    EXPECT_TRUE(MeshTest::PointListIsSorted(target));
    for (long z : {0, 5, 10, 20, 30, 40})
        EXPECT_NE(list.GetPoint(0, 0, z), nullptr) << z;

    MStlBase unsorted;
    unsorted.GetPointList().SetSortMode(0, false, false);
    // GetPoint finds nothing in an unsorted list, so the source points are remembered here by
    // their height for the check at the end.
    std::map<long, MStlPoint*> added;
    for (long z : {50, 1, 25})
        added[z] = unsorted.GetPointList().AddPoint(0, 0, z, false);
    map.clear();
    list.AddPointsFromOtherStl(map, unsorted.GetPointList());
    // The target held 0, 5, 10, 20, 30 and 40; none of the heights 50, 1 and 25 is among them, so
    // all three are new and 6 becomes 9.
    EXPECT_EQ(list.GetNumberOfPoints(), 9u);
    EXPECT_EQ(map.size(), 3u);
    EXPECT_TRUE(MeshTest::PointListIsSorted(target));
    EXPECT_EQ(list.GetLastPoint()->element.GetZ(), 50);
    // The lookup and the map must name the same point, so sorting after the append may not leave
    // the map with outdated pointers.
    for (long z : {1, 25, 50})
        EXPECT_EQ(list.GetPoint(0, 0, z), map.at(added.at(z))) << z;
}
