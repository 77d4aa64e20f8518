/*
 * Checks how the operation copies part instances from a source platform to a target platform and
 * decides which of them can share one unique part. Sharing depends on the placement of one
 * instance relative to another and on the options that allow z rotation, xy moves and z moves. A
 * shared instance keeps the remaining placement as its position, while an unshared one gets a new
 * unique part that takes over the placement and leaves the position at the identity. Most tests
 * set positions in the source, run Operate and then compare unique-part counts, positions, meshes
 * and names in the target.
 */
#include "QRXDatabaseTestSupport.h"

#include "am/common/objects/PositionMatrixProperty.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/qrxdatabase/OperationPlatformAdjustPartForSliceReuse.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "math/mathcore/MMTransformMatrix.h"
#include "triangles/data/mesh/MStlBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <utility>

using namespace TrevAM;
using QRXDatabaseTest::AddBox;

namespace
{
using Options = OperationPlatformAdjustPartForSliceReuse::Options;

// The product t * m turns first and moves second, so x, y and z are the final offset and are not
// rotated themselves. Angles are in degrees.
MMTransformMatrix Placement(double x, double y, double z, double rotX = 0, double rotZ = 0)
{
    MMTransformMatrix m;
    m.MakeRotationXYZ(rotX, 0, rotZ);
    MMTransformMatrix t;
    t.MakeTranslation(MMPoint3d<double>(x, y, z));
    return t * m;
}

// A unique part used by several instances is listed once, so two instances with a count of 1 means
// they share.
std::size_t NumUniqueParts(Platform const& platform)
{
    std::vector<std::shared_ptr<UniquePart const>> parts;
    platform.GetAllUniqueParts(parts);
    return parts.size();
}

// Compares element by element with an absolute tolerance of 1e-9. That is coarser than the 1e-10
// residues of the snapping test, which therefore compares its elements exactly.
bool SameMatrix(MMTransformMatrix const& a, MMTransformMatrix const& b)
{
    for (unsigned short r = 0; r < 4; ++r)
        for (unsigned short c = 0; c < 4; ++c)
            if (std::fabs(a.GetElement(r, c, false) - b.GetElement(r, c, false)) > 1e-9)
                return false;
    return true;
}

struct Scene
{
    Scene()
    {
        AddBox(mesh, 0, 0, 0, 10000, 20000, 5000);
        source.AddPartInstance(&mesh, 2);
        for (auto const& instance : source.GetPartInstanceList())
            instance->GetUniquePart()->SetName("P");
    }
    // Declared before the platforms because members are destroyed in reverse order: unique parts
    // may point at this mesh without owning it, so it has to outlive both platforms.
    MStlBase mesh;
    Platform source;
    Platform target;
};

struct ReuseCase
{
    char const* what;
    MMTransformMatrix second; // placement of the second instance; the first is at the identity
    Options options;
    bool shared;
};

// Takes a plain function pointer, to which a lambda without captures converts, so a table row can
// change one default option inside a single expression.
Options With(void (*change)(Options&))
{
    Options o;
    change(o);
    return o;
}

class SliceReuseTable : public testing::TestWithParam<ReuseCase>
{
};

TEST_P(SliceReuseTable, SharesWhenThePlacementAllows)
{
    ReuseCase const& c = GetParam();
    Scene scene;
    scene.source.GetPartInstanceList()[1]->SetPosition(c.second);
    OperationPlatformAdjustPartForSliceReuse op(&scene.source, &scene.target);
    op.SetOptions(c.options);
    EXPECT_TRUE(op.Operate());
    // Stops the test on a wrong count, because index 1 is read below.
    ASSERT_EQ(scene.target.GetNumPartInstances(), 2u);
    EXPECT_EQ(NumUniqueParts(scene.target), c.shared ? 1u : 2u) << c.what;
    PartInstance const& second = *scene.target.GetPartInstanceList()[1];
    // Only shared rows compare the position; an unshared instance has its placement moved into its
    // own unique part.
    if (c.shared)
    {
        EXPECT_TRUE(SameMatrix(second.GetPosition(), c.second)) << c.what;
    }
}

// With a slice thickness of 1000, an offset of 2500 is 2.5 slices and would cut the body at other
// heights, so it is refused; 3000 is exactly 3 slices and the layers coincide. A tilt about x is
// refused even with default options, since horizontal layers then cut the body in another
// direction.
INSTANTIATE_TEST_SUITE_P(
    Cases, SliceReuseTable,
    testing::Values(
        ReuseCase{"moved in x and y and turned about z", Placement(500000, 200000, 0, 0, 90), Options(), true},
        ReuseCase{"turned about z, rotation not allowed", Placement(500000, 200000, 0, 0, 90),
                  With([](Options& o) { o.AllowRotationZ = false; }), false},
        ReuseCase{"moved in x, x and y moves not allowed", Placement(500000, 0, 0),
                  With([](Options& o) { o.AllowTranslationXY = false; }), false},
        ReuseCase{"z offset not a whole number of slices", Placement(0, 0, 2500),
                  With([](Options& o) { o.SliceThickness = 1000; }), false},
        ReuseCase{"z offset of whole slices", Placement(0, 0, 3000),
                  With([](Options& o) { o.SliceThickness = 1000; }), true},
        ReuseCase{"any z offset, z moves not allowed", Placement(0, 0, 1000),
                  With([](Options& o) { o.AllowTranslationZ = false; }), false},
        ReuseCase{"tilted about x", Placement(0, 0, 0, 30, 0), Options(), false}));

TEST(SliceReuse, AnUnsharedPlacementIsBakedIntoAnOwnMesh)
{
    Scene scene;
    MMTransformMatrix const turned = Placement(500000, 0, 0, 0, 90);
    scene.source.GetPartInstanceList()[1]->SetPosition(turned);
    OperationPlatformAdjustPartForSliceReuse op(&scene.source, &scene.target);
    Options options;
    // The placement is a turn plus a move; forbidding the turn alone is enough to refuse sharing.
    options.AllowRotationZ = false;
    op.SetOptions(options);
    op.Operate();
    PartInstance const& second = *scene.target.GetPartInstanceList()[1];
    EXPECT_TRUE(SameMatrix(second.GetPosition(), MMTransformMatrix()));
    UniquePart const& part = *second.GetUniquePart();
    ASSERT_NE(part.GetStl(), nullptr);
    EXPECT_NE(part.GetStl(), &scene.mesh);
    EXPECT_TRUE(part.GetOwnsStl());
    // Nothing is left pending because ApplyUniquePartTransformations keeps its default here. The
    // next test switches it off and finds the transformation stored on the part beside the
    // untouched source mesh.
    EXPECT_EQ(part.GetTransformation(), nullptr);
    // The 10 x 20 mm box turned by 90 degrees about z and moved 50 mm along x.
    std::int64_t b[6];
    part.GetExtremes(b[0], b[1], b[2], b[3], b[4], b[5]);
    // The turn takes (x, y) to (-y, x). The y range 0..20000 becomes x from -20000 to 0, and
    // adding 500000 gives 480000..500000; the x range 0..10000 becomes the y range. GetExtremes
    // returns minimum and maximum in pairs per axis.
    EXPECT_NEAR(b[0], 480000, 1);
    EXPECT_NEAR(b[1], 500000, 1);
    EXPECT_NEAR(b[2], 0, 1);
    EXPECT_NEAR(b[3], 10000, 1);
}

// What counts is the placement relative to the earlier instance. Both are tilted by the same 30
// degrees, so the relative placement is the identity and they share, although a tilt against an
// untilted instance is refused.
TEST(SliceReuse, ATiltedFirstInstanceIsSharedByAnEqualLaterOne)
{
    Scene scene;
    MMTransformMatrix const tilted = Placement(1000, 0, 0, 30, 0);
    scene.source.GetPartInstanceList()[0]->SetPosition(tilted);
    scene.source.GetPartInstanceList()[1]->SetPosition(tilted);
    OperationPlatformAdjustPartForSliceReuse op(&scene.source, &scene.target);
    Options options;
    // Leaves the tilt as a transformation on the new unique part, so the part can go on borrowing
    // the source mesh instead of owning a changed copy.
    options.ApplyUniquePartTransformations = false;
    op.SetOptions(options);
    op.Operate();
    EXPECT_EQ(NumUniqueParts(scene.target), 1u);
    for (auto const& instance : scene.target.GetPartInstanceList())
        EXPECT_TRUE(SameMatrix(instance->GetPosition(), MMTransformMatrix()));
    UniquePart const& part = *scene.target.GetPartInstanceList()[0]->GetUniquePart();
    EXPECT_EQ(part.GetStl(), &scene.mesh);
    EXPECT_FALSE(part.GetOwnsStl());
    ASSERT_NE(part.GetTransformation(), nullptr);
    EXPECT_TRUE(SameMatrix(*part.GetTransformation(), tilted));
}

// The tilts are 0, 30 and 60 degrees. Each differs from the others by at least 30, so the third
// instance cannot share with the second either and three unique parts arise. The first keeps the
// plain name and numbering starts at 2.
TEST(SliceReuse, NewUniquePartsAreNumberedAfterTheSourceName)
{
    Scene scene;
    scene.source.GetPartInstanceList()[1]->SetPosition(Placement(0, 0, 0, 30, 0));
    scene.source.AddPartInstance(scene.source.GetPartInstanceList()[0]->GetUniquePart())
        ->SetPosition(Placement(0, 0, 0, 60, 0));
    OperationPlatformAdjustPartForSliceReuse op(&scene.source, &scene.target);
    op.Operate();
    std::vector<std::string> names;
    for (auto const& instance : scene.target.GetPartInstanceList())
        names.push_back(instance->GetUniquePart()->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"P", "P(2)", "P(3)"}));
}

