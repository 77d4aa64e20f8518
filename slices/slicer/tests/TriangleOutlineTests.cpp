// The triangle-to-contour slicer: outlines of open surfaces slab by slab, steep walls as lines, and
// shapely's union of the triangles' slab parts as the outside check.
#include "SlicerTestSupport.h"

#include "math/mathcore/MMTransformMatrix.h"
#include "slices/slicedata/M2DSliceTransformation.h"
#include "slices/slicer/MSliceSourcesZOptimized.h"
#include "slices/slicer/MStlBaseOperatorCreateSlice.h"
#include "slices/slicer/MStlOperatorSlicerTemplateEachTriangleToContour.h"
#include "testsupport/Command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <vector>

namespace
{
// TEST_TMPDIR wins when it is set; otherwise the file goes into the system's temporary directory.
// Nothing is created here, the caller only gets a path.
std::string Scratch(std::string const& name)
{
    char const* dir = std::getenv("TEST_TMPDIR");
    return (std::filesystem::path(dir != nullptr ? dir : std::filesystem::temp_directory_path().string()) / name)
        .string();
}

// Records the vectors the slicer hands over; contours go into a slice.
struct RecordingTarget
{
    // contours is bound to *target, so target has to be declared before it: members are
    // initialised in declaration order, not in the order written here.
    explicit RecordingTarget(M2DSlice* slice) : target(std::make_unique<MSliceTargetM2DSlice>(slice)), contours(*target) {}
    // The contour target lives on the heap and keeps its address when the pointer moves, so
    // contours in the new object refers to the same target and still fills the same slice.
    RecordingTarget(RecordingTarget&& o) noexcept
        : target(std::move(o.target)), contours(*target), blocks(o.blocks), vectors(std::move(o.vectors))
    {
    }
    // Drops contours and lines alike but leaves blocks as it is, so the count runs on over a
    // clear.
    void ClearTarget() { contours.ClearTarget(); vectors.clear(); }
    void OnStartNewVectorBlock(unsigned long) { ++blocks; }
    void AddVector(MMVector<float, 3> const& a, MMVector<float, 3> const& b) { vectors.emplace_back(a, b); }
    void OnStartNewContour(bool closed) { contours.OnStartNewContour(closed); }
    void OnAddContourPoint(std::int64_t x, std::int64_t y) { contours.OnAddContourPoint(x, y); }
    void OnEndContour(bool closed) { contours.OnEndContour(closed); }

    std::unique_ptr<MSliceTargetM2DSlice> target;
    MSliceTargetM2DSlice& contours;
    int blocks = 0;
    std::vector<std::pair<MMVector<float, 3>, MMVector<float, 3>>> vectors;
};

using Slicer = MStlOperatorSlicerTemplateEachTriangleToContour<RecordingTarget, MSliceSourceStlStandardZOptimized,
                                                               MSliceMediumZ, float>;

// Gives each test an empty mesh and slice. A test adds triangles with T, calls Cut, then reads
// closed outlines from slice and the lines of steep walls from the returned target.
class OutlineSlicer : public ::testing::Test
{
protected:
    void T(long x0, long y0, long z0, long x1, long y1, long z1, long x2, long y2, long z2)
    {
        mesh.AddTriangle(x0, y0, z0, x1, y1, z1, x2, y2, z2, static_cast<MStlSurface*>(nullptr));
    }

    // Slices the mesh between the two heights. Contours land in the member slice, lines in the
    // returned target. The middle height is an integer division: Cut(0, 1000) cuts steep walls at
    // 500. The slice is emptied first, so a further call replaces the contours of the one before.
    RecordingTarget Cut(std::int64_t lower, std::int64_t upper)
    {
        slice.Clear();
        MSliceSourceStlStandardZOptimized source(&mesh);
        // The source gets the same bounds as the medium below; with differing bounds the triangles
        // offered would not belong to the slab being cut.
        source.UpdateTriangles(lower, upper);
        MSliceMediumZ medium{(lower + upper) / 2, lower, upper, 1};
        RecordingTarget target(&slice);
        Slicer slicer(&source);
        slicer.SetTarget(&target);
        slicer.SetMedium(&medium);
        EXPECT_EQ(slicer.Slice(true), 0);
        // RecordingTarget has no end-of-slice call to pass on, so the contour target is told here,
        // before a test reads the slice.
        target.contours.OnSliceEnd();
        return target;
    }

