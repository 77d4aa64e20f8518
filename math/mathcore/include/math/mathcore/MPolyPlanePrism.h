#pragma once

#include "math/mathcore/MPolyPlane.h"

#include <memory>

// A poly plane closed by a top and a bottom plane perpendicular to the direction. The prism owns the
// poly plane it wraps; its own poly-plane part stays empty. Top and bottom are heights along the
// direction and start unbounded (the largest and the most negative double). The operations on the
// describing polyline are not forwarded and answer for the empty own part. A prism is not copied.
class MPolyPlanePrism : public MPolyPlane
{
public:
    // Wraps an empty poly plane.
    MPolyPlanePrism();
    // Wraps plane and takes ownership of it; null wraps an empty poly plane.
    explicit MPolyPlanePrism(MPolyPlane* plane);
    MPolyPlanePrism(MPolyPlanePrism const&) = delete;
    MPolyPlanePrism& operator=(MPolyPlanePrism const&) = delete;
    ~MPolyPlanePrism() override;

    // Stores both heights as given.
    void SetTopBottomPlanes(double top, double bottom);
    // The heights (direction . p) of both points; the larger becomes the top.
    void SetTopBottomPlanes(MMPoint3d<double> p1, MMPoint3d<double> p2);
    // SetZeroPlane(d, (0, 0, 0)) on the wrapped poly plane, so heights are plain dot products.
    virtual void SetDirection(MMPoint3d<double> d);
    double GetTop() const { return _top; }
    double GetBottom() const { return _bottom; }

    // Forwarded to the wrapped poly plane (Clear keeps top and bottom).
    MMPoint3d<double> GetDirection() const override;
    void AddPoint(MMPoint3d<double> const& p) override;
    MMPoint3d<double> GetPoint(unsigned short i) const override;
    MMPoint3d<double> GetNormal(unsigned short i) const override;
    MMPlaneEq<double> GetPlane(unsigned short i) const override;
    MMPoint3d<double> GetPolylineSegmentUnitVector(unsigned short i) const override;
    void Clear() override;
    int GetNumPoints() const override;

    // The wrapped plane's z range widened by the direction's z times top and bottom.
    void GetMinMaxZ(double& min, double& max) const override;
    // Between bottom and top (inclusive) and inside the wrapped poly plane.
    bool IsInside(MMPoint3d<double> p) const override;
    // The prism answers no intersection queries: false.
    bool TriangleIntersectRejection(MMPoint3d<double> a, MMPoint3d<double> b, MMPoint3d<double> c) const override;
    bool TriangleIntersects(MMPoint3d<double> a, MMPoint3d<double> b, MMPoint3d<double> c) const override;
    bool LineIntersects(MMPoint3d<double> a, MMPoint3d<double> b) const override;
    // 0, flag unchanged.
    double DistanceToPlaneSegment(MMPoint3d<double> p, unsigned short i, bool& outside) const override;

private:
    std::unique_ptr<MPolyPlane> _plane;
    double _top = 1.7976931348623157e308;
    double _bottom = -1.7976931348623157e308;
};