TEST(SliceReuse, NameAndPropertiesAreCopiedAndPartPositionIsTheNewPlacement)
{
    Scene scene;
    PartInstance& first = *scene.source.GetPartInstanceList()[0];
    first.SetName("left");
    // The type is spelled out because the value is read back as long, while a bare 4 is an int.
    first.GetQRXProperties()->SetProperty<long>("ModelIndex", 4);
    MMTransformMatrix const moved = Placement(30000, 0, 0);
    scene.source.GetPartInstanceList()[1]->SetPosition(moved);
    OperationPlatformAdjustPartForSliceReuse op(&scene.source, &scene.target);
    op.Operate();
    PartInstance const& copy = *scene.target.GetPartInstanceList()[0];
    EXPECT_EQ(copy.GetName(), "left");
    ASSERT_NE(copy.GetQRXProperties()->GetProperty<long>("ModelIndex"), nullptr);
    EXPECT_EQ(*copy.GetQRXProperties()->GetProperty<long>("ModelIndex"), 4);
    PartInstance const& second = *scene.target.GetPartInstanceList()[1];
    MMTransformMatrix const* position = second.GetQRXProperties()->GetProperty<MMTransformMatrix>("PartPosition");
    ASSERT_NE(position, nullptr);
    EXPECT_TRUE(SameMatrix(*position, moved));
    // The copy is a new instance, so it must not carry the card of the source one even though name
    // and properties match.
    EXPECT_NE(copy.GetIDCard(), first.GetIDCard());
}

