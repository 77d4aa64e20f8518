/*
 * Checks how handles, records and objects live and die in the per-type object registries. A handle
 * made from a pointer shares the object's record with its other handles; the record carries the
 * identifier and outlasts the object for as long as a handle holds it. The tests drop handles and
 * objects in different orders, then give objects chosen identifiers, and last let a mesh destroy
 * registered objects itself. Local objects are unregistered before they go out of scope.
 */
#include "TopologyTestSupport.h"

#include "triangles/data/mesh/MRegisteredObjects.h"

namespace
{
// Types of their own so that each test starts from a fresh registry.
struct Thing
{
    int m_value = 0;
};
struct Kept
{
};
struct Swapped
{
};
struct GivenAway
{
};
using ThingRegistry = MMapRegisteredObjects<MRegisteredID<Thing>, Thing>;
using ThingHandle = MRegisteredHandle<MRegisteredID<Thing>, Thing>;
} // namespace

TEST(Registry, DetachedHandlesAreNeitherValidNorRemoved)
{
    ThingHandle a;
    ThingHandle b(static_cast<Thing*>(nullptr));
    EXPECT_FALSE(a.IsValid());
    EXPECT_FALSE(a.IsRemoved());
    EXPECT_EQ(a.GetObject(), nullptr);
    EXPECT_EQ(a.GetID().m_value, 0u);
    EXPECT_TRUE(a == b);
}

TEST(Registry, HandlesShareRecordsAndSurviveTheirObject)
{
    auto& registry = ThingRegistry::GetObjectMap();
    // Thing is shared by several tests, so records are counted against this starting value and not
    // against zero.
    std::size_t const before = registry.GetNumRecords();
    auto thing = std::make_unique<Thing>();
    ThingHandle first(thing.get());
    ThingHandle second(thing.get());
    ThingHandle copy(first);
    EXPECT_TRUE(first == second);
    EXPECT_TRUE(copy == first);
    EXPECT_EQ(first.GetID().m_value, second.GetID().m_value);
    EXPECT_GT(first.GetID().m_value, 0u);
    std::uint64_t const id = first.GetID().m_value;
    registry.UnregisterObject(thing.get());
    // The object goes while three handles still hold its record: they now report a null object but
    // keep the identifier.
    thing.reset();
    EXPECT_TRUE(first.IsRemoved());
    EXPECT_EQ(first.GetObject(), nullptr);
    EXPECT_EQ(first.GetID().m_value, id);
    EXPECT_EQ(registry.GetNumRecords(), before + 1);
    first = ThingHandle();
    second = ThingHandle();
    copy = ThingHandle();
    EXPECT_EQ(registry.GetNumRecords(), before); // the last handle took the record away
}

TEST(Registry, DroppingTheLastHandleReleasesALivingObject)
{
    auto& registry = ThingRegistry::GetObjectMap();
    Thing thing;
    std::uint64_t id = 0;
    {
        ThingHandle h(&thing);
        id = h.GetID().m_value;
        EXPECT_NE(registry.GetMapObject(&thing), nullptr);
    }
    EXPECT_EQ(registry.GetMapObject(&thing), nullptr);
    ThingHandle again(&thing);
    // The first record went with h, so the object is registered anew and gets a later identifier,
    // not its old one.
    EXPECT_GT(again.GetID().m_value, id);
    registry.UnregisterObject(&thing);
}

TEST(Registry, RegistryWithoutReleaseKeepsRecordsOfLivingObjects)
{
    using Registry = MMapRegisteredObjects<MRegisteredID<Kept>, Kept>;
    auto& registry = Registry::GetObjectMap();
    // With the flag off, dropping the last handle leaves the record in place, so kept must be
    // taken out by hand below. The setting stays with the registry of Kept, a type used by this
    // test alone.
    registry.SetReleaseFlag(false);
    Kept kept;
    std::uint64_t id = 0;
    {
        MRegisteredHandle<MRegisteredID<Kept>, Kept> h(&kept);
        id = h.GetID().m_value;
    }
    EXPECT_EQ(id, 1u); // the first identifier of a registry is 1
    ASSERT_NE(registry.GetMapObject(&kept), nullptr);
    EXPECT_EQ(registry.GetMapObject(&kept)->m_id.m_value, id);
    registry.UnregisterObject(&kept);
    EXPECT_EQ(registry.GetMapObject(&kept), nullptr);
}

