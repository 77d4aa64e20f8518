/*
 * Checks how listeners attached to a mesh receive its events, how changes made during delivery
 * affect the other listeners, and what remains after either side is destroyed. The tests attach
 * Recorder objects, enable events on them, and trigger delivery by adding a point or destroying
 * the mesh. What arrived is then read from m_events or Count. A recorder's m_action runs while the
 * event is being delivered, which lets a test alter the registrations in the middle of a dispatch.
 */
#include "MeshTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using MeshTest::Recorder;

TEST(Callbacks, EnableTwiceListsOnceDisableAbsentChangesNothing)
{
    MStlBase mesh;
    Recorder r(&mesh);
    r._EnableEvent(STL_EVENT_POINT_ADDED);
    // Enabling again must not register r a second time, or the single AddPoint below would be
    // counted twice.
    r._EnableEvent(STL_EVENT_POINT_ADDED);
    EXPECT_EQ(mesh._GetCallbacks()._GetNumCallbacks(STL_EVENT_POINT_ADDED), 1u);
    r._DisableEvent(STL_EVENT_POINT_MOVED);
    EXPECT_TRUE(r._IsEventEnabled(STL_EVENT_POINT_ADDED));
    mesh.GetPointList().AddPoint(1, 2, 3, false);
    EXPECT_EQ(r.Count(STL_EVENT_POINT_ADDED), 1);
    r._DisableAllEvents();
    EXPECT_FALSE(r._IsEventEnabled(STL_EVENT_POINT_ADDED));
}

TEST(Callbacks, DestroyedMeshIsToldOnceAndNotTouchedAfterwards)
{
    auto mesh = std::make_unique<MStlBase>();
    // Kept because the smart pointer is null after reset; it is only compared with the recorded
    // address, not dereferenced.
    MStlBase* raw = mesh.get();
    Recorder r(raw);
    r._EnableEvent(STL_EVENT_DESTROYED);
    mesh.reset();
    ASSERT_EQ(r.m_events.size(), 1u);
    EXPECT_EQ(r.m_events[0].parameters.m_stl, raw);
    EXPECT_EQ(r._GetStl(), nullptr);
    // Destroying r now must not reach the destroyed mesh (checked by the sanitizer builds).
}

// Unlike the self-disable case of CallbackDispatch, where the next listener misses the event, a
// and b unregister here from inside their own callbacks and c must still be told.
TEST(Callbacks, DisablingAllDuringDestroyDoesNotSkipNext)
{
    auto mesh = std::make_unique<MStlBase>();
    Recorder a(mesh.get()), b(mesh.get()), c(mesh.get());
    for (Recorder* r : {&a, &b, &c})
        r->_EnableEvent(STL_EVENT_DESTROYED);
    a.m_action = [](Recorder& self, MStlCallBackEventID) { self._DisableAllEvents(); };
    b.m_action = [](Recorder& self, MStlCallBackEventID) { self._DisableAllEvents(); };
    mesh.reset();
    EXPECT_EQ(a.m_events.size(), 1u);
    EXPECT_EQ(b.m_events.size(), 1u);
    EXPECT_EQ(c.m_events.size(), 1u);
}

TEST(Callbacks, ListenerDestroyedDuringDestroyEvent)
{
    auto mesh = std::make_unique<MStlBase>();
    auto a = std::make_unique<Recorder>(mesh.get());
    Recorder b(mesh.get());
    a->_EnableEvent(STL_EVENT_DESTROYED);
    b._EnableEvent(STL_EVENT_DESTROYED);
    // The lambda captures the owning pointer, so the listener being served is destroyed within its
    // own callback, and delivery still has to reach b.
    a->m_action = [&a](Recorder&, MStlCallBackEventID) { a.reset(); };
    mesh.reset();
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b.m_events.size(), 1u);
}

// Event delivery rules of an ordinary event, one row per situation.
struct DispatchCase
{
    char const* what;
    int actor;                 // which listener acts during the dispatch (0 to 2)
    bool disableSelf;          // it disables the event for itself
    bool enableLate;           // it enables the event for listener 3
    std::vector<int> expected; // events received by listeners 0 to 3
};

