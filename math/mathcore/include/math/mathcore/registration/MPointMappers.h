#pragma once

#include "math/mathcore/MMOrthoTransform.h"
#include "math/mathcore/MMPoint3d.h"
#include "math/mathcore/MMatrix3x3.h"

#include <cmath>
#include <cstddef>
#include <list>
#include <utility>
#include <vector>

// The point mappers find the rigid motion that best carries the second point of each correspondence
// onto its first (first ~ R second + T) in the least-squares sense: R is the orthonormal matrix nearest
// to the cross-covariance of the centred sets, T carries the centroid of the second points onto that of
// the first. Centroids travel as (centroid of the first points, centroid of the second points). The
// mappers hold no state; results are reported through the bool only.
class MBasePointMapper
{
public:
    using Pair = std::pair<MMPoint3d<double>, MMPoint3d<double>>;

    virtual ~MBasePointMapper() = 0;

    // T of t <- centroids.first - R centroids.second, R being t's rotation.
    static void FindTranslation(MMOrthoTransform& t, Pair const& centroids);

    // t <- the best rotation of the centred pairs in [begin, end) with translation 0. An all-zero
    // cross-covariance (an empty range included) gives the identity and true; pairs all on one line give
    // the smallest rotation carrying the second line onto the first and true; a failed nearest
    // orthonormal matrix gives the identity and false.
    template <class Iterator>
    static bool FindRotation(MMOrthoTransform& t, Iterator begin, Iterator end, Pair const& centroids)
    {
        MMatrix3x3 h;
        double spread = 0.0;
        std::size_t n = 0;
        for (Iterator it = begin; it != end; ++it, ++n)
            _Accumulate(h, spread, it->first - centroids.first, it->second - centroids.second);
        t = MMOrthoTransform();
        if (_IsZero(h))
            return true;
        MMatrix3x3 nearest;
        if (!_NearestRotation(h, spread, n, nearest))
            return false;
        _SetRotation(t, nearest);
        return true;
    }

protected:
    static void _Accumulate(MMatrix3x3& h, double& spread, MMPoint3d<double> const& u,
                            MMPoint3d<double> const& w);
    static bool _IsZero(MMatrix3x3 const& h);
    // Scales h by the squared mean distance from the centroids, then its nearest orthonormal matrix; for
    // an h of rank 1 (pairs on one line) the smallest rotation carrying its column space onto its row
    // space.
    static bool _NearestRotation(MMatrix3x3 h, double spread, std::size_t n, MMatrix3x3& nearest);
    static void _SetRotation(MMOrthoTransform& t, MMatrix3x3 const& rotation);
};

using MPointPairPointers = std::list<std::pair<MMPoint3d<double>*, MMPoint3d<double>*>>;

// Rigid motion from point pairs given by pointers.
class MMapper3DPoints : public MBasePointMapper
{
public:
    ~MMapper3DPoints() override;
    // t <- the motion carrying each second point onto its first. False, t untouched, with fewer than 3
    // pairs, when every point lies at its centroid, or when the nearest orthonormal matrix fails. Pairs
    // all on one line leave the rotation about that line free, so that the nearest orthonormal matrix
    // is not unique: the answer is then true, with the smallest rotation carrying the line of the second
    // points onto that of the first.
    bool MapPoints(MMOrthoTransform& t, MPointPairPointers const& pairs);
};

// Relative scale of two corresponding point sets.
class MMapper3DPointsScale : public MBasePointMapper
{
public:
    ~MMapper3DPointsScale() override;
    // scale <- sum |p - c1| / sum |q - c2| over the pairs (p, q), centre <- c2 (the centroid of the second
    // points). False, outputs untouched, with fewer than 3 pairs or when the second points coincide.
    bool MapPoints(double& scale, MMPoint3d<double>& centre, MPointPairPointers const& pairs);
};

using MSegmentPairs = std::list<std::pair<std::pair<MMPoint3d<double>, MMPoint3d<double>>,
                                          std::pair<MMPoint3d<double>, MMPoint3d<double>>>>;

// Rigid motion from corresponding segments ((a1, a2), (b1, b2)): the pairs (a1, b1) and (a2, b2).
class MMapper3dSegments : public MBasePointMapper
{
public:
    // t <- the motion carrying each second segment onto its first; the result of FindRotation, false with
    // t untouched for an empty list.
    bool MapSegments(MMOrthoTransform& t, MSegmentPairs const& segments);
};
