/*
 * Tests the placement of part instances on a platform and how they follow the mesh they show. An
 * instance keeps its place in the world when its mesh is transformed, and leaves its platform when
 * the mesh is destroyed. A guard moves the mesh into world coordinates for a while and puts it
 * back when it stops. The tests compare integer boxes and points before and after such steps, so
 * rounding matters where rotations or fractional moves are involved. The fixture supplies a box
 * mesh and an empty platform.
 */
#include "QRXDatabaseTestSupport.h"

#include "am/common/objects/IDCard.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "am/qrxdatabase/UniquePartReference.h"
#include "math/mathcore/MMTransformMatrix.h"
#include "triangles/data/storage/MStlHybrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <string>
#include <vector>

using namespace TrevAM;

namespace
{

using Box = std::array<long, 6>; // xMin, yMin, zMin, xMax, yMax, zMax

// The last argument is false, so the result is the instance's box alone and the zeros it starts
// with do not count.
Box WorldBox(PartInstance const& instance, bool exact)
{
    Box b{};
    instance.CalculateBoundingBoxInWorld(b[0], b[1], b[2], b[3], b[4], b[5], exact, false);
    return b;
}

// A snapshot in the mesh's own point order, so two of them are equal just when each point is back
// at its old place.
std::vector<std::array<long, 3>> Points(MStlBase const& mesh)
{
    std::vector<std::array<long, 3>> out;
    for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
        out.push_back({(*it).GetX(), (*it).GetY(), (*it).GetZ()});
    return out;
}

MMTransformMatrix Moved(double x, double y, double z)
{
    MMTransformMatrix m;
    m.MakeTranslation(MMPoint3d<double>(x, y, z));
    return m;
}

class PartInstanceFixture : public testing::Test
{
protected:
    // A box from the origin with three different edge lengths, which makes swapped axes show up in
    // the results.
    void SetUp() override { QRXDatabaseTest::AddBox(*mesh, 0, 0, 0, 20000, 10000, 5000); }
    // Runs while the platform member still exists, so instances can leave it as the mesh goes. A
    // test that deletes the mesh itself must set the pointer to null.
    void TearDown() override { delete mesh; }

    MStlBase* mesh = new MStlBase();
    Platform platform;
};

} // namespace

TEST_F(PartInstanceFixture, TheWorldPlaceStaysWhenTheMeshMoves)
{
    PartInstance* instance = platform.AddPartInstance(mesh);
    instance->SetPosition(Moved(50000, 0, 0));
    Box const before = WorldBox(*instance, true);
    EXPECT_EQ(before, (Box{50000, 0, 0, 70000, 10000, 5000}));

    // The mesh moves by 10000 in x, so the placement has to drop from 50000 to 40000 for the world
    // box to stay the same.
    mesh->Translate(10000, 0, 0);
    EXPECT_EQ(WorldBox(*instance, true), before);

    MMTransformMatrix rotation;
    rotation.MakeRotationZYX(0, 0, 90);
    mesh->Transform(rotation);
    Box after = WorldBox(*instance, true);
    // Points are whole numbers and a rotation rounds them, so each side may differ by one.
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(after[i], before[i], 1) << i;

    mesh->InverseTransform(rotation);
    after = WorldBox(*instance, true);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(after[i], before[i], 1) << i;
}

TEST_F(PartInstanceFixture, DestroyingTheMeshRemovesEveryInstanceOfIt)
{
    auto part = std::make_shared<UniquePart>(mesh, false);
    platform.AddPartInstance(part, 2);
    MStlBase other;
    platform.AddPartInstance(&other);
    // From here on the instances alone hold the part, which itself merely borrows the mesh.
    part.reset();
    delete mesh;
    // Keeps TearDown from deleting the mesh a second time.
    mesh = nullptr;
    EXPECT_EQ(platform.GetNumPartInstances(), 1u);
    EXPECT_EQ(platform.GetPartInstanceList()[0]->GetStl(), &other);
}