class CallbackDispatch : public ::testing::TestWithParam<DispatchCase>
{
};

TEST_P(CallbackDispatch, OrderAndChangesDuringDispatch)
{
    DispatchCase const c = GetParam();
    MStlBase mesh;
    Recorder r[4] = {Recorder(&mesh), Recorder(&mesh), Recorder(&mesh), Recorder(&mesh)};
    for (int i = 0; i < 3; ++i)
        r[i]._EnableEvent(STL_EVENT_POINT_ADDED);
    std::vector<int> order;
    for (int i = 0; i < 4; ++i)
        r[i].m_action = [&, i](Recorder& self, MStlCallBackEventID) {
            order.push_back(i);
            // The event is stored before m_action runs, so a size of 1 means the actor's first
            // event.
            if (i == c.actor && self.m_events.size() == 1)
            {
                if (c.disableSelf)
                    self._DisableEvent(STL_EVENT_POINT_ADDED);
                if (c.enableLate)
                    r[3]._EnableEvent(STL_EVENT_POINT_ADDED);
            }
        };
    mesh.GetPointList().AddPoint(0, 0, 0, false);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(static_cast<int>(r[i].m_events.size()), c.expected[i]) << c.what << " listener " << i;
}

// In the second row listener 0 disables itself and listener 1 is passed over; in the third nobody
// follows listener 2, so nothing is lost. In the last, listener 3 joins during the dispatch and is
// still reached.
INSTANTIATE_TEST_SUITE_P(
    Rules, CallbackDispatch,
    ::testing::Values(DispatchCase{"plain order", 0, false, false, {1, 1, 1, 0}},
                      DispatchCase{"self-disable skips the next", 0, true, false, {1, 0, 1, 0}},
                      DispatchCase{"last disables itself", 2, true, false, {1, 1, 1, 0}},
                      DispatchCase{"late listener is called", 1, false, true, {1, 1, 1, 1}}));

TEST(Callbacks, InitialiseSameMeshKeepsEventsOtherMeshStartsEmpty)
{
    MStlBase a, b;
    Recorder r(&a);
    r._EnableEvent(STL_EVENT_POINT_ADDED);
    r._Initialise(&a);
    EXPECT_TRUE(r._IsEventEnabled(STL_EVENT_POINT_ADDED));
    // Moving to another mesh has to unregister r from a, and the enabled events do not come along.
    r._Initialise(&b);
    EXPECT_EQ(a._GetCallbacks()._GetNumCallbacks(STL_EVENT_POINT_ADDED), 0u);
    EXPECT_FALSE(r._IsEventEnabled(STL_EVENT_POINT_ADDED));
    EXPECT_EQ(r._GetStl(), &b);
}

TEST(Callbacks, UnusedEventsCanBeEnabled)
{
    MStlBase mesh;
    Recorder r(&mesh);
    r._EnableEvent(STL_EVENT_UNUSED_15);
    r._EnableEvent(STL_EVENT_UNUSED_16);
    mesh.GetPointList().AddPoint(0, 0, 0, false);
    EXPECT_TRUE(r.m_events.empty());
}

TEST(Callbacks, RegistryRecordsGoWithTheLastHandle)
{
    auto& registry = MMapRegisteredObjects<MRegisteredID<MStlBase>, MStlBase>::GetObjectMap();
    // The registry is shared, so later counts are compared with this one, not with zero.
    std::size_t const before = registry.GetNumRecords();
    auto r = std::make_unique<Recorder>();
    {
        MStlBase mesh;
        r->_Initialise(&mesh);
        EXPECT_EQ(registry.GetNumRecords(), before + 1);
    }
    EXPECT_EQ(registry.GetNumRecords(), before + 1); // the handle keeps the record
    r.reset();
    EXPECT_EQ(registry.GetNumRecords(), before);
}
