#pragma once

// Marks the triangles of two placed parts that come within a tolerance of the other part, or, with one
// part, the triangles that come within the tolerance of another region of the same part (measured across
// the gaps outside the mesh). Marks go through the given markers (the meshes' own strategies by default).
#include "math/mathcore/MMTransformMatrix.h"

class MStlBase;
class IStlMarkTriangles;

class MUserOperatorCollisionDetectorWithTolerance
{
public:
    struct MParams
    {
        double tolerance = 5000.0; ///< internal units
    };

    MUserOperatorCollisionDetectorWithTolerance() = default;

    void SetFirstPart(MStlBase* mesh, IStlMarkTriangles* marker)
    {
        _first = mesh;
        _firstMarker = marker;
    }
    void SetSecondPart(MStlBase* mesh, IStlMarkTriangles* marker)
    {
        _second = mesh;
        _secondMarker = marker;
    }
    void SetFirstPartTransform(MMTransformMatrix const& m) { _firstTransform = m; }
    void SetSecondPartTransform(MMTransformMatrix const& m) { _secondTransform = m; }
    void SetAllParams(MParams const& params) { _params = params; }

    // 1 without a first part; else marks and answers 0. A matrix the math core cannot apply raises its
    // transform exception; the one-part mode leaves the triangles' orientation as it found it either way.
    int Operate();

private:
    void _Operate_2Parts();
    void _Operate_1Part();
    void _MarkNear(MStlBase* treePart, MMTransformMatrix const& treeTransform, MStlBase* queryPart,
                   MMTransformMatrix const& queryTransform, IStlMarkTriangles& marker) const;

    MStlBase* _first = nullptr;
    MStlBase* _second = nullptr;
    IStlMarkTriangles* _firstMarker = nullptr;
    IStlMarkTriangles* _secondMarker = nullptr;
    MMTransformMatrix _firstTransform;
    MMTransformMatrix _secondTransform;
    MParams _params;
};
