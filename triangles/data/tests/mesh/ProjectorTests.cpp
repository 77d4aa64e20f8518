/*
 * Checks the projector, which turns coordinates so that a chosen direction becomes the z axis, and
 * the registration of the factory that makes links for surfaces. A projector is first set up,
 * either by picking one of six axis-aligned kinds from a normal or by giving any unit direction,
 * and only then used for Project, ProjectBack or the test whether a triangle suits it. The factory
 * is one setting shared by the whole program, so the tests on it register theirs through a scope
 * object that clears it again.
 */
#include "triangles/data/mesh/MProjector.h"
#include "triangles/data/mesh/MStlTriangle.h"
#include "triangles/data/topology/MStlCADSurfaceVirtualLink.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>

namespace
{
struct SelectCase
{
    std::array<double, 3> normal;
    int kind;
};

class SelectProjectionTest : public ::testing::TestWithParam<SelectCase>
{
};

TEST_P(SelectProjectionTest, DominantAxisWithTiesToTheLaterAxis)
{
    MProjector projector;
    // The same normal is given once as doubles and once through a triangle, which stores floats.
    // Both ways must choose the same kind; the table's small whole numbers are exact in either
    // type.
    projector.SELECT_SUITED_PROJECTION(GetParam().normal.data());
    EXPECT_EQ(projector.GetProjectionKind(), GetParam().kind);
    MStlTriangle t;
    auto const& n = GetParam().normal;
    t._SetNormal(static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2]));
    MProjector fromTriangle;
    fromTriangle.SELECT_SUITED_PROJECTION(&t);
    EXPECT_EQ(fromTriangle.GetProjectionKind(), GetParam().kind);
}

// Kinds 0 and 1 stand for negative and positive z, 2 and 3 for y, 4 and 5 for x. In (1, 2, -2) y
// and z tie, z wins as the later axis, and its sign gives 0. The zero normal ties on all three
// axes and ends at 1, since zero counts as not negative.
INSTANTIATE_TEST_SUITE_P(Normals, SelectProjectionTest,
                         ::testing::Values(SelectCase{{1, 1, 0}, 3}, SelectCase{{0, 0, 0}, 1},
                                           SelectCase{{-2, 1, 1}, 4}, SelectCase{{2, 1, 1}, 5},
                                           SelectCase{{0, -3, 1}, 2}, SelectCase{{0, 0, -1}, 0},
                                           SelectCase{{1, 0, 1}, 1}, SelectCase{{1, 2, -2}, 0}));

// Each axis-aligned kind maps (1, 2, 3) as listed and back again exactly.
TEST(Projector, AxisAlignedKinds)
{
    struct Row
    {
        std::array<double, 3> normal;
        std::array<double, 3> projected;
    };
    // The third result is the coordinate along the dominant axis, with its sign unchanged. The two
    // directions of an axis differ by a swap of the first two results, which reverses the turning
    // sense. As values are only reordered, the comparisons can be exact.
    Row const rows[] = {{{0, 0, -1}, {1, 2, 3}}, {{0, 0, 1}, {2, 1, 3}},  {{0, -1, 0}, {3, 1, 2}},
                        {{0, 1, 0}, {1, 3, 2}},  {{-1, 0, 0}, {2, 3, 1}}, {{1, 0, 0}, {3, 2, 1}}};
    for (auto const& row : rows)
    {
        MProjector projector;
        projector.SELECT_SUITED_PROJECTION(row.normal.data());
        double x = 1, y = 2, z = 3;
        projector.Project(x, y, z);
        EXPECT_EQ((std::array<double, 3>{x, y, z}), row.projected)
            << "kind " << projector.GetProjectionKind();
        projector.ProjectBack(x, y, z);
        EXPECT_EQ((std::array<double, 3>{x, y, z}), (std::array<double, 3>{1, 2, 3}));
    }
}

TEST(Projector, TriangleIsSuited)
{
    MProjector projector;
    MStlTriangle up, flat;
    up._SetNormal(0, 0, 1);
    flat._SetNormal(1, 0, 0);
    double const down[3] = {0, 0, -1};
    projector.SELECT_SUITED_PROJECTION(down);
    EXPECT_FALSE(projector.TRIANGLE_IS_SUITED(&up));
    // The triangle's normal is at right angles to the viewing axis, so it is seen edge-on and has
    // no usable side.
    EXPECT_FALSE(projector.TRIANGLE_IS_SUITED(&flat)); // zero component
    double const upward[3] = {0, 0, 1};
    projector.SELECT_SUITED_PROJECTION(upward);
    EXPECT_TRUE(projector.TRIANGLE_IS_SUITED(&up));
    projector.SET_NORMAL_PROJECTION(0, 1, 0);
    // A projection along a given direction does not apply that rule: this normal is at right
    // angles to (0, 1, 0) as well, yet the triangle is accepted.
    EXPECT_TRUE(projector.TRIANGLE_IS_SUITED(&flat));
}

