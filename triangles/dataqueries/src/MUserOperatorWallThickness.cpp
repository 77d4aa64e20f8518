/*
 * Measures, for each selected triangle, the distance through the material to the nearest opposite
 * wall, and writes it to a mask. Candidate walls are grouped by the direction of their normals
 * into 32 circles on the unit sphere, each with its own search tree. Operate fills the circles and
 * builds the trees, then searches only circles whose normals can oppose the measured triangle. One
 * best distance is carried from circle to circle, so a near wall found early narrows the later
 * searches.
 */
#include "triangles/dataqueries/MUserOperatorWallThickness.h"

#include "common/progress/ProgressReporters.h"
#include "math/mathcore/MMTriangle.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/dataqueries/WrapperTreeUtilities.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
using P3 = MMPoint3d<double>;
using StlHandle = TrevMesh::StlBase::Handle::StlConstImpl<TrevMesh::StlBase::Handle::StlBasePolicy>;

constexpr double kPi = 3.141592653589793;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPlaneTolerance = 1.4901161193847656e-8;

P3 NormalOf(MStlTriangle const& t)
{
    float const* n = t.GetNormal();
    return P3(n[0], n[1], n[2]);
}

// acos of a dot product of unit vectors; rounding may push the product just past +-1.
double SafeAcos(double x) { return std::acos(std::clamp(x, -1.0, 1.0)); }

bool Allowed(MDataMask<MStlTriangle, bool> const* mask, MStlTriangle const& t)
{
    return mask == nullptr || mask->GetInfo(t);
}
} // namespace

double TrevSDK::Triangles::DistanceT2T2(MStlTriangle const* a, MStlTriangle const* b, P3* onA, P3* onB)
{
    // A null triangle gives 0, the same answer as touching triangles, and leaves both points
    // unwritten.
    if (a == nullptr || b == nullptr)
        return 0;
    P3 const ca[3] = {a->GetVertex(0), a->GetVertex(1), a->GetVertex(2)};
    P3 const cb[3] = {b->GetVertex(0), b->GetVertex(1), b->GetVertex(2)};
    return MTriangle3dUtilities::DistanceT2T2<double>(ca, NormalOf(*a), cb, NormalOf(*b), onA, onB);
}

MUserOperatorWallThickness::MSearchParams::MSearchParams(MParams const& p)
    : minimumThickness(p.minimumThickness), maximumThickness(p.maximumThickness), oppositeAngle(p.oppositeAngle),
      directionAngle(p.directionAngle), oppositeAngleRadians(p.oppositeAngle * kPi / 180),
      cosOppositeAngle(std::cos(p.oppositeAngle * kPi / 180)), cosDirectionAngle(std::cos(p.directionAngle * kPi / 180))
{
}

// Returns the squared distance, or the squared maximum thickness when the candidate is no opposite
// wall. DistanceSqr relies on that value to recognise a rejection.
double MUserOperatorWallThickness::_ComputeSqrDistanceBetweenTwoTriangles(MStlTriangle const* candidate,
                                                                          MStlTriangle const* measured,
                                                                          MSearchParams const& params)
{
    double const R2 = params.maximumThickness * params.maximumThickness;
    P3 const nA = NormalOf(*candidate);
    P3 const nB = NormalOf(*measured);
    // The angle between the normals must be at least oppositeAngle. At 120 degrees the limit is
    // -0.5: perpendicular faces, with a dot product of 0, are rejected, and exactly opposed ones,
    // with -1, pass.
    if (nA.Dot(nB) > params.cosOppositeAngle)
        return R2;
    P3 pA, pB;
    double const d2 = TrevSDK::Triangles::DistanceT2T2(candidate, measured, &pA, &pB);
    if (d2 == 0)
    {
        // Touching triangles give no direction to test, so the side decides. A measured corner in
        // front of the candidate's plane, or all three in it, means no wall; otherwise the
        // thickness is 0, as where two faces meet at a sharp edge.
        int inPlane = 0;
        for (int k = 0; k < 3; ++k)
        {
            double const s = nA.Dot(measured->GetVertex(k) - pA);
            if (std::fabs(s) < kPlaneTolerance)
                ++inPlane;
            else if (s > 0)
                return R2;
        }
        return inPlane == 3 ? R2 : 0;
    }
    P3 u = pA - pB;
    u.Normalise();
    // The way from measured to candidate must run against nB and along nA. For a slab from z = 0
    // to 2 measured on top, u and nA are (0, 0, -1) and nB is (0, 0, 1), so it passes with d2 = 4;
    // across an air gap the signs are reversed.
    if (nA.Dot(u) < 0 || nB.Dot(u) > 0)
        return R2;
    // A limit of 0 or less cannot fail against absolute values, so the test is skipped.
    if (params.cosDirectionAngle <= 0)
        return d2;
    if (std::fabs(nA.Dot(u)) >= params.cosDirectionAngle && std::fabs(nB.Dot(u)) >= params.cosDirectionAngle)
        return d2;
    return R2;
}

