#pragma once

#include "triangles/data/editing/MStlGrowBorderWithIntersectionTest.h"

#include "math/mathcore/MMLeastSquarePlane.h"
#include "math/mathcore/MMPlaneEq.h"

// The grower of the flat-region finder: grows while a least-squares plane of the region's points stays
// close to every point and every triangle normal stays close to the plane normal.
class MStlLeastSquarePlane : public MStlGrowBorderWithIntersectionTest
{
public:
    MStlLeastSquarePlane(double tolerance, double minimumCosine);

    void GrowFromTriangle(MStlTriangle* triangle) override;
    void StartWithTriangle(MStlTriangle* triangle) override;
    bool CurrentPointIsExpandable() override;
    void AddPoint(MStlPoint* point) override;
    // A point that leaves the border keeps its count, so the region never takes it as free again.
    void RemovePoint(MStlPoint* point) override;
    void AddTriangleElement(DLIST_ELEMENT<MStlTriangle>* element) override;

    // Flips the plane so that its normal runs along the triangle's normal.
    void OrientAlong(MStlTriangle const& triangle);
    MMPlaneEq<double> const& GetPlane() const { return _plane; }
    void SetIncludeHidden(bool include) { _modeFlags.includeHidden = include; }

private:
    static double Above(MMPlaneEq<double> const& plane, MStlPoint const* p);
    static double Along(MMPlaneEq<double> const& plane, MStlTriangle const& t);

    MMLeastSquarePlane _fit;
    MMLeastSquarePlane _trialFit;
    MMPlaneEq<double> _plane;
    MMPlaneEq<double> _trialPlane;
    double _tolerance;
    double _minimumCosine;
    std::uint64_t _refitLimit = 1000;
    bool _trialReady = false;
};