    MStlBase mesh;
    // Targets returned by Cut keep pointing at this slice, so it has to outlive them; as a fixture
    // member it does.
    M2DSlice slice;
};

TEST_F(OutlineSlicer, FlatTrianglesSharingAnEdgeGiveOneOutline)
{
    // The shared diagonal runs from (10000, 10000) to (0, 0) in this triangle and the other way in
    // the next, so it drops out and the square's border remains: 10000 * 10000 = 1e8.
    T(0, 0, 500, 10000, 0, 500, 10000, 10000, 500);
    T(0, 0, 500, 10000, 10000, 500, 0, 10000, 500);
    RecordingTarget const t = Cut(0, 1000);
    EXPECT_EQ(t.blocks, 1);
    EXPECT_TRUE(t.vectors.empty());
    ASSERT_EQ(slice.GetBorder().GetNumContours(), 1u);
    EXPECT_TRUE(slice.GetBorder().GetFirstContour()->IsClosed());
    EXPECT_NEAR(SlicerTest::NetArea(slice.GetBorder()), 1e8, 1.0);
}

// Through the mesh slice operator with a transformation, the outlines are those of the moved triangles.
TEST_F(OutlineSlicer, TransformedMeshGivesTheOutlinesOfTheMovedTriangles)
{
    T(0, 0, 500, 10000, 0, 500, 10000, 10000, 500);
    T(0, 0, 500, 10000, 10000, 500, 0, 10000, 500);
    MMTransformMatrix move;
    move.MakeTranslation(MMPoint3d<double>(3000, -2000, 1000));
    MStlBaseOperatorCreateSlice op;
    op.SetMesh(&mesh);
    op.options.notSolid = true;
    op.options.trianglesToContours = true;
    MMTransformMatrix const* const transforms[] = {nullptr, &move};
    // One operator serves both passes, first without a transformation and then with the move, so
    // the second pass also shows that the setters take effect on an operator already used.
    for (MMTransformMatrix const* t : transforms)
    {
        op.SetTransform(t);
        M2DSliceZAreaTypeInfo info;
        info.Thickness = 1000;
        M2DSliceZArea area;
        area.SetTypeInfo(info);
        // The slab follows the mesh: the move lifts the triangles from 500 to 1500, so the area's
        // height goes up by the same 1000.
        area.SetZ(t != nullptr ? 1000 : 0);
        op.SetSliceArea(area);
        M2DSlice cut;
        op.target = &cut;
        op.Slice(true);
        ASSERT_EQ(cut.GetBorder().GetNumContours(), 1u) << (t != nullptr);
        EXPECT_NEAR(SlicerTest::NetArea(cut.GetBorder()), 1e8, 1.0);
        std::int64_t box[4];
        M2DSliceUtilities::GetExtremes(cut.GetBorder(), box[0], box[1], box[2], box[3]);
        // Order is least x, least y, greatest x, greatest y. The move adds 3000 to x and -2000 to
        // y, so (10000, 10000) becomes (13000, 8000). The area alone would not notice a missing
        // shift.
        std::vector<std::int64_t> const expected = t != nullptr
                                                       ? std::vector<std::int64_t>{3000, -2000, 13000, 8000}
                                                       : std::vector<std::int64_t>{0, 0, 10000, 10000};
        EXPECT_EQ(std::vector<std::int64_t>(box, box + 4), expected);
    }
}

TEST_F(OutlineSlicer, UpsideDownTrianglesGiveTheSameOutline)
{
    // Clockwise seen from above: entered reversed, the same outline comes out.
    T(0, 0, 500, 10000, 10000, 500, 10000, 0, 500);
    T(0, 0, 500, 0, 10000, 500, 10000, 10000, 500);
    Cut(0, 1000);
    ASSERT_EQ(slice.GetBorder().GetNumContours(), 1u);
    EXPECT_NEAR(SlicerTest::NetArea(slice.GetBorder()), 1e8, 1.0);
}

TEST_F(OutlineSlicer, SteepWallsBecomeTheirCutAtTheMiddleHeight)
{
    T(0, 0, 0, 10000, 0, 0, 10000, 0, 10000); // vertical, crosses the middle 500
    RecordingTarget const t = Cut(0, 1000);
    ASSERT_EQ(t.vectors.size(), 1u);
    EXPECT_FLOAT_EQ(t.vectors[0].first[2], 500.f);
    // The sloping edge follows x = z and meets height 500 at x = 500; the upright edge stays at x
    // = 10000. The line between them is 10000 - 500 = 9500 long.
    EXPECT_FLOAT_EQ(std::fabs(t.vectors[0].second[0] - t.vectors[0].first[0]), 9500.f);
    // From the rising edge's crossing to the falling edge's.
    EXPECT_FLOAT_EQ(t.vectors[0].first[0], 10000.f);
    EXPECT_FLOAT_EQ(t.vectors[0].second[0], 500.f);
    EXPECT_EQ(slice.GetBorder().GetNumContours(), 0u);
}

TEST_F(OutlineSlicer, SteepWallTouchingTheMiddleAtAVertexGivesAZeroLengthLine)
{
    // Only the first corner lies at the middle height 500, the others are above it, so both ends
    // of the line fall on that corner. They are compared exactly, not within a tolerance.
    T(0, 0, 500, 10000, 0, 2000, 5000, 0, 3000);
    RecordingTarget const t = Cut(0, 1000);
    ASSERT_EQ(t.vectors.size(), 1u);
    EXPECT_EQ(t.vectors[0].first, t.vectors[0].second);
    EXPECT_FLOAT_EQ(t.vectors[0].first[0], 0.f);
}

TEST_F(OutlineSlicer, SteepWallWithAnEdgeAtTheMiddleGivesThatEdgeWithFiniteEnds)
{
    // The bottom edge lies wholly at 500. Interpolating a crossing along it would divide by a
    // height difference of 0, which is why the ends are tested for being finite.
    T(1000, 0, 500, 9000, 0, 500, 5000, 0, 4000);
    RecordingTarget const t = Cut(0, 1000);
    ASSERT_EQ(t.vectors.size(), 1u);
    auto const& [a, b] = t.vectors[0];
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_TRUE(std::isfinite(a[k]));
        EXPECT_TRUE(std::isfinite(b[k]));
    }
    // Least and greatest x are compared, so the test leaves the direction of the line open.
    EXPECT_FLOAT_EQ(std::min(a[0], b[0]), 1000.f);
    EXPECT_FLOAT_EQ(std::max(a[0], b[0]), 9000.f);
}