// Both parts hold a null mesh pointer. Two equal null pointers must not pass for one common mesh,
// so each instance keeps a unique part of its own.
TEST(SliceReuse, InstancesWithoutAMeshShareWithNobody)
{
    Platform source, target;
    auto sliceOnly = std::make_shared<UniquePart>(nullptr, false);
    source.AddPartInstance(sliceOnly);
    source.AddPartInstance(std::make_shared<UniquePart>(nullptr, false));
    OperationPlatformAdjustPartForSliceReuse op(&source, &target);
    EXPECT_TRUE(op.Operate());
    EXPECT_EQ(target.GetNumPartInstances(), 2u);
    EXPECT_EQ(NumUniqueParts(target), 2u);
    for (auto const& instance : target.GetPartInstanceList())
        EXPECT_EQ(instance->GetStl(), nullptr);
}

// The operation appends to the same list it takes its instances from. Only the 2 present at the
// start may be processed, giving 2 + 2 = 4; visiting the added ones as well would push the count
// higher.
TEST(SliceReuse, OnePlatformAsSourceAndTargetAddsEachInstanceOnce)
{
    Scene scene;
    OperationPlatformAdjustPartForSliceReuse op(&scene.source, &scene.source);
    Options options;
    options.ApplyUniquePartTransformations = false;
    op.SetOptions(options);
    EXPECT_TRUE(op.Operate());
    EXPECT_EQ(scene.source.GetNumPartInstances(), 4u);
}

