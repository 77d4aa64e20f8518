/*
 * Pins down who owns the mesh and the slice stack of a Shape, using meshes that report their
 * destruction and weak pointers that expire. Raw and shared setters, the Init calls and assignment
 * are each checked for what they delete, keep or merely borrow. Further tests cover closedness and
 * extremes, the position hook of an instance and the list of instances. The last ones exercise the
 * process-wide StlFileIO slot, which they leave empty or fill for a limited scope, since other
 * tests share it.
 */
#include "AssembliesTestSupport.h"

#include "am/assemblies/Shape.h"
#include "am/assemblies/StlFileIO.h"
#include "slices/slicedata/M2DSliceLayers.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlGraph.h"

#include <atomic>
#include <boost/weak_ptr.hpp>
#include <stdexcept>
#include <thread>

using namespace TrevAM;
using namespace AssembliesTest;

namespace
{

// Tells whether a mesh was destroyed (through its destructor event).
class DestroyWatch : public MStlBase
{
public:
    // The flag is written from the destructor, so the bool must outlive the mesh; the tests
    // declare it first for that reason.
    explicit DestroyWatch(bool* destroyed) : m_destroyed(destroyed) {}
    ~DestroyWatch() override { *m_destroyed = true; }

private:
    bool* m_destroyed;
};

// Counts the calls of the position hook, so a test can tell a change that notifies from one that
// does not.
class CountingInstance : public ShapeInstance
{
public:
    using ShapeInstance::ShapeInstance;
    int changes = 0;

protected:
    void _OnPositionChanged() override { ++changes; }
};

} // namespace

// Both ownership flags are true although nothing is held, and a shape with no data counts as
// closed, since it has no open edge or contour.
TEST(Shape, EmptyShapeHasDefaultsAndNoData)
{
    Shape shape(false, false);
    EXPECT_EQ(shape.GetStl(), nullptr);
    EXPECT_EQ(shape.GetSliceStack(), nullptr);
    EXPECT_TRUE(shape.GetOwnsStl());
    EXPECT_TRUE(shape.GetOwnsSliceStack());
    EXPECT_TRUE(shape.GetProperties().IsSupposedSolid);
    EXPECT_FALSE(shape.GetProperties().Unify);
    EXPECT_EQ(shape.GetProperties().Thickness, 0);
    EXPECT_EQ(shape.GetProperties().OverlapOffset2D, 0);
    EXPECT_FALSE(shape.GetHasParentShape());
    EXPECT_FALSE(shape.HasData());
    EXPECT_FALSE(shape.HasNonEmptyData());
    EXPECT_TRUE(shape.GetIsClosed());
}

// InitStl makes sure the shape has a mesh of its own. One it already owns stays, while a borrowed
// one is let go without being deleted, and the parent flag is cleared along with it.
TEST(Shape, InitStlKeepsAnOwnedMeshAndReplacesABorrowedOneWithoutDeletingIt)
{
    Shape owning(true, false);
    MStlBase* own = owning.GetStl();
    owning.InitStl();
    EXPECT_EQ(owning.GetStl(), own);

    bool destroyed = false;
    DestroyWatch borrowed(&destroyed);
    Shape borrowing(&borrowed, false);
    borrowing.SetHasParentShape(true);
    borrowing.InitStl();
    EXPECT_NE(borrowing.GetStl(), &borrowed);
    EXPECT_TRUE(borrowing.GetOwnsStl());
    EXPECT_FALSE(borrowing.GetHasParentShape());
    EXPECT_FALSE(destroyed);
}

TEST(Shape, SetStlNullDeletesTheOwnedMeshAndKeepsProperties)
{
    bool destroyed = false;
    Shape shape(new DestroyWatch(&destroyed), true);
    shape.GetPropertiesUpdate().Unify = true;
    shape.SetHasParentShape(true);
    // Passing null removes the mesh but leaves the parent flag alone, whereas a real mesh clears
    // it.
    shape.SetStl(nullptr, false);
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(shape.GetProperties().Unify);
    EXPECT_TRUE(shape.GetHasParentShape());
}