TEST_F(OutlineSlicer, SteepWallBesideTheMiddleAddsNothing)
{
    // The wall begins at 600, inside the slab 0 to 1000 but above its middle 500. Being in the
    // slab is not enough for a steep wall to give a line.
    T(0, 0, 600, 10000, 0, 600, 10000, 0, 5000);
    RecordingTarget const t = Cut(0, 1000);
    EXPECT_TRUE(t.vectors.empty());
    EXPECT_EQ(slice.GetBorder().GetNumContours(), 0u);
}

// In a slab of no thickness only exactly vertical triangles are steep: a tilted one collapses onto its cut
// line, whose two edges cancel, and gives no line either.
TEST_F(OutlineSlicer, ASlabOfNoThicknessMakesOnlyVerticalTrianglesSteep)
{
    // This triangle lies in the plane z = y, tilted by 45 degrees, and height 5000 passes through
    // its interior. The empty result therefore does not come from missing the triangle.
    T(0, 0, 0, 10000, 0, 0, 0, 10000, 10000);
    RecordingTarget const tilted = Cut(5000, 5000);
    EXPECT_TRUE(tilted.vectors.empty());
    EXPECT_EQ(slice.GetBorder().GetNumContours(), 0u);
}

// The parameter is the distance of |n.z| from the steepness limit: negative values make the
// triangle steep, positive ones do not.
class OutlineSteepness : public OutlineSlicer, public ::testing::WithParamInterface<double>
{
};