TEST_F(PartInstanceFixture, AnInstanceGivenANewMeshInPlaceOfItsOwnedOneStaysAndFollowsIt)
{
    MStlBase* owned = new MStlBase();
    QRXDatabaseTest::AddBox(*owned, 0, 0, 0, 1000, 1000, 1000);
    PartInstance* instance = platform.AddPartInstance(std::make_shared<UniquePart>(owned, true));
    instance->SetPosition(Moved(50000, 0, 0));

    // The shape deletes the mesh it owned; the instance must not take that for its own end.
    MStlBase* replacement = new MStlBase();
    QRXDatabaseTest::AddBox(*replacement, 0, 0, 0, 20000, 10000, 5000);
    instance->SetStl(replacement, true);
    ASSERT_EQ(platform.GetNumPartInstances(), 1u);
    // The same object is still listed; the instance was not removed and made anew.
    ASSERT_EQ(platform.GetPartInstanceList()[0].get(), instance);
    EXPECT_EQ(instance->GetStl(), replacement);

    Box const before = WorldBox(*instance, true);
    // The placement of 50000 carries over to the new mesh: 0 to 20000 in x becomes 50000 to 70000.
    EXPECT_EQ(before, (Box{50000, 0, 0, 70000, 10000, 5000}));
    // The instance must now listen to the replacement, or this move would shift its world box.
    replacement->Translate(10000, 0, 0);
    EXPECT_EQ(WorldBox(*instance, true), before);
}

TEST_F(PartInstanceFixture, AssigningCopiesThePartAndPlaceButKeepsThePlatformAndTheMeshFollowed)
{
    PartInstance* source = platform.AddPartInstance(mesh);
    source->SetName("bracket");
    source->SetPosition(Moved(50000, 0, 0));
    source->GetQRXProperties()->SetProperty<std::string>("Tag", "source");
    // The instance borrows this mesh, so the test has to delete it.
    MStlBase* own = new MStlBase();
    QRXDatabaseTest::AddBox(*own, 0, 0, 0, 1000, 1000, 1000);
    Platform elsewhere;
    PartInstance* target = elsewhere.AddPartInstance(own);

    *target = *source;
    EXPECT_EQ(target->GetName(), "bracket");
    // The part is shared between the two instances, not duplicated.
    EXPECT_EQ(target->GetUniquePart(), source->GetUniquePart());
    EXPECT_EQ(target->GetStl(), mesh);
    EXPECT_EQ(WorldBox(*target, true), (Box{50000, 0, 0, 70000, 10000, 5000}));
    ASSERT_NE(target->GetQRXProperties()->GetProperty<std::string>("Tag"), nullptr);
    EXPECT_EQ(*target->GetQRXProperties()->GetProperty<std::string>("Tag"), "source");
    // The identity is taken over as well: both ID cards give the same global string.
    EXPECT_EQ(GetStringIDGlobal(*target->GetIDCard()), GetStringIDGlobal(*source->GetIDCard()));
    EXPECT_EQ(target->GetCopyIndex(), 1u) << "counted on its own platform";

    // It still follows the mesh it was made for: that mesh's end takes it off its platform.
    delete own;
    EXPECT_EQ(elsewhere.GetNumPartInstances(), 0u);
    EXPECT_EQ(platform.GetNumPartInstances(), 1u);
}

TEST_F(PartInstanceFixture, AMeshDestroyedInTheWorldStopsItsGuardFirst)
{
    MStlBase* held = new MStlBase();
    QRXDatabaseTest::AddBox(*held, 0, 0, 0, 1000, 1000, 1000);
    PartInstance* instance = platform.AddPartInstance(held);
    instance->SetPosition(Moved(1000, 0, 0));
    // With true the guard starts at once, because the placement is not the identity.
    PartInstanceTransformToWorld guard(instance, true);
    ASSERT_TRUE(guard.IsStarted());
    delete held;
    // The guard must let go of the destroyed mesh; otherwise its own destructor would try to move
    // it back.
    EXPECT_FALSE(guard.IsStarted());
    EXPECT_EQ(platform.GetNumPartInstances(), 0u);
}

TEST_F(PartInstanceFixture, AnInstanceRemovedWhileInTheWorldPutsItsMeshBack)
{
    PartInstance* instance = platform.AddPartInstance(mesh);
    instance->SetPosition(Moved(1000, 0, 0));
    // Taken before the guard starts, while the mesh is still in its own coordinates.
    auto const asRead = Points(*mesh);
    PartInstanceTransformToWorld guard(instance, true);
    ASSERT_TRUE(guard.IsStarted());
    // The mesh stands 1000 off at this moment. Removing the instance has to stop the guard, since
    // nothing else would undo the shift.
    platform.RemovePartInstance(instance);
    EXPECT_FALSE(guard.IsStarted());
    EXPECT_EQ(Points(*mesh), asRead);
}

