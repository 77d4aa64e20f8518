/*
 * Fits a rigid transform, or a scale about a centre, that carries the second points of a list of
 * pairs onto the first. For the rigid fit the pairs are reduced to their centroids, the covariance
 * of the centred points is scaled and turned into the nearest rotation, and the translation
 * follows from that rotation. Collinear points take a separate path, since their covariance does
 * not fix a rotation.
 */
#include "math/mathcore/registration/MPointMappers.h"

#include <cmath>

MBasePointMapper::~MBasePointMapper() = default;
MMapper3DPoints::~MMapper3DPoints() = default;
MMapper3DPointsScale::~MMapper3DPointsScale() = default;

namespace
{
// (mean of the first points, mean of the second points).
MBasePointMapper::Pair Centroids(MPointPairPointers const& pairs)
{
    MMPoint3d<double> c1, c2;
    for (auto const& [p, q] : pairs)
    {
        c1 += *p;
        c2 += *q;
    }
    // Callers must rule out an empty list, which would divide by 0.
    const double n = static_cast<double>(pairs.size());
    return {c1 / n, c2 / n};
}
// All pairs on one line give a covariance a b^T of rank 1, whose nearest orthonormal matrix is not
// unique: the rotation about the line is free. The answer is then the smallest rotation carrying the
// line direction b of the second points onto a. False when h is not of rank 1.
bool RankOneRotation(MMatrix3x3 const& h, MMatrix3x3& rotation)
{
    // The longest row gives the most accurate direction b, as other rows may be zero or close to
    // it. For second points along x and first points along y only row 1 is non-zero: b is (1, 0,
    // 0), a is (0, 1, 0), and the result is a quarter turn about z.
    int row = 0;
    for (int i = 1; i < 3; ++i)
        if (h.Row(i).LengthPrecise() > h.Row(row).LengthPrecise())
            row = i;
    MMPoint3d<double> b = h.Row(row);
    const double hNorm = b.LengthPrecise();
    if (!(hNorm > 0.0) || !b.Normalise())
        return false;
    MMPoint3d<double> a(h.Row(0).Dot(b), h.Row(1).Dot(b), h.Row(2).Dot(b));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (std::fabs(h.m[i][j] - a[i] * b[j]) > 1e-9 * a.LengthPrecise())
                return false;
    if (!a.Normalise())
        return false;
    MMPoint3d<double> axis = b.Cross(a);
    const double angle = b.Angle(a);
    if (!(axis.LengthPrecise() > 1e-12))
    {
        // Parallel: the identity; opposite: a half turn about any axis perpendicular to b.
        axis =
            std::fabs(b.x) < 0.9 ? MMPoint3d<double>(1, 0, 0).Cross(b) : MMPoint3d<double>(0, 1, 0).Cross(b);
    }
    MMOrthoTransform t;
    t.MakeRotation(MMPoint3d<double>(0, 0, 0), axis, angle, true);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            rotation.m[i][j] = t.m_rotation[i][j];
    return true;
}
} // namespace

// Computes c1 - R c2, so the rotation in t must be set first. With no rotation, c1 = (5, 0, 0) and
// c2 = (2, 0, 0) give (3, 0, 0).
void MBasePointMapper::FindTranslation(MMOrthoTransform& t, Pair const& centroids)
{
    MMPoint3d<double> const& c2 = centroids.second;
    for (int r = 0; r < 3; ++r)
        t.m_translation[r] = centroids.first[r] - (t.m_rotation[r][0] * c2.x + t.m_rotation[r][1] * c2.y +
                                                   t.m_rotation[r][2] * c2.z);
}

// Rows of h belong to the first points and columns to the second; swapping u and w would yield the
// inverse rotation.
void MBasePointMapper::_Accumulate(MMatrix3x3& h, double& spread, MMPoint3d<double> const& u,
                                   MMPoint3d<double> const& w)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            h.m[i][j] += u[i] * w[j];
    spread += w.Length() + u.Length();
}

bool MBasePointMapper::_IsZero(MMatrix3x3 const& h)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (h.m[i][j] != 0.0)
                return false;
    return true;
}

// h is taken by value, so the scaling stays local. Dividing by the squared mean length of the 2n
// vectors removes the unit: coordinates ten times larger make both h and scale a hundred times
// larger. A positive factor does not change the nearest rotation.
bool MBasePointMapper::_NearestRotation(MMatrix3x3 h, double spread, std::size_t n, MMatrix3x3& nearest)
{
    const double mean = spread / (2.0 * static_cast<double>(n));
    const double scale = mean * mean;
    // Written as a negation so that a NaN is refused too.
    if (!(scale > 0.0))
        return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            h.m[i][j] /= scale;
    if (h.NearestOrthonormal(nearest))
        return true;
    return RankOneRotation(h, nearest);
}

void MBasePointMapper::_SetRotation(MMOrthoTransform& t, MMatrix3x3 const& rotation)
{
    t.MakeTransformation(MMPoint3d<double>(0, 0, 0), rotation.Row(0), rotation.Row(1), rotation.Row(2));
}

bool MMapper3DPoints::MapPoints(MMOrthoTransform& t, MPointPairPointers const& pairs)
{
    // t is not touched until a rotation has been found, so a failure leaves it as it was.
    if (pairs.size() < 3)
        return false;
    const Pair centroids = Centroids(pairs);
    MMatrix3x3 h;
    double spread = 0.0;
    for (auto const& [p, q] : pairs)
        _Accumulate(h, spread, *p - centroids.first, *q - centroids.second);
    // Points all at their centroids carry no rotation; the scaling would divide 0 by 0.
    MMatrix3x3 nearest;
    if (!_NearestRotation(h, spread, pairs.size(), nearest))
        return false;
    _SetRotation(t, nearest);
    FindTranslation(t, centroids);
    return true;
}

bool MMapper3DPointsScale::MapPoints(double& scale, MMPoint3d<double>& centre,
                                     MPointPairPointers const& pairs)
{
    if (pairs.size() < 3)
        return false;
    const Pair centroids = Centroids(pairs);
    double first = 0.0, second = 0.0;
    for (auto const& [p, q] : pairs)
    {
        first += (*p - centroids.first).Length();
        second += (*q - centroids.second).Length();
    }
    if (!(second > 0.0))
        return false;
    // Ratio of the mean distances to the centroids: sums of 6 and 3 give a scale of 2. The centre
    // is the centroid of the second points.
    scale = first / second;
    centre = centroids.second;
    return true;
}

bool MMapper3dSegments::MapSegments(MMOrthoTransform& t, MSegmentPairs const& segments)
{
    if (segments.empty())
        return false;
    std::vector<Pair> pairs;
    pairs.reserve(2 * segments.size());
    MMPoint3d<double> c1, c2;
    for (auto const& [a, b] : segments)
    {
        // Ends are paired start with start and end with end, so the direction of a segment counts.
        pairs.emplace_back(a.first, b.first);
        pairs.emplace_back(a.second, b.second);
    }
    for (auto const& [p, q] : pairs)
    {
        c1 += p;
        c2 += q;
    }
    const double n = static_cast<double>(pairs.size());
    const Pair centroids(c1 / n, c2 / n);
    const bool rotated = FindRotation(t, pairs.begin(), pairs.end(), centroids);
    // The translation is set even when no rotation was found, using the rotation t then holds.
    FindTranslation(t, centroids);
    return rotated;
}
