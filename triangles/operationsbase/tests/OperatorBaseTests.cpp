/*
 * Checks how a mask operator finds or creates named masks on a mesh, and how an operation record
 * orders the two points of an edge. The operator tests go through NormalsOperator, which makes the
 * inherited lookups callable from outside. Those lookups use the operator's mesh and, when no name
 * is passed, its mask name; the static ones take both as arguments. Comparing the returned
 * pointers shows that both ways reach the same mask.
 */
#include "triangles/operationsbase/MOperationInfoBase.h"
#include "triangles/operationsbase/MStlBaseMaskOperatorComputeBase.h"

#include "triangles/data/masks/MStlNamedMask.h"
#include "triangles/data/mesh/MStlBase.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// An operator that asks for its own per-point vector mask, with creation, and records it.
class NormalsOperator : public MStlBaseMaskOperatorComputeBase
{
public:
    bool Operate() override
    {
        // The result is kept in an inherited member, which GetNewVectorMaskPoints reads back. It
        // is null without a mesh or when another kind of mask holds the name, and Operate then
        // returns false.
        m_newVectorMaskPoints = _GetNamedVectorMaskPoints(true);
        return m_newVectorMaskPoints != nullptr;
    }
    using MStlBaseMaskOperatorComputeBase::_GetNamedScalarMaskPoints;
    using MStlBaseMaskOperatorComputeBase::_GetNamedScalarMaskTriangles;
    using MStlBaseMaskOperatorComputeBase::_GetNamedVectorMaskPoints;
    using MStlBaseMaskOperatorComputeBase::_GetStl;
};

TEST(MaskOperatorBase, ANewOperatorHasTheDefaultNameNoMeshAndNoMasks)
{
    NormalsOperator op;
    EXPECT_EQ("SomeMask", op.GetMaskName());
    EXPECT_EQ(nullptr, op.GetNewVectorMaskPoints());
    EXPECT_EQ(nullptr, op.GetNewScalarMaskPoints());
    EXPECT_EQ(nullptr, op.GetNewScalarMaskTriangles());
    // Without a mesh every find-or-create gives null, even with create.
    EXPECT_EQ(nullptr, op._GetNamedVectorMaskPoints(true));
    EXPECT_EQ(nullptr, op._GetNamedScalarMaskPoints("x", true));
    EXPECT_EQ(nullptr, MStlBaseMaskOperatorComputeBase::GetNamedScalarMaskTriangles(nullptr, "x", true));
}

TEST(MaskOperatorBase, FindsOnlyWhatExistsWithoutCreateAndTheSameMaskAgain)
{
    MStlBase mesh;
    NormalsOperator op;
    op.SetStl(&mesh);
    op.SetMaskName("Normals");
    // A miss without create must also leave nothing behind, so the mesh's factory is asked for the
    // name as well.
    EXPECT_EQ(nullptr, op._GetNamedVectorMaskPoints(false));
    EXPECT_EQ(nullptr, mesh.GetMaskFactory().GetMask("Normals"));
    op.Operate();
    MStlVectorMaskPoints* created = op.GetNewVectorMaskPoints();
    ASSERT_NE(nullptr, created);
    // Once the mask exists, the create flag makes no difference: both values give the same
    // pointer, not a second mask.
    EXPECT_EQ(created, op._GetNamedVectorMaskPoints(false));
    EXPECT_EQ(created, op._GetNamedVectorMaskPoints(true));
    EXPECT_EQ(created, MStlBaseMaskOperatorComputeBase::GetNamedVectorMaskPoints(&mesh, "Normals", false));

    // A name passed in takes the place of the operator's own, so "Normals" does not get in the way
    // of a scalar mask here.
    MStlScalarMaskPoints* scalar = op._GetNamedScalarMaskPoints("Curvature", true);
    ASSERT_NE(nullptr, scalar);
    EXPECT_EQ(scalar, MStlBaseMaskOperatorComputeBase::GetNamedScalarMaskPoints(&mesh, "Curvature", false));
    MStlScalarMaskTriangles* triangles = op._GetNamedScalarMaskTriangles("Area", true);
    ASSERT_NE(nullptr, triangles);
    EXPECT_EQ(triangles, op._GetNamedScalarMaskTriangles("Area", false));
}