TEST(Registry, RegisterWithIdSwapsInheritsAndIsSkippedLater)
{
    using Registry = MMapRegisteredObjects<MRegisteredID<Swapped>, Swapped>;
    using Handle = MRegisteredHandle<MRegisteredID<Swapped>, Swapped>;
    auto& registry = Registry::GetObjectMap();
    // Empty structs are enough here: objects of the same type that live at the same time have
    // different addresses.
    Swapped a, b;
    Handle ha(&a), hb(&b);
    std::uint64_t const ida = ha.GetID().m_value, idb = hb.GetID().m_value;
    // Same identifier: nothing changes.
    EXPECT_TRUE(registry.RegisterObjectWithID(&a, MRegisteredID<Swapped>(ida)));
    EXPECT_EQ(ha.GetID().m_value, ida);
    // Identifier of another living object: the two exchange.
    registry.RegisterObjectWithID(&a, MRegisteredID<Swapped>(idb));
    EXPECT_EQ(ha.GetID().m_value, idb);
    EXPECT_EQ(hb.GetID().m_value, ida);
    EXPECT_EQ(ha.GetObject(), &a);
    // Identifier of a removed object: the object inherits that record and its handles.
    auto c = std::make_unique<Swapped>();
    Handle hc(c.get());
    std::uint64_t const idc = hc.GetID().m_value;
    registry.UnregisterObject(c.get());
    c.reset();
    ASSERT_TRUE(hc.IsRemoved());
    Swapped d;
    Handle hd(&d);
    // d already has a record of its own through hd. Taking over idc joins the two, so hd and hc
    // both lead to d and compare equal.
    registry.RegisterObjectWithID(&d, MRegisteredID<Swapped>(idc));
    EXPECT_EQ(hc.GetObject(), &d);
    EXPECT_EQ(hd.GetObject(), &d);
    EXPECT_TRUE(hc == hd);
    // A given-away identifier ahead of the counter is never handed out twice.
    Swapped e, f;
    Handle he(&e);
    // If he holds 5, ahead is 6, the number the counter would give next, so f has to get another
    // one.
    std::uint64_t const ahead = he.GetID().m_value + 1;
    registry.RegisterObjectWithID(&e, MRegisteredID<Swapped>(ahead));
    Handle hf(&f);
    EXPECT_NE(hf.GetID().m_value, ahead);
    for (Swapped* s : {&a, &b, &d, &e, &f})
        registry.UnregisterObject(s);
}

// Several given-away identifiers in a row ahead of the counter are all skipped.
TEST(Registry, RegisterSkipsEveryGivenAwayIdentifierInARow)
{
    using Registry = MMapRegisteredObjects<MRegisteredID<GivenAway>, GivenAway>;
    using Handle = MRegisteredHandle<MRegisteredID<GivenAway>, GivenAway>;
    auto& registry = Registry::GetObjectMap();
    GivenAway a, b, c;
    Handle ha(&a), hb(&b);
    // With a at 1 and b at 2, next is 3: a moves to 3, b to 4, and c must pass over both to get 5.
    std::uint64_t const next = hb.GetID().m_value + 1;
    registry.RegisterObjectWithID(&a, MRegisteredID<GivenAway>(next));
    registry.RegisterObjectWithID(&b, MRegisteredID<GivenAway>(next + 1));
    ASSERT_EQ(ha.GetID().m_value, next);
    ASSERT_EQ(hb.GetID().m_value, next + 1);
    Handle hc(&c);
    EXPECT_EQ(hc.GetID().m_value, next + 2);
    EXPECT_EQ(hc.GetObject(), &c);
    for (GivenAway* r : {&a, &b, &c})
        registry.UnregisterObject(r);
}

TEST(Registry, MeshObjectsUnregisterInTheirDestructors)
{
    using SurfaceHandle = MRegisteredHandle<MRegisteredID<MStlSurface>, MStlSurface>;
    using FeatureHandle = MRegisteredHandle<MRegisteredID<MStlFeature>, MStlFeature>;
    // The handles are declared outside the block so that they outlive the mesh. Its destruction
    // alone turns them from valid to removed, with no call to UnregisterObject here.
    SurfaceHandle surface;
    FeatureHandle feature;
    {
        MStlBase mesh;
        surface = mesh.AddNewSurface();
        feature = mesh.GetMainFeature()->AddNewFeature();
        EXPECT_TRUE(surface.IsValid());
        EXPECT_TRUE(feature.IsValid());
    }
    EXPECT_TRUE(surface.IsRemoved());
    EXPECT_TRUE(feature.IsRemoved());
}
