#pragma once

// Whether two triangles lie in one plane within tolerances and cover a common area there.
class MStlTriangle;

class MTriangleOverlappingChecker
{
public:
    // Distance tolerance in internal units (a negative or non-finite value counts as 0) and the cosine of
    // the largest angle between the two normals.
    void SetTolerances(double distance, double cosine);
    // Whether pairs whose normals point the same way, or against each other, are considered at all.
    void SetHandleSameNormals(bool handle) { _handleSame = handle; }
    void SetHandleOppositeNormals(bool handle) { _handleOpposite = handle; }

    // True when the triangles overlap: their normals agree within the cosine, and projected along the
    // normals' area-weighted bisector one contains the other's corners within the distance of its plane,
    // or two edges cross at depths within the distance. Side-of-line decisions are exact for any 64-bit
    // projected coordinates. Keeps no state; may serve several threads.
    bool operator()(MStlTriangle const& a, MStlTriangle const& b) const;

private:
    double _distance = 1000.0;
    double _cosine = 0.985;
    bool _handleSame = true;
    bool _handleOpposite = true;
};