// Setting the held mesh again must not delete it first, or the shape would be left with a dangling
// pointer. Only the ownership flag follows the call.
TEST(Shape, SetStlWithTheHeldMeshKeepsItAndOnlyChangesOwnership)
{
    bool destroyed = false;
    auto* mesh = new DestroyWatch(&destroyed);
    {
        Shape shape(mesh, true);
        shape.SetStl(mesh, true);
        EXPECT_FALSE(destroyed);
        EXPECT_EQ(shape.GetStl(), mesh);
        // Ownership goes back to the test, so the end of the block leaves the mesh alive and the
        // delete below is needed.
        shape.SetStl(mesh, false);
        EXPECT_FALSE(shape.GetOwnsStl());
    }
    EXPECT_FALSE(destroyed);
    delete mesh;
    EXPECT_TRUE(destroyed);
}

TEST(Shape, SharedMeshStaysReferencedUntilReplacedByAnotherSharedOne)
{
    bool destroyed = false;
    Shape shape(false, false);
    {
        // The block drops the test's own reference, so afterwards the shape alone keeps the mesh
        // alive.
        boost::shared_ptr<MStlBase> shared(new DestroyWatch(&destroyed));
        shape.SetStl(shared);
    }
    EXPECT_FALSE(shape.GetOwnsStl());
    shape.SetStl(new MStlBase(), true);
    EXPECT_FALSE(destroyed) << "a raw mesh does not release the shared pointer";
    // The held shared mesh is never taken as owned: that would delete it twice.
    MStlBase* held = shape.GetStl();
    // A second shared mesh replaces the kept pointer, which was the last reference to the first
    // one, so that is destroyed now and not when the raw mesh was set.
    shape.SetStl(boost::shared_ptr<MStlBase>(new MStlBase()));
    EXPECT_TRUE(destroyed);
    // Asks for ownership of a mesh that the shared pointer already manages. The shape declines,
    // because deleting it as well would free it twice.
    shape.SetStl(shape.GetStl(), true);
    EXPECT_FALSE(shape.GetOwnsStl());
    (void)held;
}

TEST(Shape, SetStlTakesTheSupposedSolidFlagAndClearsTheParentFlag)
{
    auto* mesh = new MStlBase();
    // A new shape is supposed solid, so false on the mesh shows that the flag was taken over.
    mesh->GetProperties().SetIsSupposedSolid(false);
    Shape shape(false, false);
    shape.SetHasParentShape(true);
    shape.SetStl(mesh, true);
    EXPECT_FALSE(shape.GetIsSupposedSolid());
    EXPECT_FALSE(shape.GetHasParentShape());

    // So do the constructor with a mesh and the shared setter.
    MStlBase open;
    open.GetProperties().SetIsSupposedSolid(false);
    EXPECT_FALSE(Shape(&open, false).GetIsSupposedSolid());
    boost::shared_ptr<MStlBase> shared(new MStlBase());
    shared->GetProperties().SetIsSupposedSolid(false);
    Shape fromShared(false, false);
    fromShared.SetHasParentShape(true);
    fromShared.SetStl(shared);
    EXPECT_FALSE(fromShared.GetIsSupposedSolid());
    EXPECT_FALSE(fromShared.GetHasParentShape());
}

// An empty graph is enough to count as data, and so is a bare slice position. A shape that holds a
// mesh and a stack, both empty, has none.
TEST(Shape, NonEmptyDataComesFromSurfacesGraphsOrSlices)
{
    Shape withGraph(true, false);
    withGraph.GetStl()->GetGraphsFeature()->AddNewGraph();
    EXPECT_TRUE(withGraph.HasNonEmptyData());

    Shape withSlice(true, true);
    EXPECT_FALSE(withSlice.HasNonEmptyData());
    withSlice.GetSliceStack()->AddSlicePosition(1000);
    EXPECT_TRUE(withSlice.HasNonEmptyData());

    Shape withSurface(true, false);
    AddTetrahedron(*withSurface.GetStl(), 0);
    EXPECT_TRUE(withSurface.HasNonEmptyData());
}