TEST_F(PartInstanceFixture, CopyIndexCountsInstancesSharingTheMesh)
{
    MStlBase other;
    platform.AddPartInstance(mesh);
    platform.AddPartInstance(&other);
    PartInstance* third = platform.AddPartInstance(mesh);
    // Counting starts at one and skips the instance of the other mesh, so the third instance is
    // the second copy.
    EXPECT_EQ(third->GetCopyIndex(), 2u);
    Platform elsewhere;
    // This instance names a platform but is not in its list, which gives index zero.
    PartInstance stranger(std::make_shared<UniquePart>(mesh, false), &elsewhere);
    EXPECT_EQ(stranger.GetCopyIndex(), 0u);
}

TEST_F(PartInstanceFixture, ExtendingGivesTheUnionOfTwoInstances)
{
    PartInstance* a = platform.AddPartInstance(mesh);
    PartInstance* b = platform.AddPartInstance(mesh);
    b->SetPosition(Moved(0, 30000, 1000));
    // Each minimum lies above its maximum, so the box starts out empty and the first call yields
    // the box of a.
    Box box{1, 1, 1, 0, 0, 0};
    a->CalculateBoundingBoxInWorld(box[0], box[1], box[2], box[3], box[4], box[5], true, true);
    EXPECT_EQ(box, (Box{0, 0, 0, 20000, 10000, 5000}));
    // b covers 30000 to 40000 in y and 1000 to 6000 in z, so the union grows to 40000 and 6000.
    // The corner box serves as well as the exact one here, since b is not rotated.
    b->CalculateBoundingBoxInWorld(box[0], box[1], box[2], box[3], box[4], box[5], false, true);
    EXPECT_EQ(box, (Box{0, 0, 0, 20000, 40000, 6000}));
}

TEST_F(PartInstanceFixture, TheCornerBoxOfARotatedInstanceContainsTheExactOne)
{
    PartInstance* instance = platform.AddPartInstance(mesh);
    // Without a rotation both ways of computing the box must agree.
    EXPECT_EQ(WorldBox(*instance, true), WorldBox(*instance, false));
    instance->Rotate(0, 0, 45, MMPoint3dIntegerTypes<long>(10000, 5000, 0));
    Box const exact = WorldBox(*instance, true), corner = WorldBox(*instance, false);
    // The box's own corners are its points, so both agree here; a rotation keeps the centre in place.
    EXPECT_EQ(exact, corner);
    EXPECT_NEAR((exact[0] + exact[3]) / 2.0, 10000, 1);
    EXPECT_NEAR((exact[1] + exact[4]) / 2.0, 5000, 1);
    // Turned by 45 degrees, the box is about (20000 + 10000) * 0.7071 = 21213 deep instead of
    // 10000, which shows that the turn took place.
    EXPECT_GT(exact[4] - exact[1], 10000);
}

// The exact box walks the points of the storage the mesh is held in, whatever that is: a large part kept
// compact or on disk is placed with the same box as in the point list.
struct StorageRow
{
    // Also used as the suffix of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    char const* name;
    MStlHybrid::MState state;
};

class PartInstanceStorage : public PartInstanceFixture, public testing::WithParamInterface<StorageRow>
{
};

TEST_P(PartInstanceStorage, TheExactBoxIsTheSameInEveryStorage)
{
    PartInstance* instance = platform.AddPartInstance(mesh);
    MMTransformMatrix turned;
    turned.MakeRotationZYX(0, 0, 30);
    // Multiplying from the front makes the move happen after the rotation.
    turned.PreMultiply(Moved(40000, -5000, 2000));
    struct Placement
    {
        char const* what;
        MMTransformMatrix matrix;
    } const placements[] = {{"identity", MMTransformMatrix()}, {"translation", Moved(40000, -5000, 2000)},
                            {"rotation and translation", turned}};
    // These boxes are computed before the storage is switched and serve as the reference for it.
    std::vector<Box> expected;
    for (Placement const& p : placements)
    {
        instance->SetPosition(p.matrix);
        expected.push_back(WorldBox(*instance, true));
    }
    ASSERT_TRUE(mesh->GetHybrid().SwitchTo(GetParam().state)) << mesh->GetHybrid().GetLastError();
    // The switch must really have happened, or the comparison below would test the old storage
    // twice.
    ASSERT_EQ(mesh->GetHybrid().GetState(), GetParam().state);
    for (std::size_t i = 0; i < std::size(placements); ++i)
    {
        instance->SetPosition(placements[i].matrix);
        Box const box = WorldBox(*instance, true);
        EXPECT_EQ(box, expected[i]) << placements[i].what;
        // Rules out an empty or inverted box, which could be equal on both sides and still be
        // wrong.
        EXPECT_LT(box[0], box[3]) << placements[i].what;
    }
    // Extending a box by the instance in that storage.
    instance->SetPosition(Moved(40000, -5000, 2000));
    // The instance covers 40000 to 60000, -5000 to 5000 and 2000 to 7000. Joined with this box,
    // the low x and z stay 0 and the high sides come from the instance.
    Box joined{0, 0, 0, 1000, 1000, 1000};
    instance->CalculateBoundingBoxInWorld(joined[0], joined[1], joined[2], joined[3], joined[4], joined[5], true,
                                          true);
    EXPECT_EQ(joined, (Box{0, -5000, 0, 60000, 5000, 7000}));
}

