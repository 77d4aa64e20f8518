#pragma once

#include "math/mathcore/MClosestPointInfo.h"
#include "math/mathcore/MMPoint3d.h"
#include "math/mathcore/MMTransformMatrix.h"
#include "math/mathcore/registration/MKDTreePointLocator.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A point set taking part in a registration: its points, a transform not yet applied to them and a name.
class MRegistered3DPoints
{
public:
    MRegistered3DPoints() = default;
    explicit MRegistered3DPoints(std::vector<MMPoint3d<double>> points, std::string name = std::string())
        : m_points(std::move(points)), m_name(std::move(name))
    {
    }

    void SetName(std::string const& name) { m_name = name; }
    std::string const& GetName() const { return m_name; }
    std::vector<MMPoint3d<double>>& GetPoints() { return m_points; }
    std::vector<MMPoint3d<double>> const& GetPoints() const { return m_points; }
    MMTransformMatrix& GetTransform() { return m_transform; }
    MMTransformMatrix const& GetTransform() const { return m_transform; }

    // Applies the pending transform to every point (translation included), then resets it to the identity.
    void ApplyTransform();
    // Median distance from up to 100 sampled odd-index points to their nearest even-index point; largest
    // and smallest receive the extremes of that sample. -1 (outputs untouched) with fewer than 4 points.
    double EstimateSampleResolution(double& largest, double& smallest) const;
    double EstimateSampleResolution() const;
    // The median of the same sample measured in the xy plane; 0 with fewer than 4 points.
    double EstimateSampleResolutionXY() const;

    std::vector<MMPoint3d<double>> m_points;
    MMTransformMatrix m_transform;
    std::string m_name;
};

// Builds the locator over the points 0, 2, 4, ... of the set; true.
template <class T> bool BuildLocatorFromPointsWithEvenIndices(MKDTreePointLocator& locator, T const& set)
{
    std::vector<MMPoint3d<double>> even;
    even.reserve((set.m_points.size() + 1) / 2);
    for (std::size_t k = 0; k < set.m_points.size(); k += 2)
        even.push_back(set.m_points[k]);
    locator.BuildLocator(even);
    return true;
}

// Appends closest-point records (query: odd-index points 1, 1 + step, ...) until samples holds
// n = min(maxSamples, count / 2 - 1) records. False, nothing added, with fewer than 2 points; true
// otherwise (also when nothing is wanted, e.g. maxSamples 0).
template <class T>
bool SamplePointsWithOddIndices(MClosestPointInfoList& samples, MKDTreePointLocator const& locator,
                                std::size_t const& maxSamples, T const& set)
{
    const std::size_t c = set.m_points.size();
    if (c < 2)
        return false;
    const std::size_t m = c / 2 - 1;
    const std::size_t n = std::min(maxSamples, m);
    if (n == 0 || samples.size() >= n)
        return true;
    std::size_t step = 2;
    if (4 * n < m)
        step = 2 * static_cast<std::size_t>(std::floor(static_cast<float>(m) / static_cast<float>(n)));
    for (std::size_t k = 1; k < c && samples.size() < n; k += step)
    {
        MClosestPointInfo info;
        info.GetInputPoint() = set.m_points[k];
        info.SetInputIndex(static_cast<std::int64_t>(k));
        locator.FindClosestPoint(info);
        samples.push_back(info);
    }
    return true;
}

// The median sample distance of the set (see MRegistered3DPoints::EstimateSampleResolution).
template <class T> double EstimateSampleResolution(double& largest, double& smallest, T const& set)
{
    MKDTreePointLocator locator;
    BuildLocatorFromPointsWithEvenIndices(locator, set);
    MClosestPointInfoList samples;
    SamplePointsWithOddIndices(samples, locator, std::size_t(100), set);
    return samples.GetResiduMedian(largest, smallest);
}
