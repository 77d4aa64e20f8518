#pragma once

#include "math/mathcore/MMPoint3d.h"

#include <vector>

// Circle fit in 3D: a least-squares plane, the points projected into it and mapped stereographically
// onto the unit sphere, where a second plane fit cuts the circle that is mapped back. The caller reads
// the fields after Calculate; valid tells whether they describe a circle.
class MMRiemannCircleFit
{
public:
    // Clears valid and the four deviations (centre, normal and radius keep their values).
    void _Init();
    // Fits the circle; valid stays false (centre and radius unchanged) when a plane fit is degenerate
    // (fewer than three points, collinear points) or the points admit no circle.
    void Calculate(std::vector<MMPoint3d<double>> const& points)
    {
        Calculate(points.data(), points.data() + points.size());
    }
    void Calculate(MMPoint3d<double> const* first, MMPoint3d<double> const* last);
    template <typename It> void Calculate(It first, It last)
    {
        std::vector<MMPoint3d<double>> const points(first, last);
        Calculate(points);
    }

    double centre[3] = {0, 0, 0};
    double normal[3] = {0, 0, 0};
    double radius = 0;
    bool valid = false;
    bool isLine = false;
    double planeStandardDeviation = 0;
    double circleStandardDeviation = 0;
    double planeMaxDeviation = 0;
    double circleMaxDeviation = 0;
};
