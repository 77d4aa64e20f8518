/*
 * Checks the per-mesh dependency table, the reaction of a mesh to a change of internal unit, the
 * conversion of values with a millimetre power, and the 4 x 4 placement matrix functions.
 * Dependencies are reached in two steps: GetDepTypeIndex gives the slot of a type, and
 * GetStlDependency looks in that slot, creating the object if its flag is true. The unit and
 * matrix tests rest on one scale, 10000 internal units to the millimetre.
 */
#include "common/shared/MInternalUnits.h"
#include "triangles/data/attributes/MStlBaseProperties.h"
#include "triangles/data/mesh/MInternalUnitObserverStlBase.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MUnitDimensions.h"
#include "triangles/data/mesh/PlacementMatrix.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
// FirstKind and SecondKind add nothing to the base; they exist to be two distinct types, which
// must get two distinct slots.
struct FirstKind : IStlDependency
{
    explicit FirstKind(MStlBase* mesh) : IStlDependency(mesh) {}
};
struct SecondKind : IStlDependency
{
    explicit SecondKind(MStlBase* mesh) : IStlDependency(mesh) {}
};

// A dependency's box reaches the mesh's extended extremes, each of the six bounds in its place.
struct BoxKind : IStlDependency
{
    explicit BoxKind(MStlBase* mesh) : IStlDependency(mesh) {}
    void UpdateBoundingBox(long& xMin, long& xMax, long& yMin, long& yMax, long& zMin, long& zMax,
                           MMTransform const*) const override
    {
        // The six values all differ in size or sign, so two bounds exchanged on the way to the
        // mesh would show up in the comparison.
        xMin = -1, xMax = 11, yMin = -2, yMax = 12, zMin = -3, zMax = 13;
    }
};

TEST(DependencySlots, ABoxWidensEveryBoundInItsPlace)
{
    MStlBase mesh;
    mesh.AddPoint(0, 0, 0, false);
    mesh.AddPoint(10, 10, 10, false);
    ASSERT_NE(nullptr,
              mesh.GetDependencies().GetStlDependency<BoxKind>(GetDepTypeIndex<BoxKind>(&mesh), true));
    // Invalidated so that the read below works the extremes out with the box included. The points
    // span 0 to 10 on each axis, and the box exceeds that by 1, 2 and 3 in x, y and z.
    mesh.GetProperties().InvalidateExtremes();
    auto const& extended = mesh.GetProperties().GetExtendedExtremes();
    EXPECT_EQ(
        (std::array<long, 6>{extended[0], extended[1], extended[2], extended[3], extended[4], extended[5]}),
        (std::array<long, 6>{-1, 11, -2, 12, -3, 13}));
}

// A change of the internal unit rescales the mesh by new / old about the origin when it is applied; an old
// value of 0 or a change not applied leaves it.
TEST(UnitObserver, RescalesByTheRatioOfTheUnits)
{
    MStlBase mesh;
    mesh.AddPoint(3, 4, 5, false);
    MInternalUnitObserverStlBase observer(&mesh);
    // The factor is 10 / 1, which takes (3, 4, 5) to (30, 40, 50).
    EXPECT_TRUE(observer._OnInternalUnitsChange(1.0, 10.0, true));
    EXPECT_NE(nullptr, mesh.GetPoint(30, 40, 50));
    EXPECT_TRUE(observer._OnInternalUnitsChange(0.0, 10.0, true));
    // Had this been applied, the factor 20 / 10 would have moved the point to (60, 80, 100).
    EXPECT_TRUE(observer._OnInternalUnitsChange(10.0, 20.0, false));
    EXPECT_NE(nullptr, mesh.GetPoint(30, 40, 50));
    // Still one point: rescaling moves the existing point and does not add a scaled one beside it.
    EXPECT_EQ(1u, mesh.GetPointList().GetNumberOfPoints());
}

TEST(DependencySlots, TypesKeepTheirSlotAndTablesGrowOnDemand)
{
    MStlBase mesh;
    auto const a = GetDepTypeIndex<FirstKind>(&mesh);
    auto const b = GetDepTypeIndex<SecondKind>(&mesh);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, GetDepTypeIndex<FirstKind>(&mesh));
    // The index belongs to the type and not to a mesh, so a null mesh gives the same slot.
    EXPECT_EQ(b, GetDepTypeIndex<SecondKind>(nullptr));

    MStlBaseDependencies& table = mesh.GetDependencies();
    std::size_t const before = table.GetNumSlots();
    // With false the lookup neither creates the object nor lengthens the table.
    EXPECT_EQ(nullptr, table.GetStlDependency<SecondKind>(b, false));
    EXPECT_EQ(before, table.GetNumSlots());
    SecondKind* s = table.GetStlDependency<SecondKind>(b, true);
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(&mesh, s->GetStl());
    EXPECT_GE(table.GetNumSlots(), b + 1);
    EXPECT_EQ(s, table.GetStlDependency<SecondKind>(b, true));
    EXPECT_EQ(nullptr, table.GetStlDependency<FirstKind>(b, true)); // another type's slot is not replaced
    table.DeleteStlDependency(b);
    // Deleting empties the slot but leaves it usable: the next lookup with true fills it again.
    EXPECT_EQ(nullptr, table.GetStlDependency<SecondKind>(b, false));
    EXPECT_NE(nullptr, table.GetStlDependency<SecondKind>(b, true));
}

