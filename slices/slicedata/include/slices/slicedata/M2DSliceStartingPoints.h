#pragma once

#include "slices/slicedata/M2DSliceContour.h"

#include "math/mathcore/MMPoint3d.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

// Where a closed contour begins: the rules that choose its first point (and so the seam of the path that
// follows it), the functors that tell contour walkers which neighbour follows a point, and the shared
// record of start points already used at a height.
namespace M2DSliceUtilities
{
// The height that means "no height": the random rules then never consult their start-point data.
inline constexpr long NoHeight = std::numeric_limits<long>::min();

// Planar distance of two integer points, computed as |dx|·sqrt(1 + (dy/dx)²) (or the same with the axes
// swapped) so that huge coordinates do not overflow; internal units, not truncated.
double PlanarDistance(long x1, long y1, long x2, long y2);

// A rule that chooses the point at which a contour is to begin.
class IContourStartingPointCalculator
{
public:
    // The point of the contour at which it is to begin; the contour is not changed. Null for a contour
    // without points.
    virtual M2DSliceContourPoint const* FindOptimalStartingPoint(M2DSliceContour const& contour) = 0;
    virtual ~IContourStartingPointCalculator() = default;
};

// Tells a contour walker which neighbour follows a point.
class INextPointFunctor
{
public:
    // Must be called before the points of a new contour are walked.
    virtual void OnNewContour(M2DSliceContour const* contour) = 0;
    // The first point of an open contour walked in this functor's direction, given its first point and
    // its outer flag.
    virtual M2DSliceContourPoint const* CorrectStartPointOpenContour(M2DSliceContourPoint const* p,
                                                                     bool outer) const = 0;
    // The neighbour that follows p.
    virtual M2DSliceContourPoint const* GetNextPoint(M2DSliceContourPoint const* p) const = 0;
    virtual ~INextPointFunctor() = default;
};

// Start points already used, by height (and region). May be shared by the calculators of several layers
// on several threads.
class IStartPointData
{
public:
    virtual ~IStartPointData() = default;
    // Whether p (x, y in internal units, z the layer height) is far enough from the starts recorded for
    // its height.
    virtual bool IsPointValid(MMPoint3dIntegerTypes<long> const& p) = 0;
    // Records p as a used start at its height.
    virtual void AddPointToList(MMPoint3dIntegerTypes<long> const& p) = 0;
};

// The least distance a new start must keep from the earlier starts, per point.
class IMinimalDistanceProvider
{
public:
    virtual ~IMinimalDistanceProvider() = default;
    // Internal units.
    virtual long GetDistance(MMPoint3dIntegerTypes<long> const& p) const = 0;
};

// One distance for every point.
class FixedDistanceProvider : public IMinimalDistanceProvider
{
public:
    explicit FixedDistanceProvider(long distance) : m_distance(distance) {}
    long GetDistance(MMPoint3dIntegerTypes<long> const&) const override { return m_distance; }

private:
    long m_distance;
};

// The record of used starts, per (region, height), under one mutex. A height whose region was never set
// uses region 0. Without a distance provider every point is valid.
class StartPointDataPerSlice : public IStartPointData
{
public:
    explicit StartPointDataPerSlice(boost::shared_ptr<IMinimalDistanceProvider> provider)
        : m_provider(std::move(provider))
    {
    }
    // False when a recorded start of p's (region, height) lies closer than the provider's distance (the
    // truncated Euclidean distance in x and y); true otherwise, and always without a provider.
    bool IsPointValid(MMPoint3dIntegerTypes<long> const& p) override;
    void AddPointToList(MMPoint3dIntegerTypes<long> const& p) override;
    // Later starts of height z are tested and recorded under this region.
    void SetCurrentRegionForZ(long z, long region);
    // A copy of the starts recorded for the current region of z, in recording order.
    std::vector<MMPoint3dIntegerTypes<long>> GetPointsForZ(long z);

private:
    // The region of z, entered as 0 when missing; the mutex is held.
    long _RegionOf(long z);