TEST(Projector, NormalProjectionAlongMinusZIsAHalfTurn)
{
    MProjector projector;
    // This direction is exactly opposite to z, where many rotations would do. The expected one is
    // the half turn about the y axis, which keeps y and negates x and z.
    projector.SET_NORMAL_PROJECTION(0, 0, -1);
    double x = 1, y = 2, z = 3;
    projector.Project(x, y, z);
    EXPECT_EQ((std::array<double, 3>{x, y, z}), (std::array<double, 3>{-1, 2, -3}));
    projector.ProjectBack(x, y, z);
    EXPECT_EQ((std::array<double, 3>{x, y, z}), (std::array<double, 3>{1, 2, 3}));
}

TEST(Projector, NormalProjectionTakesTheDirectionToZ)
{
    MProjector projector;
    projector.SET_NORMAL_PROJECTION(1, 0, 0);
    double x = 5, y = 0, z = 0;
    // The point lies 5 along the chosen direction, so all of its length must end up in z.
    projector.Project(x, y, z);
    EXPECT_NEAR(x, 0, 1e-12);
    EXPECT_NEAR(y, 0, 1e-12);
    EXPECT_NEAR(z, 5, 1e-12);
}

TEST(Projector, NormalProjectionRoundTripsAndKeepsLengths)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int i = 0; i < 50; ++i)
    {
        double a = u(random), b = u(random), c = u(random);
        // The direction is divided by its length, because a vector that is not of unit length
        // would not describe a pure rotation.
        double const n = std::sqrt(a * a + b * b + c * c);
        MProjector projector;
        projector.SET_NORMAL_PROJECTION(a / n, b / n, c / n);
        double x = 100 * u(random), y = 100 * u(random), z = 100 * u(random);
        double const length = std::sqrt(x * x + y * y + z * z);
        double px = x, py = y, pz = z;
        projector.Project(px, py, pz);
        EXPECT_NEAR(std::sqrt(px * px + py * py + pz * pz), length, 1e-9);
        // The projected z is the dot product of the point with the unit direction, so it measures
        // the distance along that direction.
        EXPECT_NEAR(pz, (a * x + b * y + c * z) / n, 1e-9);
        projector.ProjectBack(px, py, pz);
        EXPECT_NEAR(px, x, 1e-9);
        EXPECT_NEAR(py, y, 1e-9);
        EXPECT_NEAR(pz, z, 1e-9);
    }
}

TEST(Projector, LongFormsTruncate)
{
    MProjector projector;
    projector.SET_NORMAL_PROJECTION(0.6, 0, 0.8);
    // (0, 0, -3) projects to (0, 1.7999..., -2.4000...): both truncate toward zero.
    long x = 0, y = 0, z = -3;
    projector.Project(x, y, z);
    EXPECT_EQ(x, 0);
    // Rounding would give 2 here, and flooring would give -3 for z. The two results together leave
    // only truncation.
    EXPECT_EQ(y, 1);
    EXPECT_EQ(z, -2);
}

class FixedLink : public MStlCADSurfaceVirtualLink
{
public:
    using MStlCADSurfaceVirtualLink::MStlCADSurfaceVirtualLink;
    // Reading and writing report success without touching the file, since the tests only need a
    // link that can be created.
    bool Write(MFile&) const override { return true; }
    bool Read(MFile&) override { return true; }
    MStlCADSurfaceVirtualLink* Clone(MStlSurface* surface) const override { return new FixedLink(surface); }
    void _OnFirstExtension() override {}
    void _OnSecondExtension() override {}
};

class FixedFactory : public MStlCADSurfaceVirtualLinkFactory
{
public:
    // The size is just the number to be reported and need not match the real size of a link. Each
    // destruction adds one to the counter if one is given.
    explicit FixedFactory(std::uint16_t size = 12, int* destroyed = nullptr) : m_size(size), m_destroyed(destroyed) {}
    ~FixedFactory() override
    {
        if (m_destroyed != nullptr)
            ++*m_destroyed;
    }

protected:
    MStlCADSurfaceVirtualLink* _CreateLink(MStlSurface* surface) override { return new FixedLink(surface); }
    std::uint16_t _SizeOfLink() const override { return m_size; }

private:
    std::uint16_t m_size;
    int* m_destroyed;
};

// Keeps a factory registered for one scope, so that a failed assertion leaves none behind.
struct RegisteredFactory
{
    explicit RegisteredFactory(MStlCADSurfaceVirtualLinkFactory* factory)
    {
        MStlCADSurfaceVirtualLinkFactory::SetFactory(factory);
    }
    // Clears whatever factory is registered at this moment, even if another has replaced the one
    // given to the constructor. It neither deletes a factory nor brings back an earlier one, so
    // these objects should not be nested.
    ~RegisteredFactory() { MStlCADSurfaceVirtualLinkFactory::SetFactory(nullptr); }
};

