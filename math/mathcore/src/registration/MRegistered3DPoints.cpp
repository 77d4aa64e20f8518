/*
 * Applies a point set's pending transform to its points and estimates their sample spacing through
 * shared free functions.
 */
#include "math/mathcore/registration/MRegistered3DPoints.h"

void MRegistered3DPoints::ApplyTransform()
{
    for (MMPoint3d<double>& p : m_points)
        m_transform.Transform(p, false);
    // The points now include the transform; without the reset, a second call would move them
    // again.
    m_transform.MakeIdentity();
}

double MRegistered3DPoints::EstimateSampleResolution(double& largest, double& smallest) const
{
    // The :: is needed, as the member name hides the free function.
    return ::EstimateSampleResolution(largest, smallest, *this);
}

double MRegistered3DPoints::EstimateSampleResolution() const
{
    double largest = 0.0, smallest = 0.0;
    return EstimateSampleResolution(largest, smallest);
}

double MRegistered3DPoints::EstimateSampleResolutionXY() const
{
    MKDTreePointLocator locator;
    BuildLocatorFromPointsWithEvenIndices(locator, *this);
    MClosestPointInfoList samples;
    SamplePointsWithOddIndices(samples, locator, std::size_t(100), *this);
    return samples.GetResiduMedianXY();
}