TEST(DependencySlots, CopiedMeshHasNoDependencies)
{
    MStlBase mesh;
    auto const a = GetDepTypeIndex<FirstKind>(&mesh);
    mesh.GetDependencies().GetStlDependency<FirstKind>(a, true);
    MStlBase copy(mesh);
    EXPECT_EQ(nullptr, copy.GetDependencies().GetStlDependency<FirstKind>(a, false));
}

struct DimensionCase
{
    int power;
    double in, internal;
};

class UnitDimensions : public ::testing::TestWithParam<DimensionCase>
{
};

TEST_P(UnitDimensions, ConvertsBothWays)
{
    MUnitDimensions d;
    // The power counts millimetre factors, each worth 10000 internal units: 2.0 at power 1 gives
    // 2e4, 1.0 at power 2 gives 1e8, and 1.0 at power -1 gives 1e-4. Power 0 leaves the value
    // alone.
    d.SetDimensionsMm(GetParam().power);
    EXPECT_DOUBLE_EQ(GetParam().internal, d.ConvertToInternalUnits(GetParam().in));
    EXPECT_NEAR(GetParam().in, d.ConvertFromInternalUnits(GetParam().internal),
                1e-12 * std::abs(GetParam().in));
}

INSTANTIATE_TEST_SUITE_P(Powers, UnitDimensions,
                         ::testing::Values(DimensionCase{0, 3.5, 3.5}, DimensionCase{1, 2.0, 2e4},
                                           DimensionCase{2, 1.0, 1e8}, DimensionCase{-1, 1.0, 1e-4}));

TEST(UnitDimensions, ProductsAddPowers)
{
    MUnitDimensions area(2), length(1);
    // The powers run 2 + 1 = 3, then 3 - 1 - 1 = 1.
    area.Multiply(length);
    EXPECT_EQ(3, area.GetDimensionMm());
    area.Divide(length);
    area.Divide(length);
    EXPECT_EQ(1, area.GetDimensionMm());
    area.Reset();
    EXPECT_TRUE(area.IsUnitless());
}

TEST(PlacementMatrix, MmToPartRoundsHalvesAwayFromZero)
{
    double m[16];
    AU::MakeUnityTransformation(m);
    m[3] = 2.5e-4;  // 2.5 internal units
    m[7] = -2.5e-4; // -2.5
    m[11] = 1.0;
    double out[16];
    AU::ConvertFromMmToPart(out, m);
    EXPECT_EQ(3.0, out[3]);
    EXPECT_EQ(-3.0, out[7]);
    EXPECT_EQ(10000.0, out[11]);
    // Converting back in place does not restore 2.5e-4: the rounding to 3 whole units stays,
    // giving 3e-4.
    AU::ConvertFromPartToMm(out);
    EXPECT_DOUBLE_EQ(3e-4, out[3]);
    EXPECT_DOUBLE_EQ(1.0, out[11]);
}

// The identity test looks at all sixteen elements, the last diagonal one included: changing any single one
// makes a matrix that is not the identity.
TEST(PlacementMatrix, UnityIsTestedOnEveryElement)
{
    double m[16];
    AU::MakeUnityTransformation(m);
    ASSERT_TRUE(AU::IsUnityTransformation(m));
    for (int i = 0; i < 16; ++i)
    {
        // Restored on each pass so that exactly one element differs from the identity.
        AU::MakeUnityTransformation(m);
        m[i] += 0.5;
        EXPECT_FALSE(AU::IsUnityTransformation(m)) << "element " << i;
    }
}

TEST(PlacementMatrix, MultiplyIntoFirstInputAndInvert)
{
    double m[16], n[16], inv[16], check[16];
    AU::MakeUnityTransformation(m);
    m[0] = 2.0;
    m[3] = 5.0;
    AU::MakeUnityTransformation(n);
    n[1] = 1.0; // shear
    n[7] = -3.0;
    double expected[16];
    // Worked out into a separate array first, as the reference for the next call, which overwrites
    // its own first input.
    AU::Multiply(expected, m, n);
    AU::Multiply(m, m, n);
    for (int i = 0; i < 16; ++i)
        EXPECT_DOUBLE_EQ(expected[i], m[i]);
    AU::InvertTransformation(inv, m);
    AU::Multiply(check, inv, m);
    EXPECT_TRUE(AU::IsUnityTransformation(check));
    // A null matrix to invert yields the identity.
    AU::InvertTransformation(inv, nullptr);
    EXPECT_TRUE(AU::IsUnityTransformation(inv));
    AU::GetTranspose(check, m);
    EXPECT_EQ(m[1], check[4]);
    // Transposing in place a second time must bring m back; overwriting an element before its
    // mirror was read would lose a value.
    AU::GetTranspose(check, check);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], check[i]);
}
} // namespace