TEST_P(OutlineSteepness, LimitOfATenthMillimetreSlab)
{
    // A slab of 1000 units: atan(0.1) ~ 0.0997. A plane through the x axis tilted so that |n.z| lies just
    // under or just over the limit.
    double const limit = std::atan(0.1);
    double const nz = limit + GetParam();
    // Normal (0, -sqrt(1 - nz^2), nz): the plane z = y * sqrt(1 - nz^2) / nz.
    double const slope = std::sqrt(1 - nz * nz) / nz;
    // Half the triangle's extent in y, so that z runs from -100000 to 100000 along the slope. For
    // the offset -0.002, nz is about 0.0977, the slope about 10.19 and y 9814. Rounding y shifts
    // nz by only about 5e-6, far less than the smallest offset 0.0002.
    long const y = std::lround(100000 / slope);
    T(0, -y, -100000, 100000, -y, -100000, 0, y, 100000);
    RecordingTarget const t = Cut(0, 1000);
    // The triangle passes through the whole slab in every case, so it has to show up one way or
    // the other: as one line and no contour, or as one contour and no line.
    bool const steep = nz < limit;
    EXPECT_EQ(t.vectors.size(), steep ? 1u : 0u) << nz;
    EXPECT_EQ(slice.GetBorder().GetNumContours(), steep ? 0u : 1u) << nz;
}

// The last row lies between atan(0.1) and 0.1 itself.
INSTANTIATE_TEST_SUITE_P(AroundTheLimit, OutlineSteepness, ::testing::Values(-0.002, 0.002, 0.0002));

// Asked to clear its target, the slicer drops what the target's slice held before the cut.
TEST_F(OutlineSlicer, ACutThatClearsItsTargetDropsWhatTheSliceHeld)
{
    // A contour is put in beforehand and the mesh stays empty, so whatever is left afterwards is
    // old content. Cut cannot be used for this, since it clears the slice itself.
    slice.GetBorderUpdate()->AddNewContour()->AppendPoint(1, 2);
    MSliceSourceStlStandardZOptimized source(&mesh);
    source.UpdateTriangles(0, 1000);
    MSliceMediumZ medium{500, 0, 1000, 1};
    RecordingTarget target(&slice);
    Slicer slicer(&source);
    slicer.SetTarget(&target);
    slicer.SetMedium(&medium);
    slicer.Slice(true);
    target.contours.OnSliceEnd();
    EXPECT_EQ(slice.GetBorder().GetNumContours(), 0u);
}

TEST_F(OutlineSlicer, EmptyListGivesAnEmptyBlockAndNoContours)
{
    // No triangle was added, yet the slicer still announces one vector block to its target.
    RecordingTarget const t = Cut(0, 1000);
    EXPECT_EQ(t.blocks, 1);
    EXPECT_EQ(slice.GetBorder().GetNumContours(), 0u);
}

// Open surfaces in units of 1e-4 mm: an upper hemisphere shell and a terrain patch, outward up.
void AddHemisphere(MStlBase& mesh, double R, int rings, int sectors)
{
    // Point on ring i and sector j. Ring 0 is the pole, where all sectors coincide; ring `rings`
    // is the equator at height 0. Sector `sectors` is a full turn and rounds to the same
    // coordinates as sector 0, so the shell closes around its axis.
    auto at = [R, rings, sectors](int i, int j, double* p) {
        double const theta = std::numbers::pi / 2 * i / rings; // from the pole
        double const phi = 2 * std::numbers::pi * j / sectors;
        p[0] = R * std::sin(theta) * std::cos(phi);
        p[1] = R * std::sin(theta) * std::sin(phi);
        p[2] = R * std::cos(theta);
    };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < sectors; ++j)
        {
            double a[3], b[3], c[3], d[3];
            at(i, j, a), at(i + 1, j, b), at(i + 1, j + 1, c), at(i, j + 1, d);
            auto tri = [&mesh](double const* p, double const* q, double const* r) {
                // Rounding comes last and neighbouring cells compute a common corner from the same
                // i and j, so they get equal integers and no gap opens between them.
                mesh.AddTriangle(std::lround(p[0]), std::lround(p[1]), std::lround(p[2]), std::lround(q[0]),
                                 std::lround(q[1]), std::lround(q[2]), std::lround(r[0]), std::lround(r[1]),
                                 std::lround(r[2]), static_cast<MStlSurface*>(nullptr));
            };
            if (i > 0)
                tri(a, b, c);
            tri(a, c, d);
        }
}