TEST(SliceReuse, IsSuitedFailsForNotANumber)
{
    Platform source, target;
    OperationPlatformAdjustPartForSliceReuse const op(&source, &target);
    MMTransformMatrix m;
    EXPECT_TRUE(op.IsSuitedRelativePositionForReuse(m));
    // Every ordered comparison with NaN is false, so a check that only rejects differences above a
    // tolerance would let this element through.
    m.SetElement(2, 2, std::nan(""), false);
    EXPECT_FALSE(op.IsSuitedRelativePositionForReuse(m));
}

TEST(SliceReuse, ASharedPlacementLosesOnlyElementsStrictlyBelowTheTolerance)
{
    // The second instance is the first one, but for residues a rotation leaves in its matrix. Shared, its
    // placement is snapped: the z column and row become exact, and any rotation entry below 1e-10 becomes 0.
    Scene scene;
    MMTransformMatrix residues;
    residues.SetElement(0, 1, 1e-10, false);  // at the tolerance: kept
    residues.SetElement(1, 0, -5e-11, false); // below it: zeroed
    for (auto const [row, column] : {std::pair{0, 2}, std::pair{1, 2}, std::pair{2, 0}, std::pair{2, 1}})
        residues.SetElement(row, column, 1e-10, false); // the z row and column: set to 0 whatever they hold
    residues.SetElement(2, 2, 1 + 5e-11, false);
    // The elements were written one at a time, so the matrix class and the inverse are brought up
    // to date before the matrix serves as a position.
    residues.VerifyAndSetClass();
    residues.ComputeInverse();
    scene.source.GetPartInstanceList()[1]->SetPosition(residues);
    OperationPlatformAdjustPartForSliceReuse op(&scene.source, &scene.target);
    Options options;
    // Sharing must succeed even with z rotation forbidden: residues of this size do not count as a
    // turn.
    options.AllowRotationZ = false;
    op.SetOptions(options);
    EXPECT_TRUE(op.Operate());
    ASSERT_EQ(NumUniqueParts(scene.target), 1u);
    MMTransformMatrix const& shared = scene.target.GetPartInstanceList()[1]->GetPosition();
    // Exact comparison is intended, since 1e-10 must survive unchanged while -5e-11 on the
    // mirrored element becomes 0.
    EXPECT_EQ(shared.GetElement(0, 1, false), 1e-10);
    EXPECT_EQ(shared.GetElement(1, 0, false), 0.0);
    for (auto const [row, column] : {std::pair{0, 2}, std::pair{1, 2}, std::pair{2, 0}, std::pair{2, 1}})
        EXPECT_EQ(shared.GetElement(row, column, false), 0.0) << row << ", " << column;
    EXPECT_EQ(shared.GetElement(2, 2, false), 1.0);
    EXPECT_EQ(shared.GetElement(0, 0, false), 1.0);
}
} // namespace