TEST(MaskOperatorBase, TheOperatorsOwnNameServesEveryKind)
{
    // Two meshes are needed because a name holds one kind of mask per mesh: "Own" becomes a point
    // mask in the first and a triangle mask in the second.
    MStlBase points, triangles;
    NormalsOperator op;
    op.SetMaskName("Own");
    op.SetStl(&points);
    EXPECT_EQ(nullptr, op._GetNamedScalarMaskPoints(false));
    MStlScalarMaskPoints* scalar = op._GetNamedScalarMaskPoints(true);
    ASSERT_NE(nullptr, scalar);
    EXPECT_EQ(scalar, MStlBaseMaskOperatorComputeBase::GetNamedScalarMaskPoints(&points, "Own", false));
    EXPECT_EQ(nullptr, op._GetNamedScalarMaskTriangles(true)); // the name is taken by the point mask
    EXPECT_EQ(&points, op._GetStl());

    // Changing the mesh keeps the mask name, but the lookup starts afresh: "Own" is not found here
    // until it is created.
    op.SetStl(&triangles);
    EXPECT_EQ(nullptr, op._GetNamedScalarMaskTriangles(false));
    MStlScalarMaskTriangles* perTriangle = op._GetNamedScalarMaskTriangles(true);
    ASSERT_NE(nullptr, perTriangle);
    EXPECT_EQ(perTriangle,
              MStlBaseMaskOperatorComputeBase::GetNamedScalarMaskTriangles(&triangles, "Own", false));
    EXPECT_EQ(nullptr, op._GetNamedVectorMaskPoints("Own", true));
}

TEST(MaskOperatorBase, ANameTakenByAnotherKindGivesNullEvenWithCreate)
{
    MStlBase mesh;
    ASSERT_NE(nullptr, MStlBaseMaskOperatorComputeBase::GetNamedScalarMaskTriangles(&mesh, "Shared", true));
    // With false, the triangle mask must not count as a hit for another kind; with true, no second
    // mask may appear under its name.
    for (bool create : {false, true})
    {
        EXPECT_EQ(nullptr,
                  MStlBaseMaskOperatorComputeBase::GetNamedVectorMaskPoints(&mesh, "Shared", create));
        EXPECT_EQ(nullptr,
                  MStlBaseMaskOperatorComputeBase::GetNamedScalarMaskPoints(&mesh, "Shared", create));
    }
}

TEST(MaskOperatorBase, DeletesThroughTheBase)
{
    // The destructor is virtual: deleting a derived operator through the base runs cleanly (checked by
    // the sanitizer build).
    std::unique_ptr<MStlBaseMaskOperatorComputeBase> op = std::make_unique<NormalsOperator>();
    op->SetMaskName("Other");
    EXPECT_EQ("Other", op->GetMaskName());
}

TEST(OperationInfo, StartsEmptyAndHoldsPointsTrianglesAndCanonicalEdges)
{
    MStlBase mesh;
    MStlPoint* a = mesh.AddPoint(1L, 2L, 3L, false);
    MStlPoint* b = mesh.AddPoint(1L, 2L, 4L, false);
    MStlPoint* c = mesh.AddPoint(0L, 9L, 9L, false);
    MStlPoint* d = mesh.AddPoint(1L, 1L, 9L, false);
    // Shares all three coordinates with a, so only the pointers can tell which of the two was
    // stored first.
    MStlPoint* twin = mesh.AddPoint(1L, 2L, 3L, true);
    MOperationInfoBase info;
    EXPECT_EQ(1, info.GetFirstNumber());
    EXPECT_EQ(3, info.GetSecondNumber());
    EXPECT_EQ(nullptr, info.GetElement());
    EXPECT_EQ(nullptr, info.GetSecondEdgePoint());

    struct Row
    {
        MStlPoint* first;
        MStlPoint* second;
        MStlPoint* element;
        MStlPoint* other;
        char const* probes;
    };
    // The smaller coordinate goes first. For a (1, 2, 3) and c (0, 9, 9), 0 < 1 puts c first
    // despite its larger y and z; for d (1, 1, 9), x ties and 1 < 2 decides before z is looked at.
    Row const rows[] = {
        {a, b, a, b, "z decides when x and y are equal"},
        {b, a, a, b, "the other order gives the same pair"},
        {a, c, c, a, "x decides first"},
        {a, d, d, a, "y decides when x is equal, before z"},
        {a, twin, twin, a, "equal coordinates: the second argument is stored first"},
    };
    // One record serves all rows, so each SetEdge has to replace both points of the row before.
    for (Row const& row : rows)
    {
        info.SetEdge(row.first, row.second);
        EXPECT_EQ(row.element, info.GetPoint()) << row.probes;
        EXPECT_EQ(row.other, info.GetSecondEdgePoint()) << row.probes;
    }
    info.SetPoint(c);
    EXPECT_EQ(c, info.GetPoint());
    MStlTriangle* t = mesh.AddTriangle(a, b, c, 0UL);
    ASSERT_NE(nullptr, t);
    info.SetTriangle(t);
    EXPECT_EQ(t, info.GetTriangle());
}
} // namespace