// Lays n by n square cells from the origin, two triangles a cell. With n = 24 and a cell of 8000
// that is 1152 triangles over 192000 units a side.
void AddTerrain(MStlBase& mesh, int n, double cell)
{
    // The two waves bound the height to 30000 + 8000 = 38000 either side of zero.
    auto h = [](double x, double y) { return 30000 * std::sin(x / 40000) * std::cos(y / 55000) + 8000 * std::sin((x + y) / 13000); };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            double const x0 = i * cell, y0 = j * cell, x1 = x0 + cell, y1 = y0 + cell;
            auto p = [&](double x, double y) {
                return std::vector<long>{std::lround(x), std::lround(y), std::lround(h(x, y))};
            };
            auto tri = [&mesh](std::vector<long> const& a, std::vector<long> const& b, std::vector<long> const& c) {
                mesh.AddTriangle(a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2], static_cast<MStlSurface*>(nullptr));
            };
            // Both triangles run counterclockwise seen from above and share the diagonal from (x0,
            // y0) to (x1, y1), so their normals point up.
            tri(p(x0, y0), p(x1, y0), p(x1, y1));
            tri(p(x0, y0), p(x1, y1), p(x0, y1));
        }
}

struct SurfaceCase
{
    // Goes into the test's name and the scratch file names, so it has to be unique among the cases
    // and made of characters that GoogleTest accepts in names.
    char const* name;
    int kind; // 0 hemisphere, 1 terrain
};

class OutlineAgainstShapely : public ::testing::TestWithParam<SurfaceCase>
{
};