MUserOperatorWallThickness::NearestTriangleQueryWallThickness::NearestTriangleQueryWallThickness(
    MStlTriangle const* triangle, MSearchParams const* params)
    : _triangle(triangle), _params(params)
{
    M3DBoundingBox<long> box;
    triangle->GetBoundingBox(box);
    for (int a = 0; a < 3; ++a)
    {
        // The source box alternates minimum and maximum per axis; _box holds the three minima,
        // then the three maxima.
        _box[a] = static_cast<double>(box[2 * a]);
        _box[3 + a] = static_cast<double>(box[2 * a + 1]);
    }
}

double MUserOperatorWallThickness::NearestTriangleQueryWallThickness::DistanceSqr(Triangle const& candidate) const
{
    double const d = _ComputeSqrDistanceBetweenTwoTriangles(candidate.triangle, _triangle, *_params);
    // A candidate that is not an opposite wall answers the search radius; rejecting it outright keeps it
    // from being reported as the nearest wall when nothing nearer was found.
    double const R = _params->maximumThickness;
    return d >= R * R ? kInf : d;
}

double MUserOperatorWallThickness::NearestTriangleQueryWallThickness::DistanceSqr(M3DBoundingBox<double> const& b) const
{
    // A lower bound on the distance to anything in the box, which lets the tree skip far nodes.
    // Axes that overlap add nothing; gaps of 3 in x and 4 in y give 9 + 16 = 25.
    double s = 0;
    for (int a = 0; a < 3; ++a)
    {
        double const nodeMin = b[2 * a], nodeMax = b[2 * a + 1];
        if (nodeMin > _box[3 + a])
            s += (nodeMin - _box[3 + a]) * (nodeMin - _box[3 + a]);
        else if (_box[a] > nodeMax)
            s += (nodeMax - _box[a]) * (nodeMax - _box[a]);
    }
    return s;
}

MUserOperatorWallThickness::SphericalCircle::SphericalCircle(P3 const& centre) : _centre(centre)
{
    _centre.Normalise();
}

void MUserOperatorWallThickness::SphericalCircle::AddTriangle(MStlTriangle const& triangle)
{
    _triangles.push_back(Triangle{&triangle});
    // The radius grows to cover each normal added and is not reset by later runs, so the angle
    // estimate may become too low but not too high.
    _angularRadius = std::max(_angularRadius, SafeAcos(NormalOf(triangle).Dot(_centre)));
}

void MUserOperatorWallThickness::SphericalCircle::ConstructTree(MStlBase const* mesh)
{
    _tree.reset();
    _mesh = mesh;
    _leafCapacity = _mode == 2 ? 3 : _mode == 1 ? 30 : 10;
    MeshQueries::TreeParams params;
    params.precalculateBoxes = _precomputeBoxes;
    params.leafCapacity = _leafCapacity;
    StlHandle const handle(mesh);
    _tree = std::make_unique<MeshQueries::M3DObjectTree<Triangle>>(
        _triangles.begin(), _triangles.end(), MeshQueries::WrapperTreeUtilities::BBoxCalculator<StlHandle>(handle),
        params);
    // Frees the list, so triangles have to be added again before the next ConstructTree.
    std::vector<Triangle>().swap(_triangles);
    _treeBuilt = true;
}

double MUserOperatorWallThickness::SphericalCircle::LowerEstimateAngleTo(P3 const& direction) const
{
    // No normal in the circle is nearer to the direction than this: with the centre 100 degrees
    // away and a radius of 25, the answer is 75.
    return std::max(0.0, SafeAcos(_centre.Dot(direction)) - _angularRadius);
}

MUserOperatorWallThickness::Triangle
MUserOperatorWallThickness::SphericalCircle::NearestWallTriangle(NearestTriangleQueryWallThickness& query,
                                                                 double& best) const
{
    Triangle found = TrevMesh::StlBase::Handle::ConstantsInvalid<void>::INVALID_TRIANGLE;
    if (!_tree || _tree->GetRoot() == nullptr)
        return found;
    double bestSqr = std::isinf(best) ? best : best * best;
    _tree->_NearestObject(_tree->GetRoot(), query, bestSqr, found);
    best = std::isinf(bestSqr) ? bestSqr : std::sqrt(bestSqr);
    return found;
}