TEST(Shape, AnOpenEdgeMakesTheShapeOpenEvenWithAClosedStack)
{
    Shape shape(true, true);
    shape.GetSliceStack()->AddSlicePosition(1000);
    long const a[3] = {0, 0, 0}, b[3] = {10000, 0, 0}, c[3] = {0, 10000, 0};
    // C++ does not fix the order in which the three AddPoint calls run, so the point numbers may
    // differ between compilers. The result does not: a lone triangle has three edges with no
    // neighbour.
    shape.GetStl()->AddTriangle(shape.GetStl()->AddPoint(a, false), shape.GetStl()->AddPoint(b, false),
                                shape.GetStl()->AddPoint(c, false), nullptr);
    EXPECT_FALSE(shape.GetIsClosed());

    Shape closed(true, false);
    // Four triangles have twelve sides, which pair up into six edges, so no edge is left open.
    AddTetrahedron(*closed.GetStl(), 0);
    EXPECT_TRUE(closed.GetIsClosed());
}

// Without an open edge of the mesh, the slice stack decides: a layer with an open contour makes the shape
// open, with or without a closed mesh.
TEST(Shape, WithoutAnOpenMeshEdgeTheSliceStackDecidesClosedness)
{
    // Covers all four combinations. The tetrahedron is closed, so in each of them the contour
    // decides the result.
    for (bool withMesh : {false, true})
        for (bool openContour : {false, true})
        {
            Shape shape(withMesh, true);
            if (withMesh)
                AddTetrahedron(*shape.GetStl(), 0);
            M2DSlice& slice = *shape.GetSliceStack()->AddSlicePosition(1000);
            {
                // The inner block ends the life of the border handle before closedness is asked
                // for.
                auto border = slice.GetBorderUpdate();
                M2DSliceContour* contour = border->AddNewContour();
                for (auto const& [x, y] : {std::pair<long, long>{0, 0}, {10000, 0}, {10000, 10000}})
                    contour->AppendPoint(x, y);
                contour->SetClosed(!openContour);
            }
            EXPECT_EQ(shape.GetIsClosed(), !openContour) << withMesh << openContour;
        }
}

// A slice stack given under shared ownership is never owned; a raw stack set later does not release it,
// another shared stack does.
TEST(Shape, ASharedSliceStackStaysReferencedUntilReplacedByAnotherSharedOne)
{
    Shape shape(false, false);
    // A weak pointer observes the stack without keeping it alive, so expired() tells exactly when
    // the last shared reference went.
    boost::weak_ptr<M2DSliceStack> watch;
    {
        boost::shared_ptr<M2DSliceStack> shared(new M2DSliceStack());
        watch = shared;
        shape.SetSliceStack(shared);
    }
    EXPECT_EQ(shape.GetSliceStack(), watch.lock().get());
    EXPECT_FALSE(shape.GetOwnsSliceStack());
    shape.SetSliceStack(shape.GetSliceStack(), true);
    EXPECT_FALSE(shape.GetOwnsSliceStack()) << "the shared stack is never taken as owned";
    // The owned raw stack becomes the current one, but the shape still keeps its earlier shared
    // pointer until another shared stack takes its place.
    shape.SetSliceStack(new M2DSliceStack(), true);
    EXPECT_TRUE(shape.GetOwnsSliceStack());
    EXPECT_FALSE(watch.expired()) << "a raw stack does not release the shared pointer";
    shape.SetSliceStack(boost::shared_ptr<M2DSliceStack>(new M2DSliceStack()));
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(shape.GetOwnsSliceStack());
}