    std::mutex m_mutex;
    std::map<std::pair<long, long>, std::vector<MMPoint3dIntegerTypes<long>>> m_points;
    std::map<long, long> m_regions;
    boost::shared_ptr<IMinimalDistanceProvider> m_provider;
};

// Successor order; open contours start at their first point.
class NextPointFunctor : public INextPointFunctor
{
public:
    void OnNewContour(M2DSliceContour const*) override {}
    M2DSliceContourPoint const* CorrectStartPointOpenContour(M2DSliceContourPoint const* p, bool) const override
    {
        return p;
    }
    M2DSliceContourPoint const* GetNextPoint(M2DSliceContourPoint const* p) const override { return p->next; }
};

// Walks clockwise or counter-clockwise: outer contours run clockwise, so the successor follows a point
// when the clockwise flag equals the contour's outer flag, the predecessor otherwise.
class NextPointFunctorClock : public INextPointFunctor
{
public:
    // Selected as for an outer contour.
    explicit NextPointFunctorClock(bool clockwise);
    void OnNewContour(M2DSliceContour const* contour) override;
    // The predecessor of p when `outer` differs from the clockwise flag, else p.
    M2DSliceContourPoint const* CorrectStartPointOpenContour(M2DSliceContourPoint const* p,
                                                             bool outer) const override;
    M2DSliceContourPoint const* GetNextPoint(M2DSliceContourPoint const* p) const override { return m_next(p); }
    // Re-selects the neighbour for a contour with this outer flag.
    void _UpdateCallback(bool outer);

private:
    using Step = M2DSliceContourPoint const* (*)(M2DSliceContourPoint const*);
    bool m_clockwise;
    Step m_next;
};

// The sharpest corner; a contour without any turn keeps its first point, and 180-degree spikes are never
// chosen. Of equally sharp corners the earliest in ring order wins.
class ContourStartingPointCalculatorSharpestAngle : public IContourStartingPointCalculator
{
public:
    M2DSliceContourPoint const* FindOptimalStartingPoint(M2DSliceContour const& contour) override;
};

// Advances by 1/a of the points per layer and repeats every a layers (a = 0 is taken as 1 and kept).
class ContourStartingPointCalculatorRepeatAfter : public IContourStartingPointCalculator
{
public:
    ContourStartingPointCalculatorRepeatAfter(unsigned long layer, long period) : m_layer(layer), m_period(period) {}
    M2DSliceContourPoint const* FindOptimalStartingPoint(M2DSliceContour const& contour) override;

private:
    unsigned long m_layer;
    long m_period;
};

// Metal machines: from the point at index a + n / a, walks (i + n mod a)·b internal units along the
// contour (i: the contour's border index, 0 when unset), forward on even layers and backward on odd
// ones. A walk that cannot progress (edges of zero length) stops after one pass round the ring.
class ContourStartingPointCalculatorMetal : public IContourStartingPointCalculator
{
public:
    ContourStartingPointCalculatorMetal(unsigned long layer, long period, long step)
        : m_layer(layer), m_period(period), m_step(step)
    {
    }
    M2DSliceContourPoint const* FindOptimalStartingPoint(M2DSliceContour const& contour) override;

private:
    unsigned long m_layer;
    long m_period;
    long m_step;
};

// Random positions drawn from a generator seeded by the contour, the layer and the height, so the same
// input gives the same point; with start-point data (and a height) up to ten draws look for a point far
// enough from earlier starts, and the chosen point is recorded. Open contours keep their first point.
class ContourStartingPointCalculatorRandom : public IContourStartingPointCalculator
{
public:
    ContourStartingPointCalculatorRandom(unsigned long layer, long z, boost::shared_ptr<IStartPointData> data)
        : m_layer(layer), m_z(z), m_data(std::move(data))
    {
    }
    M2DSliceContourPoint const* FindOptimalStartingPoint(M2DSliceContour const& contour) override;

private:
    unsigned long m_layer;
    long m_z;
    boost::shared_ptr<IStartPointData> m_data;
};

// As the random rule, but when every draw is too close the draw farthest (by summed distance) from the
// earlier starts wins; the checks need a StartPointDataPerSlice.
class ContourStartingPointCalculatorRandomMinDistance : public IContourStartingPointCalculator
{
public:
    ContourStartingPointCalculatorRandomMinDistance(unsigned long layer, long z,
                                                    boost::shared_ptr<IStartPointData> data)
        : m_layer(layer), m_z(z), m_data(std::move(data))
    {
    }
    M2DSliceContourPoint const* FindOptimalStartingPoint(M2DSliceContour const& contour) override;

private:
    unsigned long m_layer;
    long m_z;
    boost::shared_ptr<IStartPointData> m_data;
};

// The point nearest a reference point (not owned; it must outlive the calculator); ties keep the earlier.
class ContourStartingPointCalculatorClosestNeighbor : public IContourStartingPointCalculator
{
public:
    explicit ContourStartingPointCalculatorClosestNeighbor(M2DSliceContourPoint const* reference)
        : m_reference(reference)
    {
    }
    M2DSliceContourPoint const* FindOptimalStartingPoint(M2DSliceContour const& contour) override;

private:
    M2DSliceContourPoint const* m_reference;
};

// n moves clockwise (or counter-clockwise) from the first point, counting only moves to another position.
// On a contour whose points all coincide the walk stops after one pass round the ring.
class ContourStartingPointCalculatorClockwise : public IContourStartingPointCalculator
{
public:
    ContourStartingPointCalculatorClockwise(unsigned long steps, bool clockwise)
        : m_steps(steps), m_clockwise(clockwise)
    {
    }
    M2DSliceContourPoint const* FindOptimalStartingPoint(M2DSliceContour const& contour) override;

private:
    unsigned long m_steps;
    bool m_clockwise;
};

// The extreme point in a direction: points ordered by their projection on the direction at angle + 90
// degrees; points within 10 internal units of the smallest projection of their group are ordered by the
// projection on the direction at angle + 180 degrees. With start-point data the first valid point of
// that order is chosen and recorded.
class ContourStartingPointCalculatorSpecific : public IContourStartingPointCalculator
{
public:
    ContourStartingPointCalculatorSpecific(long unused, double angleDegrees, long z,
                                           boost::shared_ptr<IStartPointData> data)
        : m_unused(unused), m_angle(angleDegrees), m_z(z), m_data(std::move(data))
    {
    }
    M2DSliceContourPoint const* FindOptimalStartingPoint(M2DSliceContour const& contour) override;

private:
    [[maybe_unused]] long m_unused; // kept for the callers that pass it; the rule does not read it
    double m_angle;
    long m_tolerance = 10;
    long m_z;
    boost::shared_ptr<IStartPointData> m_data;
};
} // namespace M2DSliceUtilities
