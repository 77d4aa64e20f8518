#pragma once

#include "math/mathcore/MMPoint3d.h"
#include "math/mathcore/MMShapes.h"
#include "math/mathcore/MMTransformMatrix.h"
#include "slices/slicer/ISliceable.h"

#include <cstdint>

class M2DSliceContourLayer;
class MMTransform;
struct MStlGraphEdgeThickness;

// One thick graph edge (a lattice strut) as a sliceable: the solid of revolution about the segment A -> B
// whose radius is half the thickness at each end, linear in between, closed by a spherical cap at each
// end. A cut appends the clockwise section contours to the context's target slice. Copied by value; one
// thread at a time (a cut sets the plane).
class SlicerStlGraphEdge : public ISliceable
{
public:
    // Receives the section in the local frame and writes it, back in the mesh frame, into a layer.
    class tTarget
    {
    public:
        tTarget(MMTransformMatrix const& frame, M2DSliceContourLayer* layer) : m_frame(frame), m_layer(layer) {}
        void AddContour();
        void AddPointAtFront(double x, double y, double z);
        void AddPointAtEnd(double x, double y, double z);
        void Clear();

    private:
        MMTransformMatrix m_frame;
        M2DSliceContourLayer* m_layer;
    };

    // Zero thicknesses, no transform, both ends at the origin, identity frame, z range 0..0, tolerance 100.
    SlicerStlGraphEdge();
    SlicerStlGraphEdge(SlicerStlGraphEdge const&) = default;
    SlicerStlGraphEdge& operator=(SlicerStlGraphEdge const&) = default;
    ~SlicerStlGraphEdge() override = default;

    // The end points (mesh frame), the end thicknesses (diameters), the mesh transform (may be null, not
    // owned) and the tolerance; moves the ends through the transform and computes the z range.
    void Set(MMPoint3d<double> const& a, MMPoint3d<double> const& b, MStlGraphEdgeThickness const* thickness,
             MMTransform const* transform, long tolerance);
    void _Init();
    // Builds the local frame (A at the origin, B on the positive x axis); after Set, before slicing.
    void CalculatePlaneOrientation();

    std::int64_t GetZMin() const { return m_zMin; }
    std::int64_t GetZMax() const { return m_zMax; }

    // The surface of revolution in the local frame.
    double GetArgXMin() const { return -static_cast<double>(m_t0) / 2; }
    double GetArgXMax() const { return m_length + static_cast<double>(m_t1) / 2; }
    double GetRadiusMax() const { return static_cast<double>(std::max(m_t0, m_t1)); }
    double operator()(double x) const;

protected:
    void _OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin, std::int64_t& yMax,
                        std::int64_t& zMin, std::int64_t& zMax) const override;
    bool _OnSliceContext(ContextSlice& context) const override;

private:
    std::int64_t m_t0 = 0, m_t1 = 0;
    MMTransform const* m_transform = nullptr;
    MMPoint3d<double> m_a, m_b;
    MMPoint3d<double> m_localA, m_localB;
    double m_length = 0;
    MMTransformMatrix m_frame;
    mutable MMPlane m_plane;
    MMPoint3d<double> m_planeNormal{0, 0, 1};
    std::int64_t m_zMin = 0, m_zMax = 0;
    std::int64_t m_tolerance = 100;
};
