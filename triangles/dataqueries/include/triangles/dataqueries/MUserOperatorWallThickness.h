#pragma once

// The distance from every selected triangle of a mesh to its opposite wall: the nearest triangle behind it
// that faces the other way. Candidates are binned by normal direction (32 bins, the vertices and face
// centres of an icosahedron), each bin with its own tree; only bins whose normals can face the measured
// triangle are searched.
#include "math/mathcore/MMPoint3d.h"
#include "triangles/data/masks/MDataMask.h"
#include "math/mathcore/M3DObjectTree.h"
#include "triangles/wrappers/HandleElements.h"

#include <memory>
#include <vector>

class MStlBase;
class MStlTriangle;
namespace TrevSDK::Common
{
class IProgressDelegate;
}

namespace TrevSDK::Triangles
{
// Squared distance of two mesh triangles (their float normals used for the plane tests); the closest
// points go to onA / onB when given. 0 without touching the outputs when either triangle is null.
double DistanceT2T2(MStlTriangle const* a, MStlTriangle const* b, MMPoint3d<double>* onA, MMPoint3d<double>* onB);
} // namespace TrevSDK::Triangles

class MUserOperatorWallThickness
{
public:
    using Triangle = TrevMesh::StlBase::Handle::Triangle;

    enum EReturnCode
    {
        eDone = 0,
        eNoModel = 1,
        eNoOutputMask = 2,
        eCancelled = 3,
    };

    struct MParams
    {
        double minimumThickness = 5000;  ///< lower clamp of the result (internal units)
        double maximumThickness = 15000; ///< search radius, upper clamp, and the value when no wall is found
        double oppositeAngle = 120;      ///< degrees: smallest angle between the two walls' normals
        double directionAngle = 70;      ///< degrees: largest angle between the thickness direction and a normal
    };

    struct MSearchParams
    {
        explicit MSearchParams(MParams const& p);
        double minimumThickness;
        double maximumThickness;
        double oppositeAngle;
        double directionAngle;
        double oppositeAngleRadians;
        double cosOppositeAngle;
        double cosDirectionAngle;
    };

    class NearestTriangleQueryWallThickness
    {
    public:
        NearestTriangleQueryWallThickness(MStlTriangle const* triangle, MSearchParams const* params);
        double DistanceSqr(Triangle const& candidate) const;
        double DistanceSqr(M3DBoundingBox<double> const& box) const;

    private:
        MStlTriangle const* _triangle;
        MSearchParams const* _params;
        double _box[6];
    };

    class SphericalCircle
    {
    public:
        explicit SphericalCircle(MMPoint3d<double> const& centre);
        void AddTriangle(MStlTriangle const& triangle);
        void ConstructTree(MStlBase const* mesh);
        double LowerEstimateAngleTo(MMPoint3d<double> const& direction) const;
        double CosAngleToCenter(MMPoint3d<double> const& direction) const { return _centre.Dot(direction); }
        // The nearest opposite wall in this bin closer than `best` (updated); the invalid triangle when none.
        Triangle NearestWallTriangle(NearestTriangleQueryWallThickness& query, double& best) const;

        MMPoint3d<double> const& GetCentre() const { return _centre; }
        double GetAngularRadius() const { return _angularRadius; }

    private:
        MMPoint3d<double> _centre;
        double _angularRadius = 0;
        std::vector<Triangle> _triangles;
        MStlBase const* _mesh = nullptr;
        int _mode = 2;
        unsigned long _leafCapacity = 10;
        bool _precomputeBoxes = true;
        std::unique_ptr<MeshQueries::M3DObjectTree<Triangle>> _tree;
        bool _treeBuilt = false;
    };

    MUserOperatorWallThickness();
    ~MUserOperatorWallThickness();
    MUserOperatorWallThickness(MUserOperatorWallThickness const&) = delete;
    MUserOperatorWallThickness& operator=(MUserOperatorWallThickness const&) = delete;

    void SetModel(MStlBase const* model) { _model = model; }
    void SetParams(MParams const& params) { _params = params; }
    void SetOutputMask(MDataMask<MStlTriangle, float>& mask) { _output = &mask; }
    void SetInputMaskOpposite(MDataMask<MStlTriangle, bool> const& mask) { _opposite = &mask; }
    void SetInputMaskOperate(MDataMask<MStlTriangle, bool> const& mask) { _operate = &mask; }
    void SetProgressDelegate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> delegate);

    // Measures every triangle the operate mask selects and writes the clamped thickness at its index.
    EReturnCode Operate();

    std::vector<std::unique_ptr<SphericalCircle>> const& GetSphericalCircles() const { return _circles; }

    static double _ComputeSqrDistanceBetweenTwoTriangles(MStlTriangle const* candidate, MStlTriangle const* measured,
                                                         MSearchParams const& params);

private:
    void _ConstructSphericalCircles();
    void _OperateConstructTrees();

    MStlBase const* _model = nullptr;
    MParams _params;
    MDataMask<MStlTriangle, float>* _output = nullptr;
    MDataMask<MStlTriangle, bool> const* _opposite = nullptr;
    MDataMask<MStlTriangle, bool> const* _operate = nullptr;
    std::vector<std::unique_ptr<SphericalCircle>> _circles;
    std::shared_ptr<TrevSDK::Common::IProgressDelegate> _progress;
    bool _cancelled = false;
};
