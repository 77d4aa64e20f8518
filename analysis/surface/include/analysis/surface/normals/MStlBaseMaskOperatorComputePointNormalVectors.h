#pragma once

#include "math/mathcore/M3DBoundingBox.h"
#include "math/mathcore/MMPoint3d.h"
#include "triangles/data/mesh/MStlBaseContainer.h"
#include "triangles/operationsbase/MStlBaseMaskOperatorComputeBase.h"

#include <memory>

class MStlPoint;
template <class Container> class MStlBaseOperatorCurvatureEstEx;

// Unit normals of the mesh's vertices into the named vector point mask "PointNormalVectors" (three floats
// per vertex; the mesh owns the mask). A vertex normal is a weighted sum of the normals of the triangles
// around it, or the normal of a quadric fitted around it (CURV).
class MStlBaseMaskOperatorComputePointNormalVectors : public MStlBaseMaskOperatorComputeBase
{
public:
    enum ePointNormalMethod
    {
        SIMPLE = 0,  // unit triangle normals
        WEIGHED = 1, // triangle normals times their areas
        ANGLE = 2,   // unit normals times the angle at the vertex
        SELR = 3,    // cross product of the two edges over their squared lengths
        ELR = 4,     // unit normals over the product of the two edge lengths
        SQELR = 5,   // unit normals over the square root of that product
        CURV = 6,    // the normal of a quadric fitted within the curvature radius
    };

    MStlBaseMaskOperatorComputePointNormalVectors();
    ~MStlBaseMaskOperatorComputePointNormalVectors() override;

    void SetMethod(ePointNormalMethod const& method) { m_method = method; }
    // Neighbourhood radius of CURV in internal units; 0 makes Operate take the vertex box diagonal / 128.
    void SetCurvatureRadius(double radius) { m_curvatureRadius = radius; }
    double GetCurvatureRadius() const { return m_curvatureRadius; }
    // Only the vertices of the mesh's bad-edge borders.
    void SetOnlyBorderPoints(bool only) { m_onlyBorderPoints = only; }

    // Fills the mask for the mesh given with SetStl (its triangle normals are brought up to date first)
    // and answers true. Does nothing and answers false without a mesh or when the mask name is taken by a
    // mask of another kind.
    bool Operate() override;

    // The unit normal of the vertex by the current method (a method outside the list gives (0, 0, 1));
    // false, with the zero vector, when the weighted sum has length 0.
    bool ComputeNormalCurrentMethod(MMPoint3d<float>& normal, MStlPoint const& vertex) const;

    // The unnormalised sums of SIMPLE and WEIGHED.
    static void ComputePointNormalVectorSimple(MMPoint3d<float>& sum, MStlPoint const& vertex);
    static void ComputePointNormalVectorWeighed(MMPoint3d<float>& sum, MStlPoint const& vertex);

private:
    MMPoint3d<float> _ComputeNormalCurrentMethod(MStlPoint const& vertex) const;
    MMPoint3d<float> _ComputeNormalEdges(MStlPoint const& vertex) const;
    MMPoint3d<float> _ComputeNormalCurv(MStlPoint const& vertex) const;

    int m_method = SIMPLE;
    bool m_onlyBorderPoints = false;
    double m_curvatureRadius = 0.0;
    // The estimator of CURV, built once per Operate and shared by its vertices.
    mutable std::unique_ptr<MStlBaseOperatorCurvatureEstEx<MStlBaseContainer>> m_estimator;
};

// The box of the container's vertices; reset to empty first unless extend is set.
template <class Container>
void ComputeBoundBox(M3DBoundingBox<long>& box, Container& container, bool const& extend);
template <>
void ComputeBoundBox<MStlBaseContainer>(M3DBoundingBox<long>& box, MStlBaseContainer& container,
                                        bool const& extend);