TEST_P(OutlineAgainstShapely, SlabOutlineAreaMatchesTheUnionOfTriangleSlabParts)
{
    // A non-zero status from the trial import skips the test, so a machine without the module
    // reports a skip and not a failure.
    if (std::system((std::string(TREV_PYTHON3) + " -c 'import shapely' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "python3-shapely is not installed";
    MStlBase mesh;
    if (GetParam().kind == 0)
        AddHemisphere(mesh, 100000, 24, 48);
    else
        AddTerrain(mesh, 24, 8000);
    // The mesh goes to the script as JSON, a list of triangles with three [x, y, z] corners each,
    // in the integer coordinates the slicer itself works on.
    std::ostringstream triangles;
    triangles << "[";
    bool first = true;
    for (unsigned long s = 0; s < mesh.GetNumSurfaces(); ++s)
        for (auto* e = mesh.GetSurface(s)->GetBeginTriangle(); e != nullptr; e = e->next)
        {
            triangles << (first ? "" : ",") << "[";
            first = false;
            for (int k = 0; k < 3; ++k)
            {
                MStlPoint const* p = e->element.GetPoint(k);
                triangles << (k ? "," : "") << "[" << p->GetX() << "," << p->GetY() << "," << p->GetZ() << "]";
            }
            triangles << "]";
        }
    triangles << "]";
    std::string const triPath = Scratch(std::string("outline-") + GetParam().name + ".json");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the script opens it.
    std::ofstream(triPath) << triangles.str();
    // The slab part of every triangle that is not steep (steep ones are lines in our outline), by
    // clipping against z >= L and z <= H, projected to xy and united.
    std::string const script =
        "import json,sys,math\n"
        "from shapely.geometry import Polygon\n"
        "from shapely.ops import unary_union\n"
        "tris=json.load(open(sys.argv[1])); L=float(sys.argv[2]); H=float(sys.argv[3])\n"
        "lim=math.atan(100.0/(H-L))\n"
        "def clip(poly,keep,cut):\n"
        "  out=[]\n"
        "  for i in range(len(poly)):\n"
        "    p=poly[i]; q=poly[(i+1)%len(poly)]\n"
        "    if keep(p): out.append(p)\n"
        "    if keep(p)!=keep(q):\n"
        "      s=(cut-p[2])/(q[2]-p[2]); out.append([p[k]+s*(q[k]-p[k]) for k in range(3)])\n"
        "  return out\n"
        "parts=[]\n"
        "for t in tris:\n"
        "  e1=[t[1][k]-t[0][k] for k in range(3)]; e2=[t[2][k]-t[0][k] for k in range(3)]\n"
        "  n=[e1[1]*e2[2]-e1[2]*e2[1], e1[2]*e2[0]-e1[0]*e2[2], e1[0]*e2[1]-e1[1]*e2[0]]\n"
        "  ln=math.sqrt(sum(c*c for c in n))\n"
        "  if ln==0 or abs(n[2]/ln)<=lim: continue\n"
        "  p=clip(t,lambda v: v[2]>=L,L); p=clip(p,lambda v: v[2]<=H,H) if p else p\n"
        "  if len(p)>=3:\n"
        "    g=Polygon([(v[0],v[1]) for v in p]).buffer(0)\n"
        "    if g.area>0: parts.append(g)\n"
        "u=unary_union(parts) if parts else Polygon()\n"
        "print('%.1f' % u.area)\n";
    std::string const scriptPath = Scratch(std::string("outline-area-") + GetParam().name + ".py");
    std::ofstream(scriptPath) << script;

    MStlBaseOperatorCreateSlice op;
    op.SetMesh(&mesh);
    op.options.notSolid = true;
    op.options.trianglesToContours = true;
    M2DSliceZAreaTypeInfo info;
    // The script derives its steepness limit from the slab height: for 2000 units it is atan(100 /
    // 2000), about 0.05, below which a triangle counts as a line and adds no area.
    info.Thickness = 2000;
    int checked = 0;
    double worst = 0;
    // Samples slabs over the height of the mesh. For the hemisphere, which starts at 0, the
    // heights are 1500, 10500 and so on up to 91500, eleven slabs.
    for (std::int64_t z = mesh.GetZMin() + 1500; z < mesh.GetZMax(); z += 9000)
    {
        M2DSliceZArea area;
        area.SetTypeInfo(info);
        area.SetZ(z);
        op.SetSliceArea(area);
        M2DSlice slice;
        // The operator holds a plain pointer, so it is set anew for each slab's own slice before
        // slicing.
        op.target = &slice;
        op.Slice(true);
        // The script gets the bounds the area worked out, not z and the thickness, so both sides
        // measure the same slab.
        std::string const out = TrevTest::CommandOutput(std::string(TREV_PYTHON3) + " " + scriptPath + " " + triPath +
                                                        " " + std::to_string(area.zBottom) + " " +
                                                        std::to_string(area.zTop));
        double theirs = 0;
        // If the script fails it prints no number; the test then stops here and shows what came
        // out instead.
        ASSERT_EQ(std::sscanf(out.c_str(), "%lf", &theirs), 1) << out;
        double ours = 0, perimeter = 0;
        for (M2DSliceContour const* c = slice.GetBorder().GetFirstContour(); c; c = c->GetNextContour())
        {
            ASSERT_TRUE(c->IsClosed()) << z;
            double const a = std::fabs(TrevSDK::AM::Slicer::OrientationSum(*c)) / 2.0;
            // The size comes without its sign and the contour's own outer or inner mark decides
            // whether it counts, so holes are taken off the area.
            ours += c->IsOuter() ? a : -a;
            M2DSliceContourPoint const* p = c->GetFirstPoint();
            // Reads p->next for every point, the last included, so the points have to form a ring;
            // this is why the contour is first asserted to be closed.
            for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
                perimeter += std::hypot(double(p->next->x - p->x), double(p->next->y - p->y));
        }
        worst = std::max(worst, std::fabs(ours - theirs) / (perimeter * 2.0 + 1.0));
        // The allowance grows with the border: shifting an outline of length P sideways by 2 units
        // changes its area by about 2 * P. The added 1.0 leaves some room where no contour came
        // out and the perimeter is 0.
        EXPECT_NEAR(ours, theirs, perimeter * 2.0 + 1.0) << GetParam().name << " slab " << area.zBottom << ".." << area.zTop;
        ++checked;
    }
    // Without this a loop that never ran would pass, having compared nothing.
    EXPECT_GE(checked, 5);
    RecordProperty("slabs", checked);
    RecordProperty("worstDeviationOverAllowance", std::to_string(worst));
}

INSTANTIATE_TEST_SUITE_P(Surfaces, OutlineAgainstShapely,
                         ::testing::Values(SurfaceCase{"hemisphere", 0}, SurfaceCase{"terrain", 1}),
                         [](auto const& info) { return std::string(info.param.name); });
} // namespace