TEST(CADSurfaceLink, NoFactoryByDefault)
{
    // Holds only if no earlier test left a factory registered. Without one, creating a link yields
    // null and the size is 0.
    EXPECT_FALSE(MStlCADSurfaceVirtualLinkFactory::FactoryExists());
    EXPECT_EQ(MStlCADSurfaceVirtualLinkFactory::CreateLink(nullptr), nullptr);
    EXPECT_EQ(MStlCADSurfaceVirtualLinkFactory::SizeOfLink(), 0u);
}

TEST(CADSurfaceLink, InstalledFactoryMakesLinks)
{
    {
        FixedFactory factory;
        // Declared after the factory, so it is destroyed first and the registration never points
        // to a dead factory.
        RegisteredFactory registered(&factory);
        EXPECT_TRUE(MStlCADSurfaceVirtualLinkFactory::FactoryExists());
        EXPECT_EQ(MStlCADSurfaceVirtualLinkFactory::_GetFactory(), &factory);
        EXPECT_EQ(MStlCADSurfaceVirtualLinkFactory::SizeOfLink(), 12u);
        // A made-up address that is only compared, never followed.
        auto* surface = reinterpret_cast<MStlSurface*>(0x20);
        std::unique_ptr<MStlCADSurfaceVirtualLink> link(MStlCADSurfaceVirtualLinkFactory::CreateLink(surface));
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->GetStlSurface(), surface);
        // Initialising cuts the link's tie to its surface.
        link->Initialise();
        EXPECT_EQ(link->GetStlSurface(), nullptr);
    }
    EXPECT_FALSE(MStlCADSurfaceVirtualLinkFactory::FactoryExists());
    EXPECT_EQ(MStlCADSurfaceVirtualLinkFactory::_GetFactory(), nullptr);
}

// The application owns its factories: registering another, or none, leaves the former one alive.
TEST(CADSurfaceLink, ReplacingTheFactoryDeletesNone)
{
    int destroyed = 0;
    FixedFactory first(12, &destroyed), second(30, &destroyed);
    {
        RegisteredFactory registered(&first);
        // The scope object was made for the first factory but will clear the second one on
        // leaving.
        MStlCADSurfaceVirtualLinkFactory::SetFactory(&second);
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ(MStlCADSurfaceVirtualLinkFactory::SizeOfLink(), 30u);
    }
    // Both factories are still in scope here, so any count above 0 would mean that the
    // registration had deleted one.
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(MStlCADSurfaceVirtualLinkFactory::SizeOfLink(), 0u);
}
} // namespace

namespace
{
// For each axis-aligned kind, a triangle is suited when its normal points along the kind's viewing side,
// that is along the normal that chose the kind; the opposite normal and a normal without that component
// are not.
TEST(Projector, EveryAxisKindIsSuitedToTheNormalThatChoseIt)
{
    // The order matters: the normal at index k is the one that selects kind k, so only equal
    // indices may be suited among the 36 pairs.
    std::array<double, 3> const normals[] = {{0, 0, -1}, {0, 0, 1},  {0, -1, 0},
                                             {0, 1, 0},  {-1, 0, 0}, {1, 0, 0}};
    for (int kind = 0; kind < 6; ++kind)
    {
        MProjector projector;
        projector.SELECT_SUITED_PROJECTION(normals[kind].data());
        for (int other = 0; other < 6; ++other)
        {
            MStlTriangle t;
            t._SetNormal(static_cast<float>(normals[other][0]), static_cast<float>(normals[other][1]),
                         static_cast<float>(normals[other][2]));
            EXPECT_EQ(projector.TRIANGLE_IS_SUITED(&t), other == kind)
                << "kind " << kind << " normal " << other;
        }
    }
}

// The long form of the way back truncates toward zero as well.
TEST(Projector, LongFormOfTheWayBackTruncates)
{
    MProjector projector;
    projector.SET_NORMAL_PROJECTION(0.6, 0, 0.8);
    // (0, 1, -2) goes back to (0.8 - 1.2, 0, -1.6 - 0.6) = (-0.4, 0, -2.2).
    double dx = 0, dy = 1, dz = -2;
    // The double form comes first to pin down the exact values that the long form then has to cut.
    projector.ProjectBack(dx, dy, dz);
    long x = 0, y = 1, z = -2;
    projector.ProjectBack(x, y, z);
    EXPECT_NEAR(dx, -0.4, 1e-12);
    EXPECT_NEAR(dz, -2.2, 1e-12);
    // From -0.4 and -2.2 truncation gives 0 and -2, where flooring would give -1 and -3.
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(z, -2);
}
} // namespace