TEST(Shape, ExtremesOfTheMeshAndNoneWithoutAMesh)
{
    Shape shape(true, false);
    AddTetrahedron(*shape.GetStl(), 5000);
    std::int64_t e[6] = {};
    ASSERT_TRUE(shape.GetExtremes(e[0], e[1], e[2], e[3], e[4], e[5]));
    // The values come as minimum and maximum per axis, x first. The offset of 5000 moves only x,
    // which gives 5000 to 15000 next to 0 to 10000 for y and z.
    EXPECT_EQ(std::vector<std::int64_t>(e, e + 6),
              (std::vector<std::int64_t>{5000, 15000, 0, 10000, 0, 10000}));

    Shape empty(false, false);
    // Filled with distinct values to show that a failed call leaves the first output untouched.
    std::int64_t f[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(empty.GetExtremes(f[0], f[1], f[2], f[3], f[4], f[5]));
    EXPECT_EQ(f[0], 1);
}

TEST(Shape, AssignmentCopiesTheParentFlagAndANewStackIsOwned)
{
    Shape source(false, false);
    source.SetHasParentShape(true);
    Shape target(false, false);
    target = source;
    EXPECT_TRUE(target.GetHasParentShape());

    M2DSliceStack borrowed;
    Shape stacked(false, false);
    stacked.SetSliceStack(&borrowed, false);
    EXPECT_FALSE(stacked.GetOwnsSliceStack());
    // Works like InitStl: a borrowed stack is replaced by a new one that the shape owns.
    stacked.InitSliceStack();
    EXPECT_NE(stacked.GetSliceStack(), &borrowed);
    EXPECT_TRUE(stacked.GetOwnsSliceStack());
}

// An owned mesh is copied into a separate object, so the two shapes can be changed and destroyed
// independently. A borrowed mesh is neither copied nor shared, and the target is left without one.
TEST(Shape, AssignmentCopiesAnOwnedMeshButNotABorrowedOne)
{
    Shape source(true, false);
    AddTetrahedron(*source.GetStl(), 0);
    source.GetPropertiesUpdate().Thickness = 42;
    Shape copy(false, false);
    copy = source;
    ASSERT_NE(copy.GetStl(), nullptr);
    EXPECT_NE(copy.GetStl(), source.GetStl());
    EXPECT_EQ(copy.GetStl()->GetProperties().GetNumTriangles(), 4u);
    EXPECT_EQ(copy.GetProperties().Thickness, 42);

    MStlBase borrowed;
    Shape borrowing(&borrowed, false);
    Shape target(false, false);
    target = borrowing;
    EXPECT_EQ(target.GetStl(), nullptr);
}

TEST(ShapeInstance, PositionChangesAndTheHook)
{
    Shape shape(false, false);
    CountingInstance instance(&shape);
    MMTransformMatrix translation;
    translation.MakeTranslation(MMPoint3d<double>(10.0, 0.0, 0.0));
    // Setting the position directly does not call the hook, while Translate does so even when it
    // moves by nothing.
    instance.SetPosition(translation);
    EXPECT_EQ(instance.changes, 0);
    instance.Translate(0, 0, 0);
    EXPECT_EQ(instance.changes, 1);

    CountingInstance inverse(&shape);
    // With true the inverse is applied, so a shift of +10 in x becomes -10, and the matrix that
    // was passed in keeps its value.
    inverse.TransForm(&translation, true);
    EXPECT_EQ(inverse.changes, 1);
    EXPECT_DOUBLE_EQ(inverse.GetPosition().GetElement(0, 3, false), -10.0);
    EXPECT_DOUBLE_EQ(translation.GetElement(0, 3, false), 10.0) << "the given matrix is not changed";

    CountingInstance moved(&shape);
    moved.Translate(5, 6, 7);
    // One instance is shifted by (5, 6, 7) and the other by (-10, 0, 0); the rest of their
    // matrices is the same.
    EXPECT_TRUE(moved.HasSameOrientationAs(inverse)) << "translations are ignored";
    MMTransformMatrix scale;
    scale.MakeScale1D(2.0);
    moved.TransForm(&scale, false);
    EXPECT_FALSE(moved.HasSameOrientationAs(inverse));

    // A quarter turn is not symmetric: the same turn matches element by element, the opposite one not.
    MMTransformMatrix quarter, back;
    // The opposite quarter turns are transposes of each other: their diagonals agree and only the
    // signs of the sine terms differ. A comparison that mixed up rows and columns would get these
    // pairs wrong.
    quarter.MakeRotationXYZ(0.0, 0.0, M_PI / 2);
    back.MakeRotationXYZ(0.0, 0.0, -M_PI / 2);
    CountingInstance turned(&shape), turnedToo(&shape), turnedBack(&shape);
    turned.TransForm(&quarter, false);
    turnedToo.TransForm(&quarter, false);
    turnedToo.Translate(1, 2, 3);
    turnedBack.TransForm(&back, false);
    EXPECT_TRUE(turned.HasSameOrientationAs(turnedToo));
    EXPECT_FALSE(turned.HasSameOrientationAs(turnedBack));
}

TEST(ShapeInstances, StartsWithOneInstanceAndRemovesOnlyItsOwn)
{
    Shape shape(false, false);
    ShapeInstances list(&shape);
    ASSERT_EQ(list.GetNumShapeInstances(), 1u);
    EXPECT_EQ(list.GetShapeInstances().front()->GetShape(), &shape);
    ShapeInstances other(&shape);
    // The instance of the other list refers to the same shape but is a different object. Removal
    // goes by the instance itself, so nothing happens here.
    list.RemoveShapeInstance(*other.GetShapeInstances().front());
    EXPECT_EQ(list.GetNumShapeInstances(), 1u);
    auto shared = std::make_shared<Shape>(false, false);
    ShapeInstance* second = list.AddShapeInstance(shared);
    EXPECT_EQ(second->GetShape(), shared.get());
    list.RemoveShapeInstance(*second);
    EXPECT_EQ(list.GetNumShapeInstances(), 1u);
    list.Clear();
    EXPECT_EQ(list.GetNumShapeInstances(), 0u);
}

TEST(StlFileIO, ThrowsWithoutAnImplementationAndForwardsWithOne)
{
    // The slot is static and may hold what an earlier test attached, so it is emptied first to get
    // the throwing case.
    StlFileIO::SetFileIO(nullptr);
    MStlBase mesh;
    MFileMemory file;
    file.OPEN_WRITE(0, nullptr);
    // Caught by hand because the message is checked as well as the type.
    try
    {
        StlFileIO::SaveStl(mesh, file);
        FAIL() << "no exception";
    }
    catch (std::logic_error const& error)
    {
        EXPECT_STREQ(error.what(), "No stl file_io system attached.");
    }
    InstalledStlFileIO installed;
    AddTetrahedron(mesh, 0);
    EXPECT_TRUE(StlFileIO::SaveStl(mesh, file));
    // Opens the memory file for reading from the start, after the write has left it at its end.
    file.OPEN_READ(0, nullptr);
    MStlBase back;
    EXPECT_TRUE(StlFileIO::LoadStl(back, file));
    EXPECT_EQ(back.GetProperties().GetNumTriangles(), 4u);
}

// One thread saves in a loop while another attaches and detaches implementations. A call may find
// the slot filled or empty, and both are fine; what is tested is that swapping in the middle of a
// call does no harm.
TEST(StlFileIO, SlotCanBeReplacedWhileOtherThreadsUseIt)
{
    std::atomic<bool> stop{false};
    std::atomic<int> calls{0};
    std::thread user([&] {
        MStlBase mesh;
        while (!stop)
        {
            MFileMemory file;
            file.OPEN_WRITE(0, nullptr);
            try
            {
                StlFileIO::SaveStl(mesh, file);
            }
            catch (std::logic_error const&)
            {
            }
            // Counts failed calls too, so the wait below ends even if the slot stays empty.
            ++calls;
        }
    });
    // Even rounds attach a new implementation and odd ones detach it; the last round, i = 199,
    // leaves the slot empty.
    for (int i = 0; i < 200; ++i)
        StlFileIO::SetFileIO(i % 2 == 0 ? std::make_shared<NativeStlFileIO>() : nullptr);
    // The 200 swaps may be over before the thread has started. Waiting for ten calls makes sure
    // that it ran at all.
    while (calls < 10)
        std::this_thread::yield();
    stop = true;
    // The thread uses stop and calls by reference, so it must end before they go out of scope.
    user.join();
    StlFileIO::SetFileIO(nullptr);
}