INSTANTIATE_TEST_SUITE_P(Storages, PartInstanceStorage,
                         testing::Values(StorageRow{"Standard", MStlHybrid::Standard},
                                         StorageRow{"Compact", MStlHybrid::Compact},
                                         StorageRow{"OnDisk", MStlHybrid::OnDisk}),
                         [](testing::TestParamInfo<StorageRow> const& info) { return info.param.name; });

TEST_F(PartInstanceFixture, TheGuardMovesTheMeshIntoTheWorldAndBack)
{
    PartInstance* instance = platform.AddPartInstance(mesh);
    auto const asRead = Points(*mesh);
    {
        // An identity placement leaves nothing to move, so the guard does not start even though it
        // is asked to.
        PartInstanceTransformToWorld identity(instance, true);
        EXPECT_FALSE(identity.IsStarted());
        EXPECT_EQ(Points(*mesh), asRead);
    }
    instance->SetPosition(Moved(1000, 2000, 3000));
    {
        PartInstanceTransformToWorld guard(instance, true);
        EXPECT_TRUE(guard.IsStarted());
        EXPECT_EQ(instance->_GetActiveGuard(), &guard);
        // The stored extremes must be recomputed after the move; then the low x is 0 + 1000 and
        // the high z is 5000 + 3000.
        mesh->UpdateExtremes(true);
        EXPECT_EQ(mesh->GetXMin(), 1000);
        EXPECT_EQ(mesh->GetZMax(), 8000);
        // Stopping by hand ends the guard's work. Its destructor follows at the end of the block
        // and must not move the mesh a second time.
        guard.Stop();
        EXPECT_EQ(instance->_GetActiveGuard(), nullptr);
    }
    EXPECT_EQ(Points(*mesh), asRead);
    // Moving the mesh out and back was not taken for an edit of the part, so the placement is
    // unchanged.
    EXPECT_EQ(WorldBox(*instance, true), (Box{1000, 2000, 3000, 21000, 12000, 8000}));
}

TEST_F(PartInstanceFixture, AForcedGuardMovesTheMeshByTheInversePlacementOnStop)
{
    PartInstance* instance = platform.AddPartInstance(mesh);
    instance->SetPosition(Moved(1000, 0, 0));
    MMTransformMatrix const placement = instance->GetPosition();
    PartInstanceTransformToWorld guard(instance, false);
    // Marks the guard as started without moving the mesh. Stop still applies the inverse
    // placement, so the low x goes from 0 to -1000.
    guard.ForceStarted();
    guard.Stop();
    mesh->UpdateExtremes(true);
    EXPECT_EQ(mesh->GetXMin(), -1000);
    // While a guard is active the instance does not adjust its placement to the moves of the mesh.
    EXPECT_TRUE(instance->GetPosition()._Equal(placement));

    // After the guard the instance follows the mesh's transformations again.
    Box const world = WorldBox(*instance, true);
    MMTransformMatrix shift;
    shift.MakeTranslation(MMPoint3d<double>(5000, 0, 0));
    // The low x goes from -1000 to 4000, and the placement follows from 1000 to -4000, which keeps
    // the world box at 0.
    mesh->Transform(shift);
    EXPECT_EQ(WorldBox(*instance, true), world);

    // Destroying a forced guard does what stopping it does.
    {
        PartInstanceTransformToWorld scoped(instance, false);
        scoped.ForceStarted();
    }
    EXPECT_EQ(instance->_GetActiveGuard(), nullptr);
    mesh->UpdateExtremes(true);
    EXPECT_EQ(mesh->GetXMin(), 8000); // at 4000, moved back by the placement of -4000

    // A guard without an instance has nothing to start.
    PartInstanceTransformToWorld none(nullptr, true);
    // Forcing the start has no effect here, as there is neither an instance nor a mesh to move
    // back.
    none.ForceStarted(nullptr);
    EXPECT_FALSE(none.IsStarted());
}

