// Slot numbers of the handle family's dependency types.
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/wrappers/DependencySlots.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

using namespace TrevMesh::StlBase::Handle;

namespace
{

// The order of the types is fixed, so two results can be compared element by element, whichever
// mesh or thread they come from.
std::vector<unsigned long> AllSlots(MStlBase const* mesh)
{
    using namespace Dependency;
    return {GetDepTypeIndex<StlBitMaskProperties>(mesh),
            GetDepTypeIndex<StlMarkedProperties>(mesh),
            GetDepTypeIndex<StlCallbacks>(mesh),
            GetDepTypeIndex<MarkedCallbacks>(mesh),
            GetDepTypeIndex<StlEdges>(mesh),
            GetDepTypeIndex<MarkedEdges>(mesh),
            GetDepTypeIndex<FeatureCallbacks>(mesh),
            GetDepTypeIndex<FeatureEdges>(mesh),
            GetDepTypeIndex<SurfaceCallbacks>(mesh),
            GetDepTypeIndex<SurfaceEdges>(mesh)};
}

} // namespace

TEST(DependencySlots, EveryTypeHasItsOwnSlotForEveryMesh)
{
    MStlBase one, two;
    std::vector<unsigned long> const slots = AllSlots(&one);
    // A set drops duplicates, so ten remaining entries mean that no two types share a number.
    EXPECT_EQ(10u, std::set<unsigned long>(slots.begin(), slots.end()).size());
    EXPECT_EQ(slots, AllSlots(&two));
    EXPECT_EQ(slots, AllSlots(nullptr));

    // A slot is a place in each mesh's own table: the mesh library stores an object of any type there.
    struct Attached : IStlDependency
    {
        using IStlDependency::IStlDependency;
    };
    unsigned long const slot = GetDepTypeIndex<Dependency::StlEdges>(&one);
    // Passing true makes the object when the slot is empty, while false only looks. The same slot
    // number on the second mesh still finds nothing, so numbers are shared but stored objects are
    // not.
    ASSERT_NE(nullptr, one.GetDependencies().GetStlDependency<Attached>(slot, true));
    EXPECT_EQ(nullptr, two.GetDependencies().GetStlDependency<Attached>(slot, false));
}

TEST(DependencySlots, ThreadsAskingAtOnceGetTheSameNumbers)
{
    // Sized up front and not resized afterwards, so the references captured by the threads stay
    // valid. Each thread writes its own element, which needs no lock.
    std::vector<std::vector<unsigned long>> seen(8);
    std::vector<std::thread> threads;
    for (auto& s : seen)
        threads.emplace_back([&s] { s = AllSlots(nullptr); });
    // The results may be read only after the joins, when the writes are complete.
    for (auto& t : threads)
        t.join();
    for (auto const& s : seen)
        EXPECT_EQ(seen.front(), s);
}
