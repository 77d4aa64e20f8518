#pragma once

#include "math/mathcore/MMPoint3d.h"

#include <memory>

class MStlBase;
class MStlTriangle;

// The smooth surface normal at points of a mesh, each given by barycentric weights on one of its
// triangles: prepared once (Preprocess), then queried. Two engines: interpolation of vertex normals of
// one of the point-normal weighting methods, or the area-weighted normal of the mesh within a radius of
// the point. The mesh must stay unchanged while the calculator is prepared.
class MUserOperatorNormalCalculator
{
public:
    enum EPointNormalMethod
    {
        SIMPLE = 0,
        WEIGHED = 1,
        ANGLE = 2,
        SELR = 3,
        ELR = 4,
        SQELR = 5,
        QUADRIC_FITTING = 6, // the neighbourhood engine; any other value interpolates CURV vertex normals
    };

    struct MParams
    {
        double m_radius = 10000.0;      // neighbourhood radius of QUADRIC_FITTING, internal units (1 mm)
        int m_method = QUADRIC_FITTING; // EPointNormalMethod
    };

    class ImplDetail;

    MUserOperatorNormalCalculator();
    ~MUserOperatorNormalCalculator();
    MUserOperatorNormalCalculator(MUserOperatorNormalCalculator const&) = delete;
    MUserOperatorNormalCalculator& operator=(MUserOperatorNormalCalculator const&) = delete;

    // The mesh (kept by the caller, alive and unchanged while prepared).
    void SetInputModel(MStlBase const* model);
    void SetParams(MParams params);
    // Builds the engine of the current method, replacing the one prepared before. Returns 1 without a
    // model, 0 otherwise.
    int Preprocess();
    // Writes the unit normal at the point of the triangle with the barycentric weights (corners 0, 1, 2)
    // and returns 0; returns 1 and leaves the normal when nothing was prepared.
    int QueryResult(MMPoint3d<double>& normal, MStlTriangle* triangle, double const* weights) const;

private:
    std::unique_ptr<ImplDetail> m_impl;
};