TEST(PartInstance, WithoutAMeshNothingReadsThroughNull)
{
    Platform platform;
    // The part exists but holds no mesh, so the instance can be created and named and yet is not
    // valid.
    PartInstance* instance = platform.AddPartInstance(std::make_shared<UniquePart>(nullptr, false));
    instance->SetName("preview part");
    EXPECT_FALSE(instance->IsValid());
    EXPECT_EQ(instance->GetCopyIndex(), 0u);
    // Six different numbers, so that a write to any side of the box would be noticed.
    Box box{1, 2, 3, 4, 5, 6};
    instance->CalculateBoundingBoxInWorld(box[0], box[1], box[2], box[3], box[4], box[5], true, true);
    EXPECT_EQ(box, (Box{1, 2, 3, 4, 5, 6}));
    PartInstanceTransformToWorld guard(instance, true);
    guard.ForceStarted();
    EXPECT_FALSE(guard.IsStarted());
    EXPECT_EQ(instance->GetName(), "preview part");
}

TEST_F(PartInstanceFixture, ExactBoxIsTheBoxOfEveryMovedPoint)
{
    // Fractional and negative moves truncate toward zero point by point; a rotation takes the walk
    // over the points, a pure move the mesh's own box.
    MMTransformMatrix turned;
    turned.MakeRotationXYZ(0.0, 0.0, 0.3);
    turned.PostMultiply(Moved(-123.4, 56.7, 0.5));
    PartInstance* instance = platform.AddPartInstance(mesh);
    // The second move shows why each point is truncated by itself: with -0.5 in y, 10000 becomes
    // 9999.5 and then 9999, while truncating the move first would give zero and leave 10000.
    for (MMTransformMatrix const& position :
         {Moved(0, 0, 0), Moved(0.5, -0.5, 0.25), Moved(-20000.7, 3.3, -2500.9),
          Moved(-0.2, -10000.5, -5000.1), turned})
    {
        instance->SetPosition(position);
        // Starts with the largest minima and the smallest maxima, so the first point sets all six
        // sides.
        Box expected{LONG_MAX, LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN, LONG_MIN};
        for (auto const& p : Points(*mesh))
        {
            double const x = double(p[0]), y = double(p[1]), z = double(p[2]);
            // The conversion to long cuts toward zero: with the move of -0.2 the low x becomes 0,
            // not -1.
            long const moved[3] = {long(position.TransformX(x, y, z, false)),
                                   long(position.TransformY(x, y, z, false)),
                                   long(position.TransformZ(x, y, z, false))};
            for (int k = 0; k < 3; ++k)
            {
                expected[k] = std::min(expected[k], moved[k]);
                expected[3 + k] = std::max(expected[3 + k], moved[k]);
            }
        }
        EXPECT_EQ(WorldBox(*instance, true), expected);
    }
}

TEST_F(PartInstanceFixture, AnInstanceIsTypedTurnsAboutItsCentreAndDropsItsReferenceForAPartWithData)
{
    PartInstance* instance = platform.AddPartInstance(mesh);
    std::string const* type = instance->GetQRXProperties()->GetProperty<std::string>("ObjectType");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(*type, "TypePartInstance");

    // A turn about z and x together, about a centre: the placement is the turn moved to the centre.
    instance->Rotate(90.0f, 0.0f, 90.0f, MMPoint3dIntegerTypes<long>(1000, 2000, 3000));
    MMTransformMatrix expected;
    expected.MakeRotationZYX(90.0, 0.0, 90.0);
    // Builds the expected matrix in three steps, each put in front of the last: the centre goes to
    // the origin, the turn is made there, and the centre goes back.
    MMTransformMatrix moved = Moved(-1000, -2000, -3000);
    moved.PreMultiply(expected);
    moved.PreMultiply(Moved(1000, 2000, 3000));
    for (unsigned short row = 0; row < 4; ++row)
        for (unsigned short column = 0; column < 4; ++column)
            EXPECT_NEAR(instance->GetPosition().GetElement(row, column, false),
                        moved.GetElement(row, column, false), 1e-9)
                << row << " " << column;

    instance->SetUniquePartReference(std::make_shared<UniquePartReference>());
    // This part has no mesh, so the reference must stay.
    instance->SetUniquePart(std::make_shared<UniquePart>(nullptr, false));
    EXPECT_NE(instance->GetUniquePartReference(), nullptr) << "a part without data resolves nothing";
    // A part with a mesh supplies the data the reference stood for, and the reference is dropped.
    instance->SetUniquePart(std::make_shared<UniquePart>(mesh, false));
    EXPECT_EQ(instance->GetUniquePartReference(), nullptr);
}
