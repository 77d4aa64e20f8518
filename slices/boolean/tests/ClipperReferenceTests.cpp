// Agreement with Clipper, a polygon library written elsewhere, on random and
// adversarial polygon sets: areas of unions, intersections, differences and
// rounded offsets, and point-in-polygon answers.

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "BooleanTestHelpers.h"
#include "slices/boolean/AUBoolean.h"

#include <polyclipping/clipper.hpp>

using namespace booltest;

namespace
{
using ClipperLib::Path;
using ClipperLib::Paths;

// Our material lies right of a contour (clockwise outer); Clipper's outer
// paths run counter-clockwise. Contours are reversed on the way across.
Paths ToClipper(const std::vector<Poly>& polys)
{
    // Every contour is reversed, holes included, so an outer and its holes still run opposite
    // ways. The filling rules used with these paths depend on that.
    Paths out;
    for (const Poly& p : polys)
    {
        Path q;
        for (auto it = p.rbegin(); it != p.rend(); ++it)
            q.push_back(ClipperLib::IntPoint(it->x, it->y));
        out.push_back(q);
    }
    return out;
}

// Undoes ToClipper: reversing a second time turns counter-clockwise outers back to clockwise, so
// material is again on the right.
std::vector<Poly> FromClipper(const Paths& paths)
{
    std::vector<Poly> out;
    for (const Path& q : paths)
    {
        Poly p;
        for (auto it = q.rbegin(); it != q.rend(); ++it)
            p.push_back({long(it->X), long(it->Y)});
        out.push_back(p);
    }
    return out;
}

// The areas are signed: holes run clockwise in a Clipper solution and count negative, so the plain
// sum is outers minus holes.
double ClipperArea(const Paths& paths)
{
    double a = 0;
    for (const Path& q : paths)
        a += ClipperLib::Area(q);
    return a;
}

// Total edge length, holes included, used to scale the tolerances: moving an edge sideways by one
// unit changes the area by about its length. The ring is walked by point count, because next leads
// from the last point back to the first.
double Perimeter(const MLongBorder& b)
{
    double s = 0;
    for (const MLongBorderContour* c = b.GetFirstContour(); c; c = c->GetNextContour())
    {
        const MLongBorderPoint* p = c->GetFirstPoint();
        for (uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            s += std::hypot(double(p->next->x - p->x), double(p->next->y - p->y));
    }
    return s;
}

// A clean (non-overlapping) set, so that both libraries read it the same way.
std::vector<Poly> Clean(const std::vector<Poly>& raw)
{
    // Positive filling keeps what has a winding above zero after the reversal. Parts of a
    // self-crossing polygon that wind the other way vanish, so the cleaned set can have fewer
    // contours than the raw one, or none.
    Paths out;
    ClipperLib::SimplifyPolygons(ToClipper(raw), out, ClipperLib::pftPositive);
    return FromClipper(out);
}

// Builds one input set from the shared generator. Each draw moves the generator on, so adding,
// removing or reordering a draw changes every later set of the test.
std::vector<Poly> MakeSet(std::mt19937& rng, int kind)
{
    std::vector<Poly> v;
    std::uniform_int_distribution<long> c(0, 6), centre(10000, 50000);
    std::uniform_int_distribution<int> n(3, 16);
    switch (kind)
    {
    case 0: // self-crossing
        // The bound is drawn again on each pass. The first pass is certain, a second follows in
        // two cases of three, and a fourth never comes.
        for (int i = 0; i < 1 + int(rng() % 3); ++i)
            v.push_back(RandomPolygon(rng, 0, 60000, n(rng)));
        break;
    case 1: // lattice rectangles: shared edges, collinear overlaps, holes
        for (int i = 0; i < 1 + int(rng() % 4); ++i)
        {
            long x0 = c(rng), x1 = c(rng), y0 = c(rng), y1 = c(rng);
            // Equal picks would give a rectangle of no width. With both at 3, x1 becomes 4 and the
            // width is 10000; with both at 6 it reaches 70000.
            if (x0 == x1)
                ++x1;
            if (y0 == y1)
                ++y1;
            v.push_back(RectCW(std::min(x0, x1) * 10000, std::min(y0, y1) * 10000, std::max(x0, x1) * 10000,
                               std::max(y0, y1) * 10000));
        }
        // The sides at 21000 and 39000 lie off the lattice lines. Under one rectangle covering
        // 20000 to 40000 the winding is 1 - 1 = 0 and a hole appears; under two it is 2 - 1 = 1
        // and the material stays.
        if (rng() % 2)
            v.push_back(RectCCW(21000, 21000, 39000, 39000));
        break;
    default: // stars
        for (int i = 0; i < 1 + int(rng() % 2); ++i)
            v.push_back(RandomStar(rng, centre(rng), centre(rng), 2000, 25000, n(rng)));
        break;
    }
    return Clean(v);
}

TEST(ClipperReference, BooleanAreasAndPointsAgree)
{
    std::mt19937 rng(31337);
    int cases = 0;
    for (int iter = 0; iter < 300; ++iter)
    {
        // The two indexes run through all nine pairs of kinds every nine iterations. Set pa is
        // drawn before pb, from the same generator.
        const std::vector<Poly> pa = MakeSet(rng, iter % 3), pb = MakeSet(rng, (iter / 3) % 3);
        const MLongBorder a = MakeBorder(pa), b = MakeBorder(pb);
        struct OpRow
        {
            ClipperLib::ClipType type;
            bool (*ours)(const MLongBorder&, const MLongBorder&, MLongBorder&, AU::M2DBooleanOptions*);
            const char* name;
        } ops[] = {{ClipperLib::ctUnion, AU::BooleanUnite, "union"},
                   {ClipperLib::ctIntersection, AU::BooleanIntersect, "intersection"},
                   {ClipperLib::ctDifference, AU::BooleanSubtract, "difference"}};
        for (const OpRow& op : ops)
        {
            MLongBorder r;
            // A call through the function pointer gets no default arguments, so the options must
            // be passed here, unlike in the direct call for the union below.
            op.ours(a, b, r, nullptr);
            ClipperLib::Clipper clip;
            clip.AddPaths(ToClipper(pa), ClipperLib::ptSubject, true);
            clip.AddPaths(ToClipper(pb), ClipperLib::ptClip, true);
            Paths sol;
            clip.Execute(op.type, sol, ClipperLib::pftPositive, ClipperLib::pftPositive);
            // Allows two units of area per unit of contour length, for crossings rounded to
            // integers. A square of side 10000 gets 80002 against an area of 1e8. The added 1
            // keeps the bound above zero when the result is empty.
            const double tol = 2.0 * (Perimeter(r) + 1);
            ASSERT_NEAR(MaterialArea(r), ClipperArea(sol), tol) << op.name << " iter " << iter;
            ++cases;
        }
        // Point-in-polygon on the union: inside or on the boundary.
        MLongBorder u;
        AU::BooleanUnite(a, b, u);
        ClipperLib::Clipper clip;
        clip.AddPaths(ToClipper(pa), ClipperLib::ptSubject, true);
        clip.AddPaths(ToClipper(pb), ClipperLib::ptClip, true);
        Paths sol;
        clip.Execute(ClipperLib::ctUnion, sol, ClipperLib::pftPositive, ClipperLib::pftPositive);
        std::vector<MMPoint2d<long>> pts;
        // At most 25 by 25 sample points. The starts at 500 and 700 with steps of 2500 never hit a
        // multiple of 10000, so no sample falls on a lattice line. Points within 2 units of an
        // edge are left out, as rounding may put them on either side.
        for (long y = 500; y < 62000; y += 2500)
            for (long x = 700; x < 62000; x += 2500)
                if (DistanceToEdges(u, double(x), double(y)) > 2)
                    pts.push_back({x, y});
        std::vector<bool> inside;
        AU::DeterminePointPositions(u, pts, inside);
        for (size_t k = 0; k < pts.size(); ++k)
        {
            // Outers containing the point add one and holes take one off. A point on an island
            // inside a hole gives 1 - 1 + 1 = 1 and counts as inside.
            int w = 0;
            for (const Path& q : sol)
                if (ClipperLib::PointInPolygon(ClipperLib::IntPoint(pts[k].x, pts[k].y), q) != 0)
                    w += ClipperLib::Orientation(q) ? 1 : -1;
            ASSERT_EQ(inside[k], w > 0) << "iter " << iter << " point " << pts[k].x << "," << pts[k].y;
        }
    }
    EXPECT_EQ(cases, 900);
}

TEST(ClipperReference, RoundedOffsetAreasAgree)
{
    std::mt19937 rng(2718);
    for (int iter = 0; iter < 150; ++iter)
    {
        const std::vector<Poly> p = MakeSet(rng, iter % 3);
        // The sign alternates and the size runs from 500 to 5499. Together with the three kinds,
        // every six iterations cover each kind both growing and shrinking.
        const long d = (iter % 2 ? 1 : -1) * (500 + long(rng() % 5000));
        const long tol = 100;
        MLongBorder in = MakeBorder(p), out;
        AU::OrientBorder2D(in);
        AU::M2dOffsetParameters prm;
        prm.rounded = true;
        prm.roundingTolerance = tol;
        AU::OffsetBorder2D(in, out, d, &prm);
        ClipperLib::ClipperOffset co;
        co.ArcTolerance = double(tol);
        co.AddPaths(ToClipper(p), ClipperLib::jtRound, ClipperLib::etClosedPolygon);
        Paths sol;
        co.Execute(sol, double(-d)); // Clipper grows with a positive delta
        // Both approximate arcs by chords within the tolerance, from different sides.
        const double slack = (Perimeter(out) + 1) * (0.5 * tol + 2);
        // With a tolerance of 100 the slack is 52 units of area per unit of contour length: half
        // the chord tolerance plus 2 for rounding.
        ASSERT_NEAR(MaterialArea(out), ClipperArea(sol), slack) << "iter " << iter << " d " << d;
    }
}
} // namespace

namespace
{
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

Paths ClipperOp(ClipperLib::ClipType type, const std::vector<Poly>& pa, const std::vector<Poly>& pb)
{
    ClipperLib::Clipper clip;
    clip.AddPaths(ToClipper(pa), ClipperLib::ptSubject, true);
    clip.AddPaths(ToClipper(pb), ClipperLib::ptClip, true);
    Paths sol;
    clip.Execute(type, sol, ClipperLib::pftPositive, ClipperLib::pftPositive);
    return sol;
}

// Material areas in exact integers: far from the origin the double sums lose
// the small areas. Clipper's paths run the other way round.
double ExactArea(const MLongBorder& b)
{
    // For the triangle (d, d), (d, d + 10), (d + 10, d) the terms are 0, 10 * (2d + 10) and -10 *
    // 2d, which leave 100, halved to 50. Near d = 2^62 each large term is about 2^66, where
    // neighbouring doubles are 16384 apart, so the 100 would be lost. Halving waits until the sum
    // is complete.
    __int128 s = 0;
    for (const MLongBorderContour* c = b.GetFirstContour(); c; c = c->GetNextContour())
    {
        const MLongBorderPoint* p = c->GetFirstPoint();
        // Open contours enclose no material and add nothing. The x difference is taken in 64 bits
        // before widening, so the ends of one edge must lie less than 2^63 apart.
        for (uint64_t i = 0; c->IsClosed() && i < c->GetNumPoints(); ++i, p = p->next)
            s += __int128(p->next->x - p->x) * (__int128(p->y) + p->next->y);
    }
    return double(s) / 2;
}

// The x difference is taken the other way round than for a border, so counter-clockwise outers
// come out positive here and the two results compare directly. The modulo closes the path; an
// empty path never reaches it.
double ExactArea(const Paths& paths)
{
    __int128 s = 0;
    for (const Path& q : paths)
        for (size_t i = 0; i < q.size(); ++i)
        {
            const ClipperLib::IntPoint& a = q[i];
            const ClipperLib::IntPoint& n = q[(i + 1) % q.size()];
            s += __int128(a.X - n.X) * (__int128(a.Y) + n.Y);
        }
    return double(s) / 2;
}

// Every call of the far and many-contour families must finish well within this.
constexpr double kCallSeconds = 2.0;

// Runs the three operations on the same two sets and checks time, area and, if asked, contour
// count. The checks do not stop the function, so a failing operation still lets the others report.
// Pass false for sameCount when contours may touch.
void ExpectAgreement(const std::vector<Poly>& pa, const std::vector<Poly>& pb, const std::string& what,
                     bool sameCount = true)
{
    const MLongBorder a = MakeBorder(pa), b = MakeBorder(pb);
    struct OpRow
    {
        ClipperLib::ClipType type;
        bool (*ours)(const MLongBorder&, const MLongBorder&, MLongBorder&, AU::M2DBooleanOptions*);
        const char* name;
    } ops[] = {{ClipperLib::ctUnion, AU::BooleanUnite, "union"},
               {ClipperLib::ctIntersection, AU::BooleanIntersect, "intersection"},
               {ClipperLib::ctDifference, AU::BooleanSubtract, "difference"}};
    for (const OpRow& op : ops)
    {
        MLongBorder r;
        const Clock::time_point t0 = Clock::now();
        op.ours(a, b, r, nullptr);
        // The clock covers our call alone; the reference below is not timed.
        EXPECT_LT(SecondsSince(t0), kCallSeconds) << what << " " << op.name;
        // The reference works cluster by cluster (shells more than 2^30 apart
        // do not meet), each moved next to the origin: Clipper's orientation
        // tests run in double precision and fail far out.
        std::vector<std::pair<Pt, std::pair<std::vector<Poly>, std::vector<Poly>>>> clusters;
        // Puts a polygon into the first cluster whose origin is within 2^30 of its first point, or
        // opens one with that point as origin. Both sets share the clusters, so neighbours from pa
        // and pb still meet. For the triangles at d = 1e9 the distance is 2e9, above about 1.07e9,
        // and they part; at 1e6 they stay together. Distances are summed in double to avoid
        // integer overflow. Each polygon needs at least one point.
        auto place = [&](const Poly& p, bool second) {
            size_t k = 0;
            while (k < clusters.size() && std::fabs(double(p[0].x) - double(clusters[k].first.x)) +
                                                  std::fabs(double(p[0].y) - double(clusters[k].first.y)) >
                                              0x1p30)
                ++k;
            if (k == clusters.size())
                clusters.push_back({p[0], {}});
            Poly q;
            for (const Pt& v : p)
                q.push_back({v.x - clusters[k].first.x, v.y - clusters[k].first.y});
            (second ? clusters[k].second.second : clusters[k].second.first).push_back(q);
        };
        for (const Poly& p : pa)
            place(p, false);
        for (const Poly& p : pb)
            place(p, true);
        Paths sol;
        // The parts are joined without being moved back: shifting changes neither area nor number
        // of contours, and nothing else is read from them.
        for (const auto& c : clusters)
        {
            const Paths part = ClipperOp(op.type, c.second.first, c.second.second);
            sol.insert(sol.end(), part.begin(), part.end());
        }
        const double area = ExactArea(sol);
        const double tol = 2.0 * (Perimeter(r) + 1);
        EXPECT_NEAR(ExactArea(r), area, tol) << what << " " << op.name;
        // Contours touching at a point stay apart here; Clipper may join them.
        if (sameCount)
        {
            EXPECT_EQ(r.GetNumContours(), sol.size()) << what << " " << op.name;
        }
    }
}

// Far-apart shells: two triangles at the origin and at (D, D), and a pair 100
// units apart out there, with a star in between for some spans.
class FarApartShells : public ::testing::TestWithParam<double>
{
};

TEST_P(FarApartShells, AgreeWithClipperQuickly)
{
    const long d = long(GetParam());
    const Poly near = {{0, 0}, {0, 10}, {10, 0}};
    const Poly far = {{d, d}, {d, d + 10}, {d + 10, d}};
    const Poly farPair = {{d + 100, d}, {d + 100, d + 10}, {d + 110, d}};
    // Cuts into the far triangle above x = d + 3 and below y = d + 4: the overlap is 7 wide at the
    // bottom and 3 at the top, so its area is 20. The near triangle stays untouched.
    const Poly farSquare = RectCW(d + 3, d - 5, d + 120, d + 4);
    ExpectAgreement({near}, {far}, "triangles");
    ExpectAgreement({far}, {farPair}, "pair");
    ExpectAgreement({near, far}, {farSquare}, "square");
    std::mt19937 rng(99);
    ExpectAgreement({near, far, RandomStar(rng, d / 2, d / 3, 100, 90000, 9)}, {farSquare}, "star");
    // All three triangles sit in one border, and the far two have a gap of 90 units between them,
    // so unifying must leave three contours.
    MLongBorder u = MakeBorder({near, far, farPair});
    const Clock::time_point t0 = Clock::now();
    AU::BooleanUnify(u, 0, nullptr);
    EXPECT_LT(SecondsSince(t0), kCallSeconds);
    EXPECT_EQ(u.GetNumContours(), 3u);
}

// The last span leaves 2^22 units below 2^62, so the largest offset, d + 120, stays under it.
INSTANTIATE_TEST_SUITE_P(Spans, FarApartShells,
                         ::testing::Values(1e6, 1e9, 1e10, 1e11, 0x1p40, 0x1p62 - 0x1p22));

TEST(FarApartShellsRange, BeyondTheRangeIsRefusedWithTheSpan)
{
    // Every coordinate fits a long by itself; it is the distance between the two shells, almost
    // 2^63, that must be refused.
    const long d = long(0x1p62);
    const MLongBorder a = MakeBorder({{{-d, -d}, {-d, -d + 10}, {-d + 10, -d}}});
    const MLongBorder b = MakeBorder({{{d - 20, d - 20}, {d - 20, d - 10}, {d - 10, d - 20}}});
    MLongBorder r;
    try
    {
        AU::BooleanUnite(a, b, r, nullptr);
        FAIL() << "no error";
    }
    catch (const std::length_error& e)
    {
        EXPECT_NE(std::string(e.what()).find("span"), std::string::npos) << e.what();
    }
}

// Kept connecting lines are laid in full: far-apart shells that would need
// too many of their pieces are refused, quickly, with the span and the
// result untouched; nearer ones are kept.
TEST(FarApartShellsRange, KeptConnectingLinesBeyondTheirAllowanceAreRefusedWithTheSpan)
{
    const struct Row
    {
        double d;
        // The two refused spans are accepted by the same union with default options in
        // AgreeWithClipperQuickly; here convertMirrorLines makes the difference.
        bool refused;
    } rows[] = {{1e6, false}, {1e9, false}, {0x1p40, true}, {0x1p62 - 0x1p22, true}};
    for (const Row& row : rows)
    {
        const long d = long(row.d);
        const MLongBorder a = MakeBorder({{{0, 0}, {0, 10}, {10, 0}}});
        const MLongBorder b = MakeBorder({{{d, d}, {d, d + 10}, {d + 10, d}}});
        AU::M2DBooleanOptions keep;
        keep.convertMirrorLines = true;
        // The result starts as a four-point square, so that a refusal can be seen to have left it
        // alone: one contour with four points.
        MLongBorder r = MakeBorder({RectCW(0, 0, 5, 5)});
        const Clock::time_point t0 = Clock::now();
        try
        {
            AU::BooleanUnite(a, b, r, &keep);
            EXPECT_FALSE(row.refused) << row.d << ": no error";
            EXPECT_GE(r.GetNumContours(), 2u) << row.d;
        }
        catch (const std::length_error& e)
        {
            EXPECT_TRUE(row.refused) << row.d << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find("span"), std::string::npos) << e.what();
            // Must stop the test on failure, because the next line dereferences the first contour.
            ASSERT_EQ(r.GetNumContours(), 1u) << row.d;
            EXPECT_EQ(r.GetFirstContour()->GetNumPoints(), 4u) << row.d;
        }
        EXPECT_LT(SecondsSince(t0), kCallSeconds) << row.d;
    }
}

// Many small contours: a grid of small squares and triangles, some touching
// or overlapping, against a shifted grid.
TEST(ManySmallContours, AgreeWithClipperQuickly)
{
    std::mt19937 rng(4242);
    for (int round = 0; round < 4; ++round)
    {
        std::vector<Poly> pa, pb;
        for (int i = 0; i < 40; ++i)
            for (int j = 0; j < 40; ++j)
            {
                // Cells are 3000 apart with a shift of up to 699, while rectangles are 2000 to
                // 3499 wide, so some reach into the next column and overlap their neighbour. Clean
                // merges such overlaps before the comparison.
                const long x = i * 3000 + long(rng() % 700), y = j * 3000 + long(rng() % 700);
                if ((i + j + round) % 3 == 0)
                    pa.push_back({{x, y}, {x + 1200, y + 2600}, {x + 2600, y}});
                else
                    pa.push_back(RectCW(x, y, x + 2000 + long(rng() % 1500), y + 2000));
                if (rng() % 2)
                    pb.push_back(RectCW(x + 900, y + 900, x + 2900, y + 1700));
            }
        ExpectAgreement(Clean(pa), Clean(pb), "grid " + std::to_string(round), false);
    }
}
} // namespace