MUserOperatorWallThickness::MUserOperatorWallThickness() { _ConstructSphericalCircles(); }

MUserOperatorWallThickness::~MUserOperatorWallThickness() = default;

void MUserOperatorWallThickness::SetProgressDelegate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> delegate)
{
    _progress = std::move(delegate);
}

void MUserOperatorWallThickness::_ConstructSphericalCircles()
{
    double const phi = 1.618033988749895;
    for (double s : {-1.0, 1.0})
        for (P3 const& c : {P3(0, s, -phi), P3(s, -phi, 0), P3(-phi, 0, s), P3(0, s, phi), P3(s, phi, 0), P3(phi, 0, s)})
            _circles.push_back(std::make_unique<SphericalCircle>(c));
    std::vector<P3> v;
    for (auto const& c : _circles)
        v.push_back(c->GetCentre());
    // Centres 0 and 6 are neighbouring corners of an icosahedron, so e is its squared edge length;
    // this depends on the order of the pushes above. Triples with all three sides of that length
    // are the 20 faces, whose centres join the 12 corners.
    double const e = (v[0] - v[6]).LengthSquared();
    auto inBand = [&](int i, int j) {
        double const q = (v[i] - v[j]).LengthSquared();
        return q > e - 0.01 && q < e + 0.01;
    };
    for (int i = 0; i < 12; ++i)
        for (int j = i + 1; j < 12; ++j)
            for (int k = j + 1; k < 12; ++k)
                if (inBand(i, j) && inBand(i, k) && inBand(j, k))
                    _circles.push_back(std::make_unique<SphericalCircle>(v[i] + v[j] + v[k]));
}

void MUserOperatorWallThickness::_OperateConstructTrees()
{
    StlHandle const handle(_model);
    for (auto it = handle.BeginTriangle(); it != handle.EndTriangle(); ++it)
    {
        MStlTriangle const& t = *(*it).triangle;
        if (!Allowed(_opposite, t))
            continue;
        P3 const n = NormalOf(t);
        std::size_t bestIndex = 0;
        double bestDot = -kInf;
        for (std::size_t c = 0; c < _circles.size(); ++c)
        {
            double const d = _circles[c]->CosAngleToCenter(n);
            if (d > bestDot)
            {
                bestDot = d;
                bestIndex = c;
            }
        }
        _circles[bestIndex]->AddTriangle(t);
    }
    // Circles without triangles are rebuilt too, so no tree from an earlier run stays behind.
    for (auto& c : _circles)
        c->ConstructTree(_model);
}

MUserOperatorWallThickness::EReturnCode MUserOperatorWallThickness::Operate()
{
    _cancelled = false;
    if (_model == nullptr)
        return eNoModel;
    if (_output == nullptr)
        return eNoOutputMask;
    _OperateConstructTrees();

    std::vector<MStlTriangle const*> measured;
    StlHandle const handle(_model);
    for (auto it = handle.BeginTriangle(); it != handle.EndTriangle(); ++it)
        if (Allowed(_operate, *(*it).triangle))
            measured.push_back((*it).triangle);

    MSearchParams const search(_params);
    TrevSDK::Common::IncrementalProgressReporter reporter(
        _progress, "MUserOperatorWallThickness::EReturnCode MUserOperatorWallThickness::Operate()", measured.size(),
        true);
    // Turns the limit on opposed normals into one around the inward direction: 120 degrees becomes
    // 60, so a circle whose estimate is 75 degrees is skipped without a search.
    double const openAngle = kPi - search.oppositeAngleRadians;
    for (MStlTriangle const* t : measured)
    {
        if (_cancelled)
            break;
        NearestTriangleQueryWallThickness query(t, &search);
        // Starting at the maximum makes a triangle with no wall in reach read the maximum.
        double best = search.maximumThickness;
        P3 const inward = -NormalOf(*t);
        for (auto const& c : _circles)
            if (openAngle >= c->LowerEstimateAngleTo(inward))
                c->NearestWallTriangle(query, best);
        double const thickness = std::min(search.maximumThickness, std::max(search.minimumThickness, best));
        _output->SetInfo(*t, static_cast<float>(thickness));
        ++reporter;
        // Cancelling keeps the values written so far; the remaining triangles keep what the mask
        // held before.
        if (reporter.IsCancelled())
            _cancelled = true;
    }
    return _cancelled ? eCancelled : eDone;
}
